/*
 * Window-free rules for the reader set-up and test screens. They format the device list and pick
 * its selection, copy settings into control values and clamp control values back into settings,
 * and produce the texts the test screen shows. Each function works only on its arguments.
 */
#include "handheld/shell/reader_screen_rules.h"

#include <algorithm>
#include <cstdio>

namespace veltrano::trugo {

std::vector<std::string> DeviceListLines(const ReaderDeviceList& devices) {
  std::vector<std::string> lines;
  for (const ReaderDeviceEntry& entry : devices.entries()) lines.push_back(entry.name + " (" + entry.address + ")");
  return lines;
}

// Every entry is checked without stopping, so the last match wins; the result is 0 for no match
// and for an empty list.
int SelectedDeviceIndex(const ReaderDeviceList& devices, std::string_view address) {
  int selected = 0;
  for (size_t i = 0; i < devices.entries().size(); ++i) {
    if (devices.entries()[i].address == address) selected = static_cast<int>(i);
  }
  return selected;
}

// device_index keeps its default of 0, because the settings hold no index; the set-up dialog fills
// it from the active selection.
ReaderSetupValues ReaderSetupValuesFrom(const ReaderSettings& settings) {
  ReaderSetupValues values;
  values.io_device = settings.io_device;
  values.io_port = settings.io_port;
  values.reader_port = settings.port;
  values.autostart = settings.autostart;
  values.turn_off_seconds = settings.turn_off_seconds;
  values.type = settings.tag_format;
  return values;
}

// Each value is forced into its range: turn_off_seconds 120 gives 99 and -1 gives 0; type 12 gives
// kTagFormatCount - 1; io_device is kept within 0..2. Ports are cut to 7 characters, so
// "COM12345:" becomes "COM1234". The device index is clamped into the list, and no address is set
// when the list is empty.
AppliedReaderSetup ApplyReaderSetupValues(const ReaderSetupValues& values, const ReaderDeviceList& devices) {
  const auto port = [](const std::string& text) { return text.substr(0, kMaxPortChars); };
  AppliedReaderSetup applied;
  applied.settings.tag_format = static_cast<int16_t>(std::clamp(values.type, 0, kTagFormatCount - 1));
  applied.settings.port = port(values.reader_port);
  applied.settings.io_device = static_cast<int16_t>(std::clamp(values.io_device, 0, 2));
  applied.settings.io_port = port(values.io_port);
  applied.settings.autostart = static_cast<int16_t>(values.autostart);
  applied.settings.turn_off_seconds = static_cast<int16_t>(std::clamp(values.turn_off_seconds, 0, kMaxTurnOffSeconds));
  if (!devices.empty()) {
    const size_t index = static_cast<size_t>(std::clamp(values.device_index, 0, devices.count() - 1));
    applied.bluetooth_address = devices.entries()[index].address.substr(0, kMaxAddressChars);
  }
  return applied;
}

// The first 10 characters are dropped: "BTarq7IO v2.31" gives "2.31", and a text of exactly 10
// characters gives "".
std::string ShownPart(std::string_view text) {
  constexpr size_t kSkipped = 10;
  return text.size() > kSkipped ? std::string(text.substr(kSkipped)) : std::string();
}

// ready_text is called only for state 3, so the other states never build that text.
std::optional<std::string> LinkStateText(int16_t state, const std::function<std::string()>& ready_text) {
  switch (state) {
    case 0: return std::string("Stop");
    case 1: return std::string("Start");
    case 3: return ShownPart(ready_text());
    default: return std::nullopt;
  }
}

// The ISO format prints the high part zero-padded to 6 digits and the low part to 5, so high 123
// and low 45 give "000123-00045". Other types that are not digit-text formats print the number.
std::string TestTagText(int16_t type, const ReaderTag& tag) {
  char text[32];
  switch (type) {
    case kTagFormat15Digits:
    case kTagFormat12Digits:
      return tag.text;
    case kTagFormatIso:
      std::snprintf(text, sizeof text, "%06ld-%05ld", static_cast<long>(tag.high), static_cast<long>(tag.low));
      return text;
    default:
      std::snprintf(text, sizeof text, "%ld", static_cast<long>(tag.number));
      return text;
  }
}

}  // namespace veltrano::trugo
