// The handheld's settings file "Herdwise.dat": fixed fields at fixed offsets,
// little-endian. Read whole when the data-file set opens; each settings
// screen writes back only its own field, at its offset.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "handheld/datastore/file_system.h"
#include "platform/base/status.h"

namespace veltrano::trugo {

inline constexpr std::string_view kSettingsFileName = "Herdwise.dat";
inline constexpr std::string_view kSettingsVersion = "Ver154";

// Offsets and widths of the fields.
namespace settings_layout {
inline constexpr int kVersionTag = 0, kVersionTagSize = 7;
inline constexpr int kPigletLossFirst = 7;
inline constexpr int kPigletLossLast = 9;
inline constexpr int kMatingPregnantDefault = 11;
inline constexpr int kTransitionWindows = 12, kTransitionWindowCount = 18;
inline constexpr int kLanguageIndex = 48;
inline constexpr int kFosteringLocked = 49;
inline constexpr int kSetFarmOnSowEntry = 50;
inline constexpr int kBoarTextDefaults = 51;
inline constexpr int kWorkListRuleCounts = 52, kWorkListRuleCountCount = 5;
inline constexpr int kWorkListRules = 62, kWorkListRulesSize = 3200;
inline constexpr int kReaderSettings = 3262, kReaderSettingsSize = 28;
inline constexpr int kRestFeedLimits = 3290, kRestFeedLimitsSize = 8;
inline constexpr int kBluetoothAddress = 3298, kBluetoothAddressSize = 20;
inline constexpr int kDisplayFlags = 3318;
inline constexpr int kHerdDayBase = 3319;
inline constexpr int kMaxLitterCount = 3321;
inline constexpr int kCode99Window = 3322;
// A file made by the handheld ends after the Bluetooth address.
inline constexpr int kCreatedSize = 3318;
inline constexpr int kFullSize = 3323;
// Within the reader block.
inline constexpr int kReaderTagFormat = 0;
inline constexpr int kReaderPort = 2, kPortSize = 10;
inline constexpr int kReaderAutostart = 12;
inline constexpr int kReaderTurnOff = 14;
inline constexpr int kReaderIoDevice = 16;
inline constexpr int kReaderIoPort = 18;
inline constexpr int kMaxTurnOffSeconds = 100;
}  // namespace settings_layout

struct ReaderSettings {
  int16_t tag_format = 0;         // 0..8
  std::string port = "COM8:";     // at most 9 bytes
  int16_t autostart = 1;
  int16_t turn_off_seconds = 5;
  int16_t io_device = 0;          // 0 none, 1 Tarq7PNet, 2 Tarq7IO
  std::string io_port = "BTC1:";  // at most 9 bytes

  bool operator==(const ReaderSettings&) const = default;
};

inline constexpr int16_t kHerdDaysOff = -1;

// The in-memory copy; every member starts at the default a new file gets.
struct HandheldSettings {
  std::string version_tag = std::string(kSettingsVersion);
  std::array<int16_t, 2> PigletLossCodes = {0, 0};  // first and last code of the range
  uint8_t MatingPregnantDefault = 0;
  std::array<int16_t, settings_layout::kTransitionWindowCount> TransitionWindows = {
      0, 240, 1, 90, 107, 123, 0, 35, 5, 15, 3, 31, 0, 0, 0, 0, 0, 0};
  int LanguageIndex = 1;
  uint8_t FosteringLocked = 0;
  uint8_t SetFarmOnSowEntry = 0;
  uint8_t BoarTextDefaults = 0;
  std::array<int16_t, settings_layout::kWorkListRuleCountCount> WorkListRuleCounts{};
  // Layout owned by the work-list rules; kept as bytes here.
  std::array<uint8_t, settings_layout::kWorkListRulesSize> WorkListRules{};
  ReaderSettings reader;
  std::array<float, 2> RestFeedLimits = {1.0f, 1.0f};
  std::string BluetoothAddress;  // at most 19 bytes
  uint8_t DisplayFlags = 0;
  int16_t HerdDayBase = kHerdDaysOff;
  uint8_t MaxLitterCount = 15;
  uint8_t Code99Window = 1;

  bool PigletLossRangeInUse() const { return PigletLossCodes[0] >= 1 && PigletLossCodes[1] >= PigletLossCodes[0]; }
  bool operator==(const HandheldSettings&) const = default;
};

// A language byte outside 0..16 reads as 1.
int LanguageIndexFromByte(uint8_t byte);

// Decodes the first `bytes.size()` bytes of a settings file. A field that the
// bytes do not hold whole keeps its default; a reader block whose turn-off
// time is above 100 is taken as damaged and reset whole.
HandheldSettings DecodeHandheldSettings(std::span<const uint8_t> bytes);

// The 3318 bytes a new settings file consists of.
std::array<uint8_t, settings_layout::kCreatedSize> EncodeNewHandheldSettings(const HandheldSettings& settings);

// The settings file of the data location and its in-memory copy. Open from
// the opening of the data-file set until it closes.
class SettingsFile {
 public:
  // Until a settings file is read the messages speak Danish (index 0).
  SettingsFile() { values_.LanguageIndex = 0; }
  SettingsFile(const SettingsFile&) = delete;
  SettingsFile& operator=(const SettingsFile&) = delete;

  const HandheldSettings& values() const { return values_; }
  bool is_open() const { return file_ != nullptr; }

  // Reads the file at `path` and keeps it open; creates it with the defaults
  // when it does not exist. With `new_set` the version tag is first set to
  // "Ver154" (a new, empty set is being made).
  Status Open(FileSystem& fs, const std::filesystem::path& path, bool new_set);

  // Reads the language byte alone when the file exists, and closes it again.
  void ReadLanguageOnly(FileSystem& fs, const std::filesystem::path& path);

  void Close() { file_.reset(); }

  // The writers change the in-memory value and write the field's bytes at
  // its offset. While the file is not open (no data present), the value is
  // written into an existing file at the last path, or only kept in memory.
  Status WriteTransitionWindows(const std::array<int16_t, settings_layout::kTransitionWindowCount>& windows);
  Status WriteLanguageIndex(int language_index);
  Status WriteSetFarmOnSowEntry(uint8_t value);
  Status WriteBoarTextDefaults(uint8_t value);
  Status WriteWorkListRules(const std::array<int16_t, settings_layout::kWorkListRuleCountCount>& counts,
                            const std::array<uint8_t, settings_layout::kWorkListRulesSize>& rules);
  Status WriteReaderSettings(const ReaderSettings& reader);
  Status WriteRestFeedLimits(const std::array<float, 2>& limits);
  Status WriteBluetoothAddress(std::string_view address);
  Status WriteDisplayFlags(uint8_t flags);

  // The reader settings and Bluetooth address in memory only, as the file
  // would hold them (the reader test runs with them until the next start or
  // until they are written).
  void ApplyReaderSettings(const ReaderSettings& reader, std::string_view address);

 private:
  Status WriteField(int offset, std::span<const uint8_t> bytes);

  HandheldSettings values_;
  FileSystem* fs_ = nullptr;
  std::filesystem::path path_;
  std::unique_ptr<RandomAccessFile> file_;
};

}  // namespace veltrano::trugo
