/*
 * Holds the installed BarnScreens as an unowned pointer; setting null uninstalls them.
 */
#include "handheld/shell/barn_screens.h"

namespace veltrano::trugo {

namespace {
BarnScreens* installed = nullptr;
}  // namespace

void SetBarnScreens(BarnScreens* screens) { installed = screens; }
BarnScreens* InstalledBarnScreens() { return installed; }

}  // namespace veltrano::trugo
