// The synchronisation screen (template 121): the connection settings, the
// desktop service's job list, and the timer that polls the service and
// starts the transfers. The rules live in SyncScreen; this class wires them
// to the widgets.
//
// The main menu closes the data files, constructs the screen, sets
// `setUpMode` and `backup`, runs DoModal() and opens the files again.
#pragma once

#include <cstdint>
#include <memory>

#include "handheld/datastore/link_settings.h"
#include "handheld/devices/sync/sync_screen.h"
#include "handheld/grid/GridCtrl.h"
#include "platform/registry/registry.h"
#include "platform/ui/dialog.h"

namespace veltrano::trugo::sync {

class SyncDialog : public ui::Dialog, private SyncScreenView {
 public:
  // The link settings are read from the registry of the set's device root;
  // the set's NetworkSyncMode() decides whether they are in force.
  // REQUIRES: `files` outlives the screen and is closed while it runs.
  explicit SyncDialog(DataFileSet& files, QWidget* parent = nullptr,
                      SyncSocketFactory& sockets = TcpSocketFactory());
  ~SyncDialog() override;

  // The opening flags, set by the caller before DoModal().
  uint8_t setUpMode = 0;  // open in set-up mode whatever is configured
  uint8_t backup = 0;     // upload the set as a backup, then close

  SyncScreen& screen() { return *screen_; }
  ::veltrano::trugo::grid::CGridCtrl& job_list() { return grid_; }

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(ui::DataExchange& dx) override;
  bool OnCommand(int id, int code, ui::LPARAM lParam) override;
  void OnTimer(unsigned id) override;

 private:
  // SyncScreenView.
  void ShowMessage(const std::string& text, const std::string& caption) override;
  bool AskOkCancel(const std::string& text) override;
  void ShowProgress(bool visible) override;
  void SetProgressRange(uint32_t total) override;
  void SetProgressPosition(uint32_t position) override;
  void ShowSetupMode(bool on) override;
  void ShowLoadButton(bool visible) override;
  void StartStepTimer(unsigned ms) override;
  void StopStepTimer() override;
  void SetJobRowCount(int rows) override;
  void WriteJobRow(int row, const JobRow& cells) override;
  void WriteTransferState(int row, const std::string& state_text) override;
  void Pause(std::chrono::milliseconds duration) override;
  void Close() override;

  // Writes one cell at the current row and column, read-only, on `colour`,
  // and moves to the next column.
  void SetStatusCell(const std::string& text, ::veltrano::trugo::grid::COLORREF colour, bool plain_format);
  void SetUpJobList();
  // Widens column `col` to show the text of (row, col) whole; true when it grew.
  bool WidenColumnFor(int row, int col);
  // Shows row `row` after its cells `first_col` to `last_col` were written.
  void ShowJobRow(int row, int first_col, int last_col);

  registry::Registry registry_;
  SyncLinkSettings link_;
  ::veltrano::trugo::grid::CGridCtrl grid_;
  std::unique_ptr<SyncScreen> screen_;
  int cell_row_ = 0;
  int cell_col_ = 0;
  int progress_shift_ = 0;  // the bar counts in units of 2^shift bytes
};

}  // namespace veltrano::trugo::sync
