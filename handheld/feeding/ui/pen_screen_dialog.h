// The window of every pen screen (template 109): shows what a
// PenScreenModel holds in the overview grid 1002, the detail grid 1003 and
// the sub-grid 1008, with the command bar (previous/next pen) and the view
// combo 1015, and hands the grids' notifications to the model. A maker's
// screen derives from it and gives its table (CreateTable) and what its
// activations open (OnPenAction). See handheld/feeding/docs/pen-screens.md.
#pragma once

#include <memory>
#include <string>

#include "handheld/feeding/common/record_files.h"
#include "handheld/feeding/pens/pen_screen_model.h"
#include "handheld/grid/GridCtrl.h"
#include "platform/ui/command_bar.h"
#include "platform/ui/dialog.h"

namespace veltrano::trugo {

class DataFileSet;

class PenScreenDialog : public ui::Dialog {
 public:
  // Takes PenScreenMode and PenScreenPen as they are now.
  PenScreenDialog(DataFileSet& files, QWidget* parent);
  ~PenScreenDialog() override;

  // Valid from OnInitDialog on.
  PenScreenModel& model() { return *model_; }
  grid::CGridCtrl& list_grid() { return list_; }
  grid::CGridCtrl& detail_grid() { return detail_; }
  grid::CGridCtrl& sub_grid() { return sub_; }
  ui::CommandBar* command_bar() { return bar_.get(); }

  // The handlers, public for tests that drive the screen without a grid
  // gesture.
  void OnListActivate(int row, int column);
  void OnListEndEdit(int row, int column);
  void OnDetailActivate(int row, int column);
  void OnDetailEndEdit(int row, int column);
  void OnSubGridEndEdit(int row, int column);
  void OnViewChange();
  void GoToPen(int step);

 protected:
  virtual std::unique_ptr<PenScreenTable> CreateTable() = 0;
  // Whether the command bar carries the previous/next pen buttons.
  virtual bool HasPenButtons() const { return true; }
  // Activations the model leaves to the screen (the sows of a pen, a curve
  // pick list). The buffered pen is the activated one.
  virtual void OnPenAction(PenAction action) { (void)action; }
  // The title the screen shows in the navigation bar once it is set up
  // (UTF-8); empty keeps the template's caption.
  virtual std::string ScreenTitle() = 0;

  bool OnInitDialog() override;
  bool OnCommand(int id, int code, ui::LPARAM lParam) override;
  ui::LRESULT OnNotify(int id, ui::NotifyHeader* header) override;
  bool PreTranslateMessage(const ui::Message& msg) override;
  void OnOK() override;
  void OnSize(int width, int height) override;

  DataFileSet& files() { return files_; }
  RecordFiles& records() { return records_; }
  // Shows a failure of the pen file; true when there was one.
  bool Failed(const Status& status);
  void FillList();
  void FillListRow(int grid_row);
  void FillDetail();
  void FillSubGrid();
  // Leaves the sub-grid or the detail and shows the level below.
  void ShowLevel();

 private:
  void SetUpCommandBar();
  void AskPenNumber();
  void AskFilter(int column);

  DataFileSet& files_;
  DataFileRecords records_;
  int mode_;
  int pen_;
  std::unique_ptr<PenScreenTable> table_;
  std::unique_ptr<PenScreenModel> model_;
  grid::CGridCtrl list_;
  grid::CGridCtrl detail_;
  grid::CGridCtrl sub_;
  std::unique_ptr<ui::CommandBar> bar_;
};

}  // namespace veltrano::trugo
