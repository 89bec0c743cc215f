// The builders of the individual templates (one file each).
#pragma once

#include "platform/ui/dialog_template.h"

namespace veltrano::trugo::templates {

ui::DialogTemplate About();
ui::DialogTemplate Climate();
ui::DialogTemplate ControllerAlarms();
ui::DialogTemplate ControllerScreen();
ui::DialogTemplate ErrorLog();
ui::DialogTemplate FeedNetSetup();
ui::DialogTemplate InputBox();
ui::DialogTemplate IntervalSettings();
ui::DialogTemplate Language();
ui::DialogTemplate MainMenu();
ui::DialogTemplate NoTransponder();
ui::DialogTemplate PenScreen();
ui::DialogTemplate PickList();
ui::DialogTemplate SowCard();
ui::DialogTemplate ReaderSetup();
ui::DialogTemplate ReaderTest();
ui::DialogTemplate SowEntryOption();
ui::DialogTemplate SowRange();
ui::DialogTemplate SowsInPen();
ui::DialogTemplate StationActivity();
ui::DialogTemplate StationAlarms();
ui::DialogTemplate StationMonitor();
ui::DialogTemplate Sync();
ui::DialogTemplate WorkList();
ui::DialogTemplate WorkListRule();

}  // namespace veltrano::trugo::templates
