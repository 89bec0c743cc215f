/*
 * Wraps the global theIsoReader for one screen. It answers whether a reader is present and
 * connected, chooses the reader button's picture, and attaches, pauses, resumes or detaches the
 * reader. It also decides what a press on the reader button does in each reader state. Every
 * method checks for a missing reader before using it.
 */
#include "handheld/registers/screen_reader.h"

#include "handheld/datastore/handheld_settings.h"
#include "handheld/devices/reader_setup.h"
#include "handheld/grid/GridText.h"

namespace veltrano::trugo {

namespace {

// Standby and reading count as connected.
constexpr int16_t kStandby = 2, kReading = 3, kConnecting = 1;

}  // namespace

bool ScreenReader::present() { return theIsoReader != nullptr; }

bool ScreenReader::connected() {
  if (theIsoReader == nullptr) return false;
  const int16_t state = theIsoReader->state();
  return state == kStandby || state == kReading;
}

int ScreenReader::ButtonImage() const {
  // The picture is 4 plus the battery level, so battery 2 gives picture 6. Without a connection it
  // is 3 with autostart and 2 without.
  if (connected()) return 4 + theIsoReader->battery();
  return settings_.autostart != 0 ? 3 : 2;
}

void ScreenReader::AttachOnOpening() {
  // The reader is attached on opening when it is connected, or when autostart is set.
  if (present() && ButtonImage() != 2) Attach();
}

void ScreenReader::Attach() {
  if (theIsoReader != nullptr) theIsoReader->Attach(screen_.hwnd());
}

void ScreenReader::Pause(bool alarm) {
  if (theIsoReader == nullptr) return;
  theIsoReader->Standby();
  // The alarm light stays lit until Resume clears it.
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
  // A negative button means no button to update. A reader that is not connected always shows 2,
  // even with autostart.
  if (button >= 0) bar.SetButtonImage(button, connected() ? ButtonImage() : 2);
}

void ScreenReader::OnButton() {
  if (theIsoReader == nullptr) return;
  const int16_t state = theIsoReader->state();
  if (state == kStandby || state == kReading) {
    // When connected, the reader's id is shown, and Cancel detaches the reader at once.
    const QString id = grid::ToDisplayText(theIsoReader->GetReaderId());
    if (screen_.MessageBox(id, ui::MB_OKCANCEL, QStringLiteral("Bluetooth")) == ui::IDCANCEL) Detach(true);
  } else if (state == kConnecting) {
    screen_.MessageBox(QStringLiteral("IsoReader\nState: %1, %2").arg(state).arg(theIsoReader->tag_number()),
                       ui::MB_OK, QStringLiteral("Bluetooth"));
  } else {
    Attach();
  }
}

}  // namespace veltrano::trugo
