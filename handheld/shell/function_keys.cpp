/*
 * Turns the key-down of F8, F9, F13 or F15 into a character posted to the message's target window,
 * and F12 into a tag read; any other message returns false and is left to the caller.
 */
#include "handheld/shell/function_keys.h"

#include "handheld/devices/reader_setup.h"
#include "platform/ui/virtual_keys.h"
#include "platform/ui/window_messages.h"

namespace veltrano::trugo {

bool TranslateFunctionKey(const ui::Message& msg, bool reader) {
  if (msg.message != ui::WM_KEYDOWN) return false;
  int typed = 0;
  switch (static_cast<int>(msg.wParam)) {
    case ui::VK_F8: typed = '*'; break;
    case ui::VK_F9:
    case ui::VK_F13: typed = '#'; break;
    case ui::VK_F15: typed = '-'; break;
    case ui::VK_F12:
      // F12 returns true even when no read is made, so a screen without a reader never handles the
      // key itself.
      if (reader && theIsoReader != nullptr) theIsoReader->TriggerRead();
      return true;
    default: return false;
  }
  if (msg.target != nullptr) ui::PostKeyMessage(msg.target, ui::WM_CHAR, static_cast<ui::WPARAM>(typed));
  return true;
}

}  // namespace veltrano::trugo
