// The function keys the barn screens share: on key-down F8 types "*", F9
// and F13 "#", F15 "-" (posted as characters to the focused window), and
// F12 opens the tag reader's read window (the PSION reader reads one tag).
#pragma once

#include "platform/ui/window.h"

namespace veltrano::trugo {

// True when `msg` is the key-down of one of those keys; it is then taken.
// With `reader` false F12 is taken but leaves the reader alone (a screen
// that does not use it).
bool TranslateFunctionKey(const ui::Message& msg, bool reader = true);

}  // namespace veltrano::trugo
