/*
 * Routes Enter, Escape and F12 before the dialog's own handling, keeps the reader button's picture
 * up to date, and owns the screen's command bar. NewCommandBar must run before AddReaderButton,
 * which uses the bar without checking it.
 */
#include "handheld/registers/register_screen.h"

#include "handheld/devices/reader_setup.h"
#include "handheld/resources/dialogs/register_ids.h"
#include "platform/ui/virtual_keys.h"
#include "platform/ui/window_messages.h"

namespace veltrano::trugo {

bool RegisterScreen::PreTranslateMessage(const ui::Message& msg) {
  // Handling these keys here and returning true keeps them away from the dialog's default
  // handling.
  if (msg.message == ui::WM_KEYDOWN && (msg.wParam == ui::VK_RETURN || msg.wParam == ui::VK_ESCAPE)) {
    DispatchDirect(msg);
    return true;
  }
  // F12 is passed on to the dialog when no reader is present.
  if (msg.message == ui::WM_KEYDOWN && msg.wParam == ui::VK_F12 && reader_.present()) {
    theIsoReader->TriggerRead();
    return true;
  }
  return Dialog::PreTranslateMessage(msg);
}

ui::LRESULT RegisterScreen::OnPrivateMessage(std::uint32_t message, ui::WPARAM wParam, ui::LPARAM lParam) {
  if (message != ui::WM_READER_STATE) return Dialog::OnPrivateMessage(message, wParam, lParam);
  // With no bar nothing is updated. Every button that carries the reader command gets the new
  // picture.
  for (int b = 0; bar_ && b < bar_->button_count(); ++b) {
    if (bar_->button(b).command == register_ids::kReaderCommand) bar_->SetButtonImage(b, reader_.ButtonImage());
  }
  return 0;
}

ui::CommandBar& RegisterScreen::NewCommandBar() {
  // Assigning to bar_ destroys the previous bar.
  bar_ = MakeRegisterCommandBar(*this);
  return *bar_;
}

void RegisterScreen::AddReaderButton() {
  if (reader_.present()) bar_->AddButton({reader_.ButtonImage(), register_ids::kReaderCommand, QString()});
}

}  // namespace veltrano::trugo
