#include "platform/ui/dialog_units.h"

#include <QRect>

namespace veltrano::ui {

QRect MapDialogRect(int x, int y, int cx, int cy) {
  const int left = DluToPixelsX(x);
  const int top = DluToPixelsY(y);
  // The far edges are mapped, not the sizes, so that neighbouring controls
  // meet without gaps or overlaps from rounding.
  return QRect(left, top, DluToPixelsX(x + cx) - left, DluToPixelsY(y + cy) - top);
}

}  // namespace veltrano::ui
