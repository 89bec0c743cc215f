// The builders of the individual templates (one file each).
#pragma once

#include "platform/ui/dialog_template.h"

namespace veltrano::trugo::templates {

ui::DialogTemplate About();
ui::DialogTemplate BatchIdentity();
ui::DialogTemplate Climate();
ui::DialogTemplate ControllerAlarms();
ui::DialogTemplate ControllerScreen();
ui::DialogTemplate ErrorLog();
ui::DialogTemplate FeedNetSetup();
ui::DialogTemplate GiltCard();
ui::DialogTemplate GiltNumbering();
ui::DialogTemplate GiltPick();
ui::DialogTemplate InputBox();
ui::DialogTemplate IntervalSettings();
ui::DialogTemplate Language();
ui::DialogTemplate MainMenu();
ui::DialogTemplate NoTransponder();
ui::DialogTemplate OrderAnimals();
ui::DialogTemplate Orders();
ui::DialogTemplate PenScreen();
ui::DialogTemplate PickList();
// A list (control 1034) above OK and Cancel: the pick lists.
ui::DialogTemplate ListWithOkAndCancel(int id, const char* caption);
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
ui::DialogTemplate TestBatch();
ui::DialogTemplate WorkList();
ui::DialogTemplate WorkListRule();
ui::DialogTemplate YoungStock();
ui::DialogTemplate YoungStockTreatment();

// The captions of the main menu's barn buttons, which the barn screens show
// in the navigation bar as well.
std::vector<ui::RunTimeText> BarnCaptions();

}  // namespace veltrano::trugo::templates
