// The performance-test batches (template 115): the batches of "Hold.dat",
// a new batch, its id and closed mark; an open batch's animals in a second
// grid, written when the batch is closed again. The rules are
// TestBatchModel's.
#pragma once

#include <memory>

#include "handheld/grid/GridCtrl.h"
#include "handheld/registers/batches/batch_screen.h"
#include "handheld/registers/batches/test_batch_model.h"
#include "platform/ui/dialog.h"

namespace veltrano::trugo {

class TestBatchDialog : public BatchScreen {
 public:
  // Sent to itself: open the batch of the stored row.
  static constexpr std::uint32_t kOpenBatchMessage = 0x7FF4;
  static constexpr unsigned kRemoveRowTimer = 12346;
  static constexpr unsigned kEditIdTimer = 12347;

  explicit TestBatchDialog(DataFileSet& files, QWidget* parent = nullptr);
  ~TestBatchDialog() override;

  grid::CGridCtrl& batch_grid() { return batches_; }
  grid::CGridCtrl& animal_grid() { return animals_; }
  TestBatchModel& model() { return model_; }

 protected:
  bool OnInitDialog() override;
  ui::LRESULT OnNotify(int id, ui::NotifyHeader* header) override;
  void OnTimer(unsigned id) override;
  ui::LRESULT OnPrivateMessage(std::uint32_t message, ui::WPARAM wParam, ui::LPARAM lParam) override;
  void OnOK() override;
  void OnCancel() override { OnOK(); }
  void OnSize(int width, int height) override;
  grid::CGridCtrl* KeyGrid() override { return model_.is_open() ? &animals_ : &batches_; }

 private:
  void FillBatchRow(int row);
  void FillAnimalRow(int row);
  void NewBatch();
  void NewAnimal();
  void OpenStoredBatch();
  void CloseBatch();
  void DeleteAnimal();
  // A new animal in an open batch, else a new batch.
  void OnAdd() override;
  void OnDelete() override { DeleteAnimal(); }
  void OnTag() override;
  ui::LRESULT OnBatchEdit(int row, int col);
  ui::LRESULT OnAnimalEdit(int row, int col);

  TestBatchModel model_;
  grid::CGridCtrl batches_;
  grid::CGridCtrl animals_;
  int stored_row_ = 0;
  int appended_row_ = -1;  // the animal row appended for a new animal
};

}  // namespace veltrano::trugo
