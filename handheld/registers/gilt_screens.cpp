/*
 * Registers runners for the gilt card and gilt work list templates; each run builds its dialog
 * over the shared file set and shows it modally.
 */
#include "handheld/registers/gilt_screens.h"

#include "handheld/registers/gilt_card_dialog.h"
#include "handheld/registers/gilt_work_list_dialog.h"
#include "handheld/resources/dialogs/dialog_templates.h"
#include "handheld/shell/handover.h"

namespace veltrano::trugo {

void InstallGiltScreens(DataFileSet& files) {
  SetScreenRunner(kGiltCardTemplate, [&files](QWidget* parent) {
    // A new dialog is built per run and destroyed when DoModal returns, so no screen state carries
    // over between openings.
    GiltCardDialog card(files, parent);
    card.DoModal();
  });
  SetScreenRunner(kGiltWorkListTemplate, [&files](QWidget* parent) {
    GiltWorkListDialog list(files, parent);
    list.DoModal();
  });
}

}  // namespace veltrano::trugo
