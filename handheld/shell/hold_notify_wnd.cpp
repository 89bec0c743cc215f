/*
 * Turns a recognised hold on the line edit into a kHoldActivateCode notification carrying the
 * field's control id. It goes to the set owner or, when none is set, to the window enclosing the
 * field.
 */
#include "handheld/shell/hold_notify_wnd.h"

#include "platform/ui/control.h"
#include "platform/ui/tap_hold.h"

namespace veltrano::trugo {

namespace ui = veltrano::ui;

HoldNotifyWnd::HoldNotifyWnd(QWidget* parent)
    : QLineEdit(parent), recognizer_(new ui::TapHoldRecognizer(this, [this](QPoint) { OnHold(); })) {}

ui::WindowId HoldNotifyWnd::Owner() const { return owner_ != ui::kNoWindow ? owner_ : ui::EnclosingWindow(this); }

void HoldNotifyWnd::OnHold() {
  ui::NotifyHeader header;
  header.code = kHoldActivateCode;
  ui::SendNotifyFrom(this, ui::ControlIdOf(this), Owner(), header);
}

}  // namespace veltrano::trugo
