// The gilt card (template 112): one gilt's master data, status and order,
// station fields and the list of its supplementary registrations, medicine
// events or feeder visits. Opened on CardGiltIndex and CardOpenMode; every
// change is written at once through GiltCardModel.
#pragma once

#include <memory>

#include "handheld/grid/GridCtrl.h"
#include "handheld/registers/gilts/gilt_card_model.h"
#include "handheld/registers/common/register_keys.h"
#include "handheld/registers/common/screen_reader.h"
#include "handheld/shell/hold_notify_wnd.h"
#include "handheld/shell/ui_prompts.h"
#include "platform/ui/command_bar.h"
#include "platform/ui/dialog.h"

namespace veltrano::trugo {

// CardOpenMode values the card reads.
inline constexpr int kCardOpenMedicine = -5;
inline constexpr int kCardOpenWaitForTag = -555;

class GiltCardDialog : public ui::Dialog {
 public:
  explicit GiltCardDialog(DataFileSet& files, QWidget* parent = nullptr);
  ~GiltCardDialog() override;

  GiltCardModel& model() { return model_; }
  grid::CGridCtrl& list_grid() { return grid_; }
  ui::CommandBar* command_bar() const { return bar_.get(); }
  bool uses_reader() const { return uses_reader_; }

  // The views and the delete command as the command bar gives them.
  void ChooseView(GiltView view);
  void DeleteFocusedRow();
  // Loads gilt `index` and shows it (nothing for an index outside the file).
  void ShowGilt(int index);

 protected:
  bool OnInitDialog() override;
  bool OnCommand(int id, int code, ui::LPARAM lParam) override;
  ui::LRESULT OnNotify(int id, ui::NotifyHeader* header) override;
  void OnTimer(unsigned id) override;
  bool PreTranslateMessage(const ui::Message& msg) override;
  ui::LRESULT OnPrivateMessage(std::uint32_t message, ui::WPARAM wParam, ui::LPARAM lParam) override;
  void OnOK() override;
  void OnCancel() override { OnOK(); }

 private:
  void SetHeadings();
  void BuildCommandBar();
  void Refresh();
  void ShowMasterData();
  void ShowStatus();
  void ShowStation();
  void RebuildList();
  void FillRow(int grid_row);
  bool CommitField(int id);
  void ShowField(int id);
  void Report(const Status& status);
  void OnReaderTag();
  void OpenViewMenu();
  // The view button, showing the shown view's name.
  void CommandBarButtonWithMenu(std::shared_ptr<ui::Menu> menu);
  ui::LRESULT OnListNotify(const grid::GridNotify& notify);
  std::string FieldText(int id) const;

  UiPrompts prompts_;
  ScreenReader reader_;
  GiltCardModel model_;
  grid::CGridCtrl grid_;
  HoldNotifyWnd sex_;
  std::unique_ptr<ui::CommandBar> bar_;
  RegisterKeys keys_;
  bool uses_reader_ = false;
  bool filling_ = false;
  int reader_button_ = -1;
};

}  // namespace veltrano::trugo
