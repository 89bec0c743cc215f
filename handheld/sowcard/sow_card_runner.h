// Makes the sow card the one that RunSowCard opens, and its unknown-tag
// dialog the one that RunUnknownTag opens (handover.h): the program installs
// them once at start-up, so the screens of the shell and the work lists
// reach them without depending on the card.
#pragma once

namespace veltrano::trugo {

// The card runs on the process's data-file set.
void InstallSowCard();

}  // namespace veltrano::trugo
