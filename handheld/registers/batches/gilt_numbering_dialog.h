// Numbering a litter (template 116): one row per numbered animal with its
// id, sex, ear mark, pen and tag, mostly driven from the tag reader. The
// rules are GiltNumberingModel's; the litter record is written at OK.
#pragma once

#include <memory>

#include "handheld/grid/GridCtrl.h"
#include "handheld/registers/batches/batch_screen.h"
#include "handheld/registers/batches/gilt_numbering_model.h"
#include "platform/ui/dialog.h"

namespace veltrano::trugo {

class GiltNumberingDialog : public BatchScreen {
 public:
  static constexpr unsigned kDropRowTimer = 12346;
  static constexpr unsigned kEditIdTimer = 12347;
  static constexpr unsigned kAddRowTimer = 12348;

  explicit GiltNumberingDialog(DataFileSet& files, QWidget* parent = nullptr);
  ~GiltNumberingDialog() override;

  // Called after construction and before the modal run.
  Status SetLitter(const SowRecord& sow, int female_max, int16_t farrowing_day);

  grid::CGridCtrl& grid() { return grid_; }
  GiltNumberingModel& model() { return model_; }

 protected:
  bool OnInitDialog() override;
  ui::LRESULT OnNotify(int id, ui::NotifyHeader* header) override;
  void OnTimer(unsigned id) override;
  ui::LRESULT OnPrivateMessage(std::uint32_t message, ui::WPARAM wParam, ui::LPARAM lParam) override;
  void OnOK() override;
  // The window's close always leaves: a running edit is given up first.
  void OnCancel() override;
  void OnSize(int width, int height) override;
  grid::CGridCtrl* KeyGrid() override { return &grid_; }

 private:
  void FillRow(int i);
  void SyncRows();
  void OnAdd() override { AddRow(); }
  void OnDelete() override { DeleteLastRow(); }
  void AddRow();
  void DeleteLastRow();
  ui::LRESULT OnEndEdit(int row, int col);
  void OnTag() override;
  void ShowOnReader(int i);

  GiltNumberingModel model_;
  grid::CGridCtrl grid_;
  int tag_row_ = -1;
  bool tag_given_ = false;
  bool add_after_edit_ = false;
};

}  // namespace veltrano::trugo
