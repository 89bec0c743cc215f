// Settings screens keep a changed value in force for the run even when the
// settings file could not take it; the user is told so.
#pragma once

#include "platform/base/status.h"
#include "platform/ui/dialog.h"

namespace veltrano::trugo {

// Shows why a settings write failed, on `dialog`; nothing when it succeeded.
void ReportSettingsWrite(ui::Dialog& dialog, const Status& status);

}  // namespace veltrano::trugo
