// Hooks the work-list screens into the main menu: icon 1055 opens the sow
// work list; a tap-and-hold on it (and the general menu's entry) the rule
// editor. It also installs the bulk medicine's treatment-course
// registration. Called once by the program before the main menu runs.
#pragma once

namespace veltrano::trugo {

void InstallWorkListScreens();

}  // namespace veltrano::trugo
