/*
 * A second wrapper around the global theIsoReader for screens. It counts the reader as connected
 * only in the standby or reading state, picks the reader button's picture from that and from
 * autostart, and routes reader-state and tag messages. Pause and Resume bracket a message box:
 * standby with an optional alarm light, then the alarm cleared and the reader attached again when
 * it is still connected. OnButton attaches, shows the reader's id or shows its state, depending on
 * that state.
 */
#include "handheld/registers/common/screen_reader.h"

#include "handheld/datastore/handheld_settings.h"
#include "handheld/devices/reader_setup.h"
#include "handheld/grid/GridText.h"
#include "platform/ui/window_messages.h"

namespace veltrano::trugo {

bool ScreenReader::present() { return theIsoReader != nullptr; }

bool ScreenReader::connected() {
  if (theIsoReader == nullptr) return false;
  const int16_t state = theIsoReader->state();
  return state == kReaderStandby || state == kReaderReading;
}

int ReaderButtonPicture(bool autostart) {
  const IsoReader* reader = theIsoReader;
  // This free function counts every state from standby up, while ScreenReader::ButtonImage needs
  // standby or reading exactly.
  if (reader != nullptr && reader->state() >= kReaderStandby) return kReaderPictureLinked + reader->battery();
  return autostart ? kReaderPictureAutostart : kReaderPictureIdle;
}

int ScreenReader::ButtonImage() const {
  if (connected()) return kReaderPictureLinked + theIsoReader->battery();
  return settings_.autostart != 0 ? kReaderPictureAutostart : kReaderPictureIdle;
}

void ScreenReader::AttachOnOpening() {
  // Attaches unless the picture is idle, that is, when the reader is connected already or
  // autostart is set.
  if (present() && ButtonImage() != kReaderPictureIdle) Attach();
}

void ScreenReader::Attach() {
  if (theIsoReader != nullptr) theIsoReader->Attach(screen_.hwnd());
}

void ScreenReader::Pause(bool alarm) {
  if (theIsoReader == nullptr) return;
  theIsoReader->Standby();
  if (alarm) theIsoReader->SetAlarmLight('1');
}

void ScreenReader::Resume() {
  if (!connected()) return;
  theIsoReader->SetAlarmLight('0');
  theIsoReader->Attach(screen_.hwnd());
}

void ScreenReader::Detach(bool now) {
  if (theIsoReader != nullptr) theIsoReader->Detach(now);
}

void ScreenReader::ShowState(ui::CommandBar& bar, int button) const {
  // A negative button means there is no reader button. Unless the reader is connected, the idle
  // picture is shown whatever autostart says.
  if (button >= 0) bar.SetButtonImage(button, connected() ? ButtonImage() : kReaderPictureIdle);
}

bool ScreenReader::OnMessage(std::uint32_t message, ui::CommandBar& bar, int button,
                             const std::function<void()>& on_tag) const {
  if (message == ui::WM_READER_STATE) {
    ShowState(bar, button);
    return true;
  }
  if (message == ui::WM_READER_TAG) {
    on_tag();
    return true;
  }
  // Only the state and tag messages are taken; any other message is left for the caller to handle.
  return false;
}

void ScreenReader::OnButton() {
  if (theIsoReader == nullptr) return;
  const int16_t state = theIsoReader->state();
  // Connected shows the reader's id, and Cancel detaches at once. Connecting shows the state and
  // tag number. Any other state attaches the reader.
  if (state == kReaderStandby || state == kReaderReading) {
    const QString id = grid::ToDisplayText(theIsoReader->GetReaderId());
    if (screen_.MessageBox(id, ui::MB_OKCANCEL, QStringLiteral("Bluetooth")) == ui::IDCANCEL) Detach(true);
  } else if (state == kReaderConnecting) {
    screen_.MessageBox(QStringLiteral("IsoReader\nState: %1, %2").arg(state).arg(theIsoReader->tag_number()),
                       ui::MB_OK, QStringLiteral("Bluetooth"));
  } else {
    Attach();
  }
}

}  // namespace veltrano::trugo
