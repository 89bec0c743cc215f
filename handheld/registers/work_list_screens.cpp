/*
 * Registers the two work-list screens as the sow work-list menu icon's runners, each shown modally
 * over the process's data-file set.
 */
#include "handheld/registers/work_list_screens.h"

#include "handheld/datastore/data_file_set.h"
#include "handheld/registers/sow_work_list_dialog.h"
#include "handheld/registers/work_list_rule_dialog.h"
#include "handheld/shell/handover.h"
#include "handheld/shell/main_menu_model.h"

namespace veltrano::trugo {

void InstallWorkListScreens() {
  // The boolean picks which of the icon's two runners is set: false runs the work list, true runs
  // the rule editor.
  SetMenuScreenRunner(menu_ids::kSowWorkListIcon, false, [](QWidget* parent) {
    SowWorkListDialog dialog(ProcessDataFileSet(), parent);
    dialog.DoModal();
  });
  SetMenuScreenRunner(menu_ids::kSowWorkListIcon, true, [](QWidget* parent) {
    WorkListRuleDialog dialog(ProcessDataFileSet(), parent);
    dialog.DoModal();
  });
}

}  // namespace veltrano::trugo
