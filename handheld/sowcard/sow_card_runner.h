// Makes the sow card the one that RunSowCard opens (handover.h): the program
// installs it once at start-up, so the screens of the shell reach the card
// without depending on it.
#pragma once

namespace veltrano::trugo {

// The card runs on the process's data-file set.
void InstallSowCard();

}  // namespace veltrano::trugo
