// The rules of the reader set-up and test screens apart from any window: the
// lists they offer, the device list's lines and selection, how the entered
// values become reader settings, and what the test screen shows.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "handheld/datastore/handheld_settings.h"
#include "handheld/devices/iso_reader.h"
#include "handheld/devices/reader_device_list.h"

namespace veltrano::trugo {

// The type list (TagFormat 0..8) and the I/O device list (0..2).
inline constexpr std::array<const char*, kTagFormatCount> kTagFormatNames = {
    "Non", "HDX", "ISO", "5 Digits", "Nedap", "4 Digits", "15 Digits", "7 Digits", "12 Digits"};
inline constexpr std::array<const char*, 3> kIoDeviceNames = {"Non", "Tarq7Pnet", "Tarq7IO"};
// The test screen's light patterns and the light mode each stands for.
struct LightPattern {
  const char* name;
  char mode;
};
inline constexpr std::array<LightPattern, 7> kLightPatterns = {{{"Off", light_mode::kOff},
                                                                {"On", light_mode::kOn},
                                                                {"Flash", light_mode::kFlash},
                                                                {"Slow", light_mode::kSlow},
                                                                {"Normal", light_mode::kNormal},
                                                                {"Fast", light_mode::kFast},
                                                                {"Extrem", light_mode::kExtreme}}};

inline constexpr int kMaxPortChars = 7;
inline constexpr int kMaxTurnOffSeconds = 99;
// At most 17 characters of an address are stored.
inline constexpr size_t kMaxAddressChars = 17;

// "name (address)" for each entry.
std::vector<std::string> DeviceListLines(const ReaderDeviceList& devices);

// The last entry whose address is `address`; 0 when none is.
int SelectedDeviceIndex(const ReaderDeviceList& devices, std::string_view address);

// What the set-up screen's controls hold.
struct ReaderSetupValues {
  int device_index = 0;
  int io_device = 0;
  std::string io_port;
  std::string reader_port;
  int autostart = 1;
  int turn_off_seconds = 5;
  int type = 0;
};

ReaderSetupValues ReaderSetupValuesFrom(const ReaderSettings& settings);

// The settings and Bluetooth address the values stand for; the address is
// empty when the list is empty.
struct AppliedReaderSetup {
  ReaderSettings settings;
  std::string bluetooth_address;
};
AppliedReaderSetup ApplyReaderSetupValues(const ReaderSetupValues& values, const ReaderDeviceList& devices);

// The part of an identification or status text the test screen shows: from
// its 11th character on, empty when the text is shorter.
std::string ShownPart(std::string_view text);

// The state text of a link on the test screen: "Stop" (0), "Start" (1), the
// shown part of `ready_text` (3); none (the text stays) for other states.
std::optional<std::string> LinkStateText(int16_t state, const std::function<std::string()>& ready_text);

// The tag as the test screen shows it, by the reader settings' type.
std::string TestTagText(int16_t type, const ReaderTag& tag);

}  // namespace veltrano::trugo
