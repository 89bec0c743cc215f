// The sow work list (template 138): the list grid with its command bar (list
// menu, week shift, functions, edit), the status lines, and the sow card
// opened from a row. The rules are SowWorkList's and the commands'.
#pragma once

#include <memory>
#include <optional>

#include "handheld/grid/GridCtrl.h"
#include "handheld/registers/worklist/sow_work_list.h"
#include "handheld/registers/worklist/sow_work_list_commands.h"
#include "handheld/registers/worklist/station_overlay.h"
#include "handheld/registers/common/screen_reader.h"
#include "handheld/registers/worklist/work_list_reader.h"
#include "platform/ui/command_bar.h"
#include "platform/ui/dialog.h"
#include "platform/ui/ui_host.h"

namespace veltrano::trugo {

class DataFileSet;
struct SowCardEnd;

class SowWorkListDialog : public ui::Dialog {
 public:
  // Command-bar commands.
  static constexpr int kListMenu = 32860, kShiftMenu = 32861, kFunctionsMenu = 32862, kEditButton = 32800,
                       kOpenCard = 57616;

  explicit SowWorkListDialog(DataFileSet& files, QWidget* parent = nullptr);
  ~SowWorkListDialog() override;

  SowWorkList& list() { return list_; }
  StationOverlay& overlay() { return overlay_; }
  grid::CGridCtrl& overlay_grid() { return overlay_grid_; }
  grid::CGridCtrl& list_grid() { return grid_; }
  ui::CommandBar* command_bar() { return bar_.get(); }

  // What the menus choose, for the command bar and for tests.
  void ChooseList(const WorkListEntry& entry);
  void ChooseShift(int shift);
  void RunFunction(int command);

 protected:
  bool OnInitDialog() override;
  bool OnCommand(int id, int code, ui::LPARAM lParam) override;
  ui::LRESULT OnNotify(int id, ui::NotifyHeader* header) override;
  bool PreTranslateMessage(const ui::Message& msg) override;
  void OnTimer(unsigned id) override;
  void OnOK() override;
  void OnSize(int width, int height) override;
  ui::LRESULT OnPrivateMessage(std::uint32_t message, ui::WPARAM wParam, ui::LPARAM lParam) override;

 private:
  void SetUpGrid();
  // Whether the grid keeps its spare rows (it grows by 10 whenever fewer
  // than 3 remain) or is cut to the list's rows, as after computing a list.
  enum class RowFit { kGrow, kTrim };
  void ShowRows(RowFit fit = RowFit::kGrow);
  void PaintRow(int grid_row, const WorkListRow& row);
  void ShowStatusLines();
  // The model row a grid row shows (the grid may have been sorted).
  int ModelRow(int grid_row) const;
  int GridRow(int model_row) const;
  void OpenMenu(int index);
  void OpenCardOn(int model_row, int mode);
  void OnEditButton();
  ui::LRESULT OnEndEdit(int row, int column);
  void OpenOverlay(int kind);
  void ShowOverlayRows();
  ui::LRESULT OnOverlayEndEdit(int row, int column);
  void ApplyOverlay();
  bool Report(const Status& status);
  ui::FileDialogRequest ListFileRequest();
  std::optional<std::string> AskText(const std::string& label, const std::string& preset = {});

  // --- Tag reader (sow_work_list_dialog_reader.cpp) -----------------------
 public:
  static constexpr int kReaderButton = kReaderButtonCommand;
  // A tag the reader read (what WM_READER_TAG does once the tag is known):
  // her row is ticked or added, an unknown tag asks what to do with it.
  void OnTag(bool text_tags, int32_t number, const std::string& text);
  // The reader button's place on the command bar (-1: no reader) and picture.
  int reader_button() const { return reader_button_; }
  int reader_image() const { return reader_image_; }
  WorkListReader& reader() { return *reader_; }

 private:
  void CreateReader();
  // At opening: the reader button and, unless the reader idles, attaching.
  void SetUpReader();
  void OnReaderButton();
  void OnReaderState();
  void OnReaderTag();
  void OnReaderKey();
  void ShowReaderImage(int image);
  // The unknown-tag dialog; the sow the tag now names, or -1.
  int OnUnknownTag(bool text_tags, int32_t number, const std::string& text);
  // The sow card on CardSowIndex and CardOpenMode, the reader on standby
  // meanwhile and attached again afterwards while linked; `end` as
  // RunSowCard's.
  void RunCardWithReader(SowCardEnd* end = nullptr);
  void OpenMedicineCardFromReader();

  ScreenReader screen_reader_;
  int reader_button_ = -1;
  int reader_image_ = -1;
  // ------------------------------------------------------------------------

  DataFileSet& files_;
  SowWorkList list_;
  grid::CGridCtrl grid_;
  int shown_rows_ = 0;  // list rows in the grid; the rows below are spare
  grid::CGridCtrl overlay_grid_;
  StationOverlay overlay_;
  std::unique_ptr<ReaderPanel> panel_;
  std::unique_ptr<WorkListReader> reader_;
  std::unique_ptr<ui::CommandBar> bar_;
  std::vector<WorkListEntry> menu_entries_;
  int pending_menu_ = -1;
  int card_row_ = -1;
  bool new_row_ = false;
  int16_t farm_typed_ = 0;
  int f2_presses_ = 0;
};

}  // namespace veltrano::trugo
