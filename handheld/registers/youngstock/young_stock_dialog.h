// The young-stock register (template 131): the registrations of a pen and
// kind, edited in place, and its treatments due (template 132). The rules
// are YoungStockModel's and YoungStockTreatmentModel's.
#pragma once

#include <memory>

#include "handheld/grid/GridCtrl.h"
#include "handheld/registers/common/register_screen.h"
#include "handheld/registers/youngstock/young_stock_model.h"
#include "handheld/shell/ui_prompts.h"
#include "platform/ui/dialog.h"

namespace veltrano::trugo {

// The registration screen: YoungStockModel's rows in a grid, a pen filter edit and a kind menu; it
// opens the treatment screen from its work-list button.
class YoungStockDialog : public RegisterScreen {
 public:
  // The timer ID that OnEndEdit arms and OnTimer answers.
  static constexpr unsigned kScrollTimer = 12346;

  explicit YoungStockDialog(DataFileSet& files, QWidget* parent = nullptr);

  grid::CGridCtrl& grid() { return grid_; }
  YoungStockModel& model() { return model_; }
  // A kind chosen in the kind menu (0 = all).
  void ChooseKind(int kind);

 protected:
  bool OnInitDialog() override;
  bool OnCommand(int id, int code, ui::LPARAM lParam) override;
  ui::LRESULT OnNotify(int id, ui::NotifyHeader* header) override;
  void OnTimer(unsigned id) override;
  bool PreTranslateMessage(const ui::Message& msg) override;
  void OnOK() override;
  void OnSize(int width, int height) override;
  grid::CGridCtrl* KeyGrid() override { return &grid_; }
  void OnMenuChoice(int button, int item) override;

 private:
  void ApplyLayout();
  void Fill();
  void FillRow(int i);
  void ApplyPenFilter();
  void Delete();
  void FocusPenEdit();
  ui::LRESULT OnEndEdit(int row, int col);
  void OnActivate(int row, int col);

  // The members are built in declaration order, and model_ is constructed from the four members
  // above it, so they must stay declared before it.
  YoungStockFile file_;
  YoungStockCourses courses_;
  UiPrompts course_prompts_;
  DialogPrompts prompts_;
  YoungStockModel model_;
  grid::CGridCtrl grid_;
};

// The treatments-due screen, opened modally from the registration screen's work-list button.
class YoungStockTreatmentDialog : public RegisterScreen {
 public:
  YoungStockTreatmentDialog(DataFileSet& files, QWidget* parent = nullptr);

  grid::CGridCtrl& grid() { return grid_; }
  YoungStockTreatmentModel& model() { return model_; }
  // The day menu's choice: -1, 0 or +1 day from today.
  void ChooseShift(int shift);

 protected:
  bool OnInitDialog() override;
  bool OnCommand(int id, int code, ui::LPARAM lParam) override;
  ui::LRESULT OnNotify(int id, ui::NotifyHeader* header) override;
  void OnOK() override;
  // Cancel takes the OK path, so it is also ignored during a cell edit.
  void OnCancel() override { OnOK(); }
  void OnSize(int width, int height) override;
  grid::CGridCtrl* KeyGrid() override { return &grid_; }
  void OnMenuChoice(int button, int item) override;

 private:
  void Fill();
  void FillRow(int i);

  // model_ is built from file_ and courses_, so these must stay declared before it.
  YoungStockFile file_;
  YoungStockCourses courses_;
  YoungStockTreatmentModel model_;
  grid::CGridCtrl grid_;
};

}  // namespace veltrano::trugo
