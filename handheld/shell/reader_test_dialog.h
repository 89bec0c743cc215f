// The reader test (template 108): attaches the tag reader and starts the I/O
// link, shows their states, the last tag and the last I/O line, switches the
// reader's light pattern and the I/O device's light, and shows the I/O
// device's counter, refreshed every second. Closing gives both up.
#pragma once

#include <cstdint>

#include "handheld/grid/GridCtrl.h"
#include "platform/ui/dialog.h"

namespace veltrano::trugo {

class DataFileSet;

class ReaderTestDialog : public ui::Dialog {
 public:
  static constexpr int kLightCheck = 1000;
  static constexpr int kGridId = 1002;
  static constexpr int kPatternList = 1003;
  static constexpr int kReaderStatus = 1004;
  static constexpr int kResetButton = 1005;
  static constexpr int kIoStatus = 1007;
  static constexpr int kCounter = 1008;
  static constexpr int kIoGroup = 1099;
  static constexpr unsigned kRefreshTimer = 10000;
  static constexpr unsigned kFirstRefreshMs = 500;
  static constexpr unsigned kRefreshMs = 1000;
  // The I/O device's node and registers.
  static constexpr uint8_t kNode = 30;
  static constexpr uint16_t kLightRegister = 16;
  static constexpr uint16_t kCounterRegister = 66;

  explicit ReaderTestDialog(DataFileSet& files, QWidget* parent = nullptr);

  grid::CGridCtrl& test_grid() { return grid_; }

  void OnReaderState();
  void OnReaderTag();
  void OnIoLine();
  void OnLightSelected();
  void OnLightClicked();
  void OnResetCounter();
  void Refresh();

 protected:
  bool OnInitDialog() override;
  bool OnCommand(int id, int code, ui::LPARAM lParam) override;
  ui::LRESULT OnPrivateMessage(std::uint32_t message, ui::WPARAM wParam, ui::LPARAM lParam) override;
  void OnTimer(unsigned id) override;
  void OnOK() override;
  void OnCancel() override;

 private:
  void SetUpGrid();
  void GiveUpLinks();

  DataFileSet& files_;
  grid::CGridCtrl grid_;
  int16_t shown_reader_state_ = -1;
  int16_t shown_io_state_ = -1;
};

}  // namespace veltrano::trugo
