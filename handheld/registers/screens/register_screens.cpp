/*
 * Puts the register screens into the main menu. Each runner builds its dialog on the stack over
 * the shared files and runs it modally. The gilt numbering runner first hands the dialog the
 * litter, and runs it only when the litter is accepted.
 */
#include "handheld/registers/screens/register_screens.h"

#include "handheld/registers/batches/gilt_numbering_dialog.h"
#include "handheld/registers/batches/orders_dialog.h"
#include "handheld/registers/batches/test_batch_dialog.h"
#include "handheld/registers/youngstock/young_stock_dialog.h"
#include "handheld/shell/handover.h"
#include "handheld/shell/main_menu_model.h"

namespace veltrano::trugo {

namespace {

template <typename Screen>
MenuScreenRunner RunnerOf(DataFileSet& files) {
  // The lambda captures files by reference, so files must outlive every runner installed here.
  return [&files](QWidget* parent) {
    Screen screen(files, parent);
    screen.DoModal();
  };
}

}  // namespace

void InstallRegisterScreens(DataFileSet& files) {
  SetMenuScreenRunner(menu_ids::kYoungStockIcon, false, RunnerOf<YoungStockDialog>(files));
  SetMenuScreenRunner(menu_ids::kTestBatchIcon, false, RunnerOf<TestBatchDialog>(files));
  SetMenuScreenRunner(menu_ids::kOrdersIcon, false, RunnerOf<OrdersDialog>(files));
  SetGiltNumberingRunner([&files](QWidget* parent, const SowRecord& sow, int female_max, int16_t day) {
    GiltNumberingDialog numbering(files, parent);
    // A litter that SetLitter refuses has its message shown in the dialog's box, and the dialog is
    // not run.
    if (Status s = numbering.SetLitter(sow, female_max, day); !s.ok()) {
      numbering.MessageBox(QString::fromStdString(s.message()));
      return;
    }
    numbering.DoModal();
  });
}

}  // namespace veltrano::trugo
