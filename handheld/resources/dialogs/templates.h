// The builders of the individual templates (one file each).
#pragma once

#include "platform/ui/dialog_template.h"

namespace veltrano::trugo::templates {

ui::DialogTemplate About();
ui::DialogTemplate ErrorLog();
ui::DialogTemplate InputBox();
ui::DialogTemplate IntervalSettings();
ui::DialogTemplate Language();
ui::DialogTemplate MainMenu();
ui::DialogTemplate PickList();
ui::DialogTemplate ReaderSetup();
ui::DialogTemplate ReaderTest();
ui::DialogTemplate SowEntryOption();
ui::DialogTemplate SowRange();
ui::DialogTemplate Sync();

}  // namespace veltrano::trugo::templates
