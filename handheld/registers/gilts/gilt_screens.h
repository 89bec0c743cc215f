// Installs the gilt screens where the main menu finds them: its gilt icon
// opens the gilt card, its gilt work-list icon the gilt work list, both on
// the process's data-file set.
#pragma once

namespace veltrano::trugo {

void InstallGiltScreens();

}  // namespace veltrano::trugo
