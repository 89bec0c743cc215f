// The base of the register screens: Enter and Escape go to the focused
// control and never end the screen, F12 opens the reader's read window, and
// the reader button's picture follows the reader's state.
#pragma once

#include <memory>

#include "handheld/datastore/data_file_set.h"
#include "handheld/registers/register_screen_support.h"
#include "platform/ui/dialog.h"

namespace veltrano::trugo {

class RegisterScreen : public ui::Dialog {
 public:
  RegisterScreen(const ui::DialogTemplate& dialog_template, DataFileSet& files, QWidget* parent)
      : Dialog(dialog_template, parent), files_(files), reader_(*this, files.settings()) {}

  ui::CommandBar* command_bar() { return bar_.get(); }

 protected:
  bool PreTranslateMessage(const ui::Message& msg) override;
  ui::LRESULT OnPrivateMessage(std::uint32_t message, ui::WPARAM wParam, ui::LPARAM lParam) override;
  // A new command bar (bitmap 146) in place of the screen's old one.
  ui::CommandBar& NewCommandBar();
  // The reader button, when a tag reader is configured.
  void AddReaderButton();

  DataFileSet& files_;
  RegisterReader reader_;
  std::unique_ptr<ui::CommandBar> bar_;
};

}  // namespace veltrano::trugo
