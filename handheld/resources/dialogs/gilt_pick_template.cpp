// Template 120: the gilt pick list, a list with OK and Cancel like the
// pick list's.
#include "handheld/resources/dialogs/templates.h"

namespace veltrano::trugo::templates {

ui::DialogTemplate GiltPick() { return ListWithOkAndCancel(120, "Polte"); }

}  // namespace veltrano::trugo::templates
