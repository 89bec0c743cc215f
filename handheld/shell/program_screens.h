// Installs the screens the main menu, the sow card and the registers open, as
// the program does at start; the main menu's own test drives the same calls.
#pragma once

namespace veltrano::trugo {

class DataFileSet;
class FeedingBarnScreens;

// REQUIRES: `barns` and `files` outlive the program's screens.
void InstallProgramScreens(FeedingBarnScreens& barns, DataFileSet& files);

}  // namespace veltrano::trugo
