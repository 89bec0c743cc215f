// The gilt work list (template 138): gilts collected by typed ids, read
// tags, pens or list files, or computed (feed left in the station, courses
// due), worked through with the "Udf." box and the functions for every
// listed gilt. The rules are GiltWorkListModel's; this wires them to the two
// grids and the command bar.
#pragma once

#include <memory>

#include "handheld/grid/GridCtrl.h"
#include "handheld/registers/gilts/gilt_work_list_model.h"
#include "handheld/registers/common/register_keys.h"
#include "handheld/registers/common/screen_reader.h"
#include "handheld/shell/ui_prompts.h"
#include "platform/ui/command_bar.h"
#include "platform/ui/dialog.h"

namespace veltrano::trugo {

// Commands and function ids of the gilt work list.
namespace gilt_work_commands {
inline constexpr int kList = 32860, kShift = 32861, kFunctions = 32862, kEdit = 32800, kOpenCard = 57616;
inline constexpr int kSupplementary = 6, kMedicine = 7, kRemoveDone = 20, kRemoveNotDone = 21, kSave = 22,
                     kLoad = 23, kSetPen = 24, kOverlay = 25, kGetPen = 38, kFirstVaccination = 51;
}  // namespace gilt_work_commands

class GiltWorkListDialog : public ui::Dialog {
 public:
  explicit GiltWorkListDialog(DataFileSet& files, QWidget* parent = nullptr);
  ~GiltWorkListDialog() override;

  GiltWorkListModel& model() { return model_; }
  grid::CGridCtrl& list_grid() { return grid_; }
  grid::CGridCtrl& overlay_grid() { return overlay_; }
  bool overlay_shown() const { return overlay_shown_; }
  const ui::CommandBar* command_bar() const { return bar_.get(); }

  // What the command bar's menus do.
  void ChooseList(GiltList list);
  void ChooseShift(int shift);
  void RunFunction(int id);
  ui::Menu FunctionsMenu() const;
  // Fills the grid from the model's rows.
  void Fill();

 protected:
  bool OnInitDialog() override;
  bool OnCommand(int id, int code, ui::LPARAM lParam) override;
  ui::LRESULT OnNotify(int id, ui::NotifyHeader* header) override;
  void OnTimer(unsigned id) override;
  bool PreTranslateMessage(const ui::Message& msg) override;
  ui::LRESULT OnPrivateMessage(std::uint32_t message, ui::WPARAM wParam, ui::LPARAM lParam) override;
  void OnOK() override;
  void OnCancel() override { OnOK(); }
  void OnSize(int width, int height) override;

 private:
  void BuildCommandBar();
  void UpdateListButton();
  void OpenMenu(int button);
  void FillRow(int grid_row, int model_row);
  void ShowDoneLine();
  int ModelRow(int grid_row) const;
  int GridRowOfModelRow(int model_row) const;
  void SyncOrder();
  void Report(const Status& status);
  void ShowOverlay();
  void ApplyOverlay();
  void OpenCard(int model_row);
  void AskAndRegister(int kind);
  void AskPen(bool set);
  ui::FileDialogRequest ListFileRequest();
  void SaveList();
  void LoadList();
  void OnReaderTag();
  // The MultiReader's display: the rest feed of a gilt in "Rest FE", and
  // the question about a gilt's due treatments in "Medicin".
  void ShowRestFeed(int gilt);
  void AskAboutTreatment(int gilt);
  void ShowPendingTreatment();
  void OnReaderKey();
  ui::LRESULT OnListNotify(const grid::GridNotify& notify);
  ui::LRESULT OnOverlayNotify(const grid::GridNotify& notify);

  UiPrompts prompts_;
  ScreenReader reader_;
  GiltWorkListModel model_;
  grid::CGridCtrl grid_;
  grid::CGridCtrl overlay_;
  std::unique_ptr<ui::CommandBar> bar_;
  RegisterKeys keys_;
  int reader_button_ = -1;
  bool overlay_shown_ = false;
  // The reader's question in the medicine list: the gilt read, its rows not
  // done yet (model rows, the current one first).
  bool reader_asks_ = false;
  int asked_gilt_ = -1;
  std::vector<int> pending_rows_;
};

}  // namespace veltrano::trugo
