/*
 * The dialog base of the register screens. PreTranslateMessage sends Enter and Escape straight to
 * their target and takes F12 for a reader read. When there is no first menu it leaves the menu
 * keys to the dialog; everything else goes to RegisterKeys with the current grid's edit state.
 * OpenMenu tracks one button's menu at a time and may hop to another button when a digit is
 * pressed. A reader-state message refreshes the reader button's picture. Menus and the reader
 * button need a bar from NewCommandBar; without one HasMenu is false.
 */
#include "handheld/registers/common/register_screen.h"

#include "handheld/devices/reader_setup.h"
#include "handheld/resources/dialogs/register_ids.h"
#include "platform/ui/virtual_keys.h"
#include "platform/ui/window_messages.h"

namespace veltrano::trugo {

namespace {

// The digits '1' to '5' stand for buttons 0 to 4.
constexpr int kMenuButtons = 5;  // the digits 1-5

}  // namespace

// keys_ asks KeyGrid for the list at the time of each key, and the '#' and F1 keys open menu 0.
RegisterScreen::RegisterScreen(const ui::DialogTemplate& dialog_template, DataFileSet& files, QWidget* parent)
    : Dialog(dialog_template, parent),
      files_(files),
      reader_(*this, files.settings()),
      keys_(*this, [this]() -> ui::Window* { return KeyGrid(); }, [this] { OpenMenu(0); }) {}

bool RegisterScreen::Editing() {
  const grid::CGridCtrl* grid = KeyGrid();
  return grid != nullptr && grid->m_bEditInProgress;
}

bool RegisterScreen::HasMenu(int button) const {
  return bar_ && button >= 0 && button < bar_->button_count() && bar_->button(button).menu != nullptr;
}

bool RegisterScreen::PreTranslateMessage(const ui::Message& msg) {
  // Dispatched directly, so the dialog's default handling of Enter and Escape never ends the
  // screen.
  if (msg.message == ui::WM_KEYDOWN && (msg.wParam == ui::VK_RETURN || msg.wParam == ui::VK_ESCAPE)) {
    DispatchDirect(msg);
    return true;
  }
  if (msg.message == ui::WM_KEYDOWN && msg.wParam == ui::VK_F12) {
    // F12 is taken even without a reader or when the screen leaves the reader alone, so the dialog
    // never sees it.
    if (uses_reader_ && reader_.present()) theIsoReader->TriggerRead();
    return true;
  }
  // Without a first menu "#" is an ordinary character and F1 opens nothing.
  const bool menu_key = (msg.message == ui::WM_CHAR && msg.wParam == '#') ||
                        (msg.message == ui::WM_HOTKEY && msg.wParam == static_cast<ui::WPARAM>(ui::VK_F1));
  if (menu_key && !HasMenu(0)) return Dialog::PreTranslateMessage(msg);
  if (keys_.Translate(msg, Editing())) return true;
  return Dialog::PreTranslateMessage(msg);
}

void RegisterScreen::OpenMenu(int button) {
  if (Editing()) return;
  while (HasMenu(button)) {
    // The reader is on standby while the menu is open, and it is attached again afterwards only
    // when it is linked.
    if (uses_reader_) reader_.Standby();
    int next = -1;
    const int item = bar_->TrackButtonMenu(button, [this, button, &next](int ch) {
      // A digit opens the menu of that button instead.
      const int other = ch - '1';
      if (other < 0 || other >= kMenuButtons || other == button || !HasMenu(other)) {
        return ui::MenuCharAction::kIgnore;
      }
      next = other;
      return ui::MenuCharAction::kClose;
    });
    if (item > 0) OnMenuChoice(button, item);
    if (uses_reader_) reader_.AttachIfLinked();
    // The loop ends after a choice or a plain close. Only a digit close goes on: pressing '3' in
    // menu 0 closes it and opens the menu of button 2.
    if (item > 0 || next < 0) return;
    button = next;
  }
}

ui::LRESULT RegisterScreen::OnPrivateMessage(std::uint32_t message, ui::WPARAM wParam, ui::LPARAM lParam) {
  if (message != ui::WM_READER_STATE) return Dialog::OnPrivateMessage(message, wParam, lParam);
  // Every button carrying the reader command gets the new picture.
  for (int b = 0; bar_ && b < bar_->button_count(); ++b) {
    if (bar_->button(b).command == register_ids::kReaderCommand) bar_->SetButtonImage(b, reader_.ButtonImage());
  }
  return 0;
}

ui::CommandBar& RegisterScreen::NewCommandBar() {
  bar_ = MakeRegisterCommandBar(*this);
  return *bar_;
}

void RegisterScreen::AddReaderButton() {
  if (reader_.present()) bar_->AddButton({reader_.ButtonImage(), register_ids::kReaderCommand});
}

}  // namespace veltrano::trugo
