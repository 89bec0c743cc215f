// The header record every WM_NOTIFY carries, and the records of the standard
// controls that extend it. Control records (the grid's GridNotify) derive from
// NotifyHeader, so a handler receives a NotifyHeader* and casts it by code.
#pragma once

#include <cstdint>

class QWidget;

namespace veltrano::ui {

struct NotifyHeader {
  QWidget* hwndFrom = nullptr;  // the sending control's widget
  std::uintptr_t idFrom = 0;    // the sending control's id in its dialog
  std::int32_t code = 0;        // notification code
};

// UDN_DELTAPOS from an up-down control: the position before and the step the
// user asked for. Answering non-zero forbids the change.
struct UpDownNotify : NotifyHeader {
  int iPos = 0;
  int iDelta = 0;
};

}  // namespace veltrano::ui
