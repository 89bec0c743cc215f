// How a reader reaches its owner window: posted messages from the reader
// thread, and a message box on the owner when a Bluetooth binding fails. The
// program uses UiReaderMessenger (reader_ui_messenger.h); tests record.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/window_messages.h"

namespace veltrano::trugo {

// A window of the user-interface layer (ui::WindowId); 0 is none.
using ReaderWindow = std::uint32_t;

class ReaderMessenger {
 public:
  virtual ~ReaderMessenger() = default;
  // Posts a reader message (wParam 0, lParam 0) to the window. Safe from any
  // thread; harmless when the window is gone.
  virtual void Post(ReaderWindow owner, std::uint32_t message) = 0;
  // Shows an error box with an OK button on the window. User-interface
  // thread only; returns when the user has answered.
  virtual void ShowError(ReaderWindow owner, const std::string& text, const std::string& caption) = 0;
};

}  // namespace veltrano::trugo
