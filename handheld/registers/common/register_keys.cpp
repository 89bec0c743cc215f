/*
 * Runs one window message through the register screens' key rules before the dialog sees it; it
 * returns true when the key was taken. While a cell is edited, every hot key and '#' are left to
 * the dialog and the grid. F1 and '#' open the list menu only when a menu callback was given, and
 * F2 moves the focus. Any other message goes to TranslateFunctionKey.
 */
#include "handheld/registers/common/register_keys.h"

#include "handheld/shell/function_keys.h"
#include "platform/ui/virtual_keys.h"
#include "platform/ui/window_messages.h"

namespace veltrano::trugo {

bool RegisterKeys::Translate(const ui::Message& msg, bool editing) {
  if (msg.message == ui::WM_HOTKEY) {
    if (editing) return false;
    if (msg.wParam == static_cast<ui::WPARAM>(ui::VK_F1) && open_menu_) {
      open_menu_();
      return true;
    }
    if (msg.wParam == static_cast<ui::WPARAM>(ui::VK_F2)) {
      // The button reports its press and its release.
      if (++f2_presses_ % 2 == 0) {
        ui::Window* grid = grid_();
        // When the grid's control has the focus, the Tab is posted to the grid rather than to the
        // dialog; otherwise the dialog moves to its next control.
        if (grid != nullptr && dialog_.GetFocusId() == dialog_.GetDlgCtrlID(grid->widget())) {
          grid->PostMessage(ui::WM_KEYDOWN, ui::VK_TAB);
        } else {
          dialog_.NextDlgCtrl();
        }
      }
      return true;
    }
    return false;
  }
  if (msg.message == ui::WM_CHAR && msg.wParam == '#' && open_menu_ && !editing) {
    open_menu_();
    return true;
  }
  return TranslateFunctionKey(msg);
}

}  // namespace veltrano::trugo
