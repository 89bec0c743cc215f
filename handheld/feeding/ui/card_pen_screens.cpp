/*
 * Registers the sow card's pen-screen runners. The four pen-field screens and the Funki sow rows
 * go through RunMakerPenScreen with their barn kind, while DM5020 sow rows open DM5020PenDialog.
 * Each runner looks up the process data-file set only when it runs, not at install.
 */
#include "handheld/feeding/ui/card_pen_screens.h"

#include "handheld/datastore/data_file_set.h"
#include "handheld/feeding/ui/dm5020_pen_dialog.h"
#include "handheld/feeding/ui/maker_pen_dialogs.h"
#include "handheld/shell/main_menu_model.h"
#include "handheld/sowcard/pen_screens.h"

namespace veltrano::trugo {

void InstallCardPenScreens() {
  // The kind is captured by value, so each registered runner keeps its own barn kind.
  const auto maker = [](int16_t kind) {
    return [kind](QWidget* parent) { RunMakerPenScreen(kind, ProcessDataFileSet(), parent); };
  };
  SetPenScreenRunner(kBigDutchmanPens, maker(kBarnBigDutchman));
  SetPenScreenRunner(kSchauerPens, maker(kBarnSchauer));
  SetPenScreenRunner(kPellonPens, maker(kBarnPellon));
  SetPenScreenRunner(kDm6000Pens, maker(kBarnDm6000));
  SetSowPenScreenRunner(kFunkiSowPens, maker(kBarnFunki));
  SetSowPenScreenRunner(kDm5020SowPens, [](QWidget* parent) {
    // Neither SetNames nor UseSecondDataSet is called here, so the dialog shows the first data set
    // and takes its title from the controller name.
    DM5020PenDialog pens(ProcessDataFileSet(), parent);
    pens.DoModal();
  });
}

}  // namespace veltrano::trugo
