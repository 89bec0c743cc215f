// Installs the register screens where the rest of the program reaches them:
// the main menu's young-stock, test-batch and orders icons, and the sow
// card's gilt numbering. Called once at start-up.
#pragma once

namespace veltrano::trugo {

class DataFileSet;

// REQUIRES: `files` outlives the program's screens.
void InstallRegisterScreens(DataFileSet& files);

}  // namespace veltrano::trugo
