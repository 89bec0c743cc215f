#include "handheld/registers/worklist/work_list_screens.h"

#include "handheld/datastore/data_file_set.h"
#include "handheld/registers/worklist/sow_work_list_commands.h"
#include "handheld/registers/worklist/sow_work_list_dialog.h"
#include "handheld/registers/courses/treatment_courses.h"
#include "handheld/registers/worklist/work_list_rule_dialog.h"
#include "handheld/shell/handover.h"
#include "handheld/shell/main_menu_model.h"
#include "handheld/shell/ui_prompts.h"

namespace veltrano::trugo {

void InstallWorkListScreens() {
  SetMenuScreenRunner(menu_ids::kSowWorkListIcon, false, [](QWidget* parent) {
    SowWorkListDialog dialog(ProcessDataFileSet(), parent);
    dialog.DoModal();
  });
  SetMenuScreenRunner(menu_ids::kSowWorkListIcon, true, [](QWidget* parent) {
    WorkListRuleDialog dialog(ProcessDataFileSet(), parent);
    dialog.DoModal();
  });
  // A bulk medicine carries each sow's treatment course as the sow card does;
  // the course rules ask their questions in the program's message boxes.
  SetSowTreatmentRegistrar([](DataFileSet& set, int16_t sow, int day, int32_t journal, int64_t position) -> Result<bool> {
    UiPrompts prompts;
    Result<int> answer = RegisterSowTreatment(set, prompts, sow, static_cast<int16_t>(day), journal,
                                              static_cast<int32_t>(position));
    if (!answer.ok()) return answer.status();
    return *answer == kTreatmentAccepted;
  });
}

}  // namespace veltrano::trugo
