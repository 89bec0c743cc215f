// The builders of the individual templates (one file each).
#pragma once

#include "platform/ui/dialog_template.h"

namespace veltrano::trugo::templates {

ui::DialogTemplate About();
ui::DialogTemplate BatchIdentity();
ui::DialogTemplate ErrorLog();
ui::DialogTemplate GiltNumbering();
ui::DialogTemplate InputBox();
ui::DialogTemplate Language();
ui::DialogTemplate MainMenu();
ui::DialogTemplate OrderAnimals();
ui::DialogTemplate Orders();
ui::DialogTemplate PickList();
ui::DialogTemplate SowRange();
ui::DialogTemplate Sync();
ui::DialogTemplate TestBatch();
ui::DialogTemplate YoungStock();
ui::DialogTemplate YoungStockTreatment();

}  // namespace veltrano::trugo::templates
