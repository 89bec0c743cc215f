// The tag reader as a register screen uses it: the reader button's picture,
// attaching when the screen opens, standby and the alarm light around the
// screen's messages and child dialogs, and the reader button's command.
// Every call reads theIsoReader afresh and does nothing without a reader.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/ui/command_bar.h"
#include "platform/ui/dialog.h"

namespace veltrano::trugo {

struct ReaderSettings;

// Command of the reader button on the command bars.
inline constexpr int kReaderButtonCommand = 32771;

// Pictures of the reader button: idle, automatic start pending, linked (plus
// the battery level 0-3).
inline constexpr int kReaderPictureIdle = 2;
inline constexpr int kReaderPictureAutostart = 3;
inline constexpr int kReaderPictureLinked = 4;

// The button's picture where a reader counts as linked from standby on:
// linked + battery, else the autostart picture when `autostart` is set, else
// idle.
int ReaderButtonPicture(bool autostart);

class ScreenReader {
 public:
  // REQUIRES: `settings` outlives this object.
  ScreenReader(ui::Dialog& screen, const ReaderSettings& settings) : screen_(screen), settings_(settings) {}

  static bool present();
  // Linked: standing by or reading.
  static bool connected();
  // The button's picture: 4 + battery while linked, 3 while an automatic
  // start is pending, else 2.
  int ButtonImage() const;
  // Attaches the screen unless the reader is idle without automatic start.
  void AttachOnOpening();
  void Attach();
  // Before a message or a child dialog: standby (with the alarm light on
  // for a message about a read tag).
  void Pause(bool alarm);
  // Afterwards: while linked, the alarm light off and the screen attached again.
  void Resume();
  void Detach(bool now);
  // The reader button: attach an idle reader; show a linked reader's
  // identification (Cancel closes the link); else show its state.
  void OnButton();
  // The reader button `button` of `bar` (none: -1) follows the link state.
  void ShowState(ui::CommandBar& bar, int button) const;
  // The reader's own messages to the screen: a changed state shown on the
  // reader button `button` of `bar`, a read tag handed to `on_tag`. False
  // for any other message.
  bool OnMessage(std::uint32_t message, ui::CommandBar& bar, int button, const std::function<void()>& on_tag) const;

 private:
  ui::Dialog& screen_;
  const ReaderSettings& settings_;
};

// The reader on standby while a child dialog or a message is up, attached
// to the screen again afterwards while linked.
class ReaderStandbyScope {
 public:
  explicit ReaderStandbyScope(ScreenReader& reader) : reader_(reader) { reader_.Pause(false); }
  ~ReaderStandbyScope() { reader_.Resume(); }
  ReaderStandbyScope(const ReaderStandbyScope&) = delete;
  ReaderStandbyScope& operator=(const ReaderStandbyScope&) = delete;

 private:
  ScreenReader& reader_;
};

}  // namespace veltrano::trugo
