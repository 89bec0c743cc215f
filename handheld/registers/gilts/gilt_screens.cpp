/*
 * Registers two main-menu runners. Each tap builds a new modal dialog on the process's data-file
 * set, the gilt card for the gilt icon and the gilt work list for the work-list icon. The dialog
 * is destroyed when DoModal returns.
 */
#include "handheld/registers/gilts/gilt_screens.h"

#include "handheld/datastore/data_file_set.h"
#include "handheld/registers/gilts/gilt_card_dialog.h"
#include "handheld/registers/gilts/gilt_work_list_dialog.h"
#include "handheld/shell/handover.h"
#include "handheld/shell/main_menu_model.h"

namespace veltrano::trugo {

void InstallGiltScreens() {
  SetMenuScreenRunner(menu_ids::kGiltsIcon, false, [](QWidget* parent) {
    GiltCardDialog card(ProcessDataFileSet(), parent);
    card.DoModal();
  });
  SetMenuScreenRunner(menu_ids::kGiltWorkListIcon, false, [](QWidget* parent) {
    GiltWorkListDialog list(ProcessDataFileSet(), parent);
    list.DoModal();
  });
}

}  // namespace veltrano::trugo
