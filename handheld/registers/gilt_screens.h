// Installs the gilt screens where the main menu finds them (RunScreen by
// template number): the gilt card and the gilt work list.
#pragma once

namespace veltrano::trugo {

class DataFileSet;

// REQUIRES: `files` outlives every run of the screens.
void InstallGiltScreens(DataFileSet& files);

}  // namespace veltrano::trugo
