// The builders of the individual templates (one file each).
#pragma once

#include "platform/ui/dialog_template.h"

namespace veltrano::trugo::templates {

ui::DialogTemplate About();
ui::DialogTemplate ErrorLog();
ui::DialogTemplate GiltCard();
ui::DialogTemplate GiltPick();
ui::DialogTemplate InputBox();
ui::DialogTemplate Language();
ui::DialogTemplate MainMenu();
ui::DialogTemplate PickList();
// A list (control 1034) above OK and Cancel: the pick lists.
ui::DialogTemplate ListWithOkAndCancel(int id, const char* caption);
ui::DialogTemplate SowRange();
ui::DialogTemplate Sync();
ui::DialogTemplate WorkList();
ui::DialogTemplate WorkListRule();

}  // namespace veltrano::trugo::templates
