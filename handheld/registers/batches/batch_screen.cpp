/*
 * An abstract base that sends the add, delete and reader commands and the reader-tag private
 * message to their handlers. Everything else goes on to RegisterScreen. The gilt file, hold file
 * and prompts are built from the same file set the base receives.
 */
#include "handheld/registers/batches/batch_screen.h"

#include "handheld/resources/dialogs/register_ids.h"
#include "platform/ui/window_messages.h"

namespace veltrano::trugo {

namespace ids = register_ids;

BatchScreen::BatchScreen(const ui::DialogTemplate& dialog_template, DataFileSet& files, QWidget* parent)
    : RegisterScreen(dialog_template, files, parent), gilts_(files), hold_(files), prompts_(this) {}

bool BatchScreen::OnCommand(int id, int code, ui::LPARAM lParam) {
  switch (id) {
    case ids::kAddCommand:
      OnAdd();
      return true;
    case ids::kDeleteCommand:
      OnDelete();
      return true;
    case ids::kReaderCommand:
      // The reader button is handled by reader_ itself, not by a virtual handler of the derived
      // screen.
      reader_.OnButton();
      return true;
    default:
      return RegisterScreen::OnCommand(id, code, lParam);
  }
}

ui::LRESULT BatchScreen::OnPrivateMessage(std::uint32_t message, ui::WPARAM wParam, ui::LPARAM lParam) {
  if (message == ui::WM_READER_TAG) {
    OnTag();
    return 0;
  }
  return RegisterScreen::OnPrivateMessage(message, wParam, lParam);
}

}  // namespace veltrano::trugo
