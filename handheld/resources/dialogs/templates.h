// The builders of the individual templates (one file each).
#pragma once

#include "platform/ui/dialog_template.h"

namespace veltrano::trugo::templates {

ui::DialogTemplate About();
ui::DialogTemplate MainMenu();
ui::DialogTemplate Sync();

}  // namespace veltrano::trugo::templates
