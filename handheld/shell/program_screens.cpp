/*
 * Installs the program's screen sets in this sequence, handing the barn screens and the data file
 * set to the parts that keep them.
 */
#include "handheld/shell/program_screens.h"

#include "handheld/feeding/ui/card_pen_screens.h"
#include "handheld/feeding/ui/feeding_barn_screens.h"
#include "handheld/registers/gilts/gilt_screens.h"
#include "handheld/registers/screens/register_screens.h"
#include "handheld/registers/worklist/work_list_screens.h"
#include "handheld/shell/barn_screens.h"
#include "handheld/sowcard/sow_card_runner.h"

namespace veltrano::trugo {

void InstallProgramScreens(FeedingBarnScreens& barns, DataFileSet& files) {
  InstallSowCard();
  InstallCardPenScreens();
  InstallWorkListScreens();
  SetBarnScreens(&barns);
  InstallGiltScreens();
  InstallRegisterScreens(files);
}

}  // namespace veltrano::trugo
