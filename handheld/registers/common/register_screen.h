// The base of the register screens: Enter and Escape go to the focused
// control and never end the screen; F8 types "*", F9 and F13 "#", F15 "-";
// F12 opens the reader's read window; "#" and F1 open the first command-bar
// menu while the list is not editing; every second F2 moves the focus (a
// Tab to the list when it has it); while a menu is open the digits 1-5 open
// the menu of that button instead. The reader button's picture follows the
// reader's state.
#pragma once

#include <memory>

#include "handheld/datastore/data_file_set.h"
#include "handheld/grid/GridCtrl.h"
#include "handheld/registers/common/register_keys.h"
#include "handheld/registers/common/register_screen_support.h"
#include "platform/ui/dialog.h"

namespace veltrano::trugo {

class RegisterScreen : public ui::Dialog {
 public:
  RegisterScreen(const ui::DialogTemplate& dialog_template, DataFileSet& files, QWidget* parent);

  ui::CommandBar* command_bar() { return bar_.get(); }
  // Opens the menu of command-bar button `button` (nothing when it has
  // none) and hands a choice to OnMenuChoice.
  void OpenMenu(int button);

 protected:
  bool PreTranslateMessage(const ui::Message& msg) override;
  ui::LRESULT OnPrivateMessage(std::uint32_t message, ui::WPARAM wParam, ui::LPARAM lParam) override;
  // A new command bar (bitmap 146) in place of the screen's old one.
  ui::CommandBar& NewCommandBar();
  // The reader button, when a tag reader is configured.
  void AddReaderButton();
  // The list the keys work on (the one shown); null for none.
  virtual grid::CGridCtrl* KeyGrid() = 0;
  // An item chosen in the menu of `button`.
  virtual void OnMenuChoice(int button, int item) {
    (void)button;
    (void)item;
  }

  DataFileSet& files_;
  RegisterReader reader_;
  std::unique_ptr<ui::CommandBar> bar_;
  // Screens without a tag reader leave it alone: F12 and the menus do not
  // touch it.
  bool uses_reader_ = true;

 private:
  bool Editing();
  bool HasMenu(int button) const;

  RegisterKeys keys_;
};

}  // namespace veltrano::trugo
