// The orders of "Bestil.dat" (template 111) and the gilts of one order
// (template 113): choosing gilts for an order by age window and breed, by
// tapping or by tag, and delivering it. The rules are OrderAnimalsModel's.
#pragma once

#include <memory>

#include "handheld/grid/GridCtrl.h"
#include "handheld/registers/gilts/gilt_file.h"
#include "handheld/registers/batches/order_animals_model.h"
#include "handheld/registers/common/register_screen.h"
#include "handheld/shell/hold_notify_wnd.h"
#include "platform/ui/dialog.h"

namespace veltrano::trugo {

// Dialog over the orders file: a single grid of orders, with OK handled by OnOK and resizing by
// OnSize.
class OrdersDialog : public RegisterScreen {
 public:
  explicit OrdersDialog(DataFileSet& files, QWidget* parent = nullptr);
  // Exposes the grid so callers can read or drive it directly.
  grid::CGridCtrl& grid() { return grid_; }

 protected:
  bool OnInitDialog() override;
  ui::LRESULT OnNotify(int id, ui::NotifyHeader* header) override;
  void OnOK() override;
  void OnSize(int width, int height) override;
  grid::CGridCtrl* KeyGrid() override { return &grid_; }

 private:
  OrderFile orders_;
  grid::CGridCtrl grid_;
};

// Dialog for the gilts of one order: a main grid, a statistics grid and a counts window, with the
// order's rules held in model_.
class OrderAnimalsDialog : public RegisterScreen {
 public:
  // These timer ids share their values with TestBatchDialog's kRemoveRowTimer and kEditIdTimer.
  static constexpr unsigned kRemoveRowTimer = 12346;
  static constexpr unsigned kEditIdTimer = 12347;

  explicit OrderAnimalsDialog(DataFileSet& files, QWidget* parent = nullptr);
  ~OrderAnimalsDialog() override;
  // Called between construction and the modal run.
  void SetOrder(int order_index, const OrderRecord& order);

  grid::CGridCtrl& grid() { return grid_; }
  grid::CGridCtrl& statistics() { return stats_; }
  // Dereferences model_ without a check, so it needs model_ to have been created first.
  OrderAnimalsModel& model() { return *model_; }

 protected:
  bool OnInitDialog() override;
  bool OnCommand(int id, int code, ui::LPARAM lParam) override;
  ui::LRESULT OnNotify(int id, ui::NotifyHeader* header) override;
  void OnTimer(unsigned id) override;
  ui::LRESULT OnPrivateMessage(std::uint32_t message, ui::WPARAM wParam, ui::LPARAM lParam) override;
  void OnOK() override;
  // Cancel is routed to OnOK, so cancelling takes the same path as confirming.
  void OnCancel() override { OnOK(); }
  void OnSize(int width, int height) override;
  grid::CGridCtrl* KeyGrid() override { return &grid_; }
  void OnMenuChoice(int button, int item) override;

 private:
  void BuildCommandBar();
  void Fill();
  void FillRow(int i);
  void ShowCounts();
  void ShowStatistics();
  void OnTag();
  ui::LRESULT OnEndEdit(int row, int col);

  GiltFile gilts_;
  DialogPrompts prompts_;
  // Owned through a unique_ptr, so the model is created after construction, not in the member
  // initialiser list.
  std::unique_ptr<OrderAnimalsModel> model_;
  HoldNotifyWnd counts_;
  grid::CGridCtrl grid_;
  grid::CGridCtrl stats_;
  // Button indexes for the age and breed choices; -1 until a button has been assigned.
  int age_button_ = -1;
  int breed_button_ = -1;
};

}  // namespace veltrano::trugo
