/*
 * Converts between the settings file's bytes and HandheldSettings, and keeps that file open so
 * that each settings screen can write back only its own field. DecodeHandheldSettings takes every
 * field that the bytes hold whole and leaves the rest at their defaults. EncodeNewHandheldSettings
 * lays out the 3318 bytes of a new file. SettingsFile::Open decodes the file or creates it; each
 * writer then updates values_ and hands the field's bytes to WriteField, which writes and flushes
 * them through the open file or through a briefly reopened one.
 */
#include "handheld/datastore/handheld_settings.h"

#include <bit>
#include <cstring>

#include "platform/base/byte_order.h"

namespace veltrano::trugo {
namespace {

namespace L = settings_layout;

// The zeroed block leaves each 10-byte port field NUL-padded behind its text. A port longer than 9
// bytes is cut to 9 so that the terminator fits. The six fields end exactly at byte 28, the block
// size.
std::array<uint8_t, L::kReaderSettingsSize> EncodeReader(const ReaderSettings& r) {
  std::array<uint8_t, L::kReaderSettingsSize> b{};
  StoreLe16(b.data() + L::kReaderTagFormat, r.tag_format);
  StoreFixedText(b.data() + L::kReaderPort, L::kPortSize, r.port);
  StoreLe16(b.data() + L::kReaderAutostart, r.autostart);
  StoreLe16(b.data() + L::kReaderTurnOff, r.turn_off_seconds);
  StoreLe16(b.data() + L::kReaderIoDevice, r.io_device);
  StoreFixedText(b.data() + L::kReaderIoPort, L::kPortSize, r.io_port);
  return b;
}

// Reads kReaderSettingsSize bytes from `b` without a bounds check. A port with no NUL in its 10
// bytes comes back as all 10 bytes.
ReaderSettings DecodeReader(const uint8_t* b) {
  ReaderSettings r;
  r.tag_format = LoadLe16(b + L::kReaderTagFormat);
  r.port = LoadFixedText(b + L::kReaderPort, L::kPortSize);
  r.autostart = LoadLe16(b + L::kReaderAutostart);
  r.turn_off_seconds = LoadLe16(b + L::kReaderTurnOff);
  r.io_device = LoadLe16(b + L::kReaderIoDevice);
  r.io_port = LoadFixedText(b + L::kReaderIoPort, L::kPortSize);
  return r;
}

// Stores each float's bit pattern, the first at byte 0 and the second at byte 4, so 1.0f is
// written as the little-endian int 0x3F800000.
std::array<uint8_t, L::kRestFeedLimitsSize> EncodeLimits(const std::array<float, 2>& limits) {
  std::array<uint8_t, L::kRestFeedLimitsSize> b{};
  StoreLe32(b.data(), std::bit_cast<int32_t>(limits[0]));
  StoreLe32(b.data() + 4, std::bit_cast<int32_t>(limits[1]));
  return b;
}

template <size_t N>
std::array<uint8_t, 2 * N> EncodeInt16s(const std::array<int16_t, N>& values) {
  std::array<uint8_t, 2 * N> b{};
  for (size_t i = 0; i < N; ++i) StoreLe16(b.data() + 2 * i, values[i]);
  return b;
}

template <size_t N>
void DecodeInt16s(const uint8_t* p, std::array<int16_t, N>& values) {
  for (size_t i = 0; i < N; ++i) values[i] = LoadLe16(p + 2 * i);
}

}  // namespace

// The byte is read as signed, so every byte from 128 up is negative: 200 becomes -56 and falls
// back to 1, 16 stays 16, and 17 becomes 1.
int LanguageIndexFromByte(uint8_t byte) {
  const int value = static_cast<int8_t>(byte);
  return value >= 0 && value <= 16 ? value : 1;
}

HandheldSettings DecodeHandheldSettings(std::span<const uint8_t> bytes) {
  HandheldSettings s;
  const uint8_t* p = bytes.data();
  // True when the file holds the whole field at `offset`.
  const auto has = [&](int offset, int width) { return static_cast<size_t>(offset + width) <= bytes.size(); };

  // Byte 6 of the tag field is not read, so "Ver154X" reads as "Ver154".
  if (has(L::kVersionTag, L::kVersionTagSize)) {
    s.version_tag = LoadFixedText(p + L::kVersionTag, L::kVersionTagSize - 1);
  } else {
    s.version_tag.clear();  // no tag: the file counts as older
  }
  if (has(L::kPigletLossFirst, 4)) {
    // Two blank bytes (0x2020) at offset 7 leave both codes at their default 0. Only the first
    // code is checked for the blanks.
    if (LoadLe16(p + L::kPigletLossFirst) != 0x2020) {
      s.PigletLossCodes[0] = LoadLe16(p + L::kPigletLossFirst);
      s.PigletLossCodes[1] = LoadLe16(p + L::kPigletLossLast);
    }
  }
  if (has(L::kMatingPregnantDefault, 1)) s.MatingPregnantDefault = p[L::kMatingPregnantDefault];
  // A file that ends inside a field leaves that field and every later one at its default. For
  // example, 1000 bytes hold the rule counts (52..61) but not the rules that start at 62.
  if (has(L::kTransitionWindows, 2 * L::kTransitionWindowCount)) {
    DecodeInt16s(p + L::kTransitionWindows, s.TransitionWindows);
  }
  if (has(L::kLanguageIndex, 1)) s.LanguageIndex = LanguageIndexFromByte(p[L::kLanguageIndex]);
  if (has(L::kFosteringLocked, 1)) s.FosteringLocked = p[L::kFosteringLocked];
  if (has(L::kSetFarmOnSowEntry, 1)) s.SetFarmOnSowEntry = p[L::kSetFarmOnSowEntry];
  if (has(L::kBoarTextDefaults, 1)) s.BoarTextDefaults = p[L::kBoarTextDefaults];
  if (has(L::kWorkListRuleCounts, 2 * L::kWorkListRuleCountCount)) {
    DecodeInt16s(p + L::kWorkListRuleCounts, s.WorkListRuleCounts);
  }
  if (has(L::kWorkListRules, L::kWorkListRulesSize)) {
    std::memcpy(s.WorkListRules.data(), p + L::kWorkListRules, L::kWorkListRulesSize);
  }
  if (has(L::kReaderSettings, L::kReaderSettingsSize)) {
    const ReaderSettings reader = DecodeReader(p + L::kReaderSettings);
    // The reader block is kept or dropped whole. A turn-off time above 100 resets every reader
    // field to its default, and 100 itself is kept.
    if (reader.turn_off_seconds <= L::kMaxTurnOffSeconds) s.reader = reader;
  }
  if (has(L::kRestFeedLimits, L::kRestFeedLimitsSize)) {
    s.RestFeedLimits = {std::bit_cast<float>(LoadLe32(p + L::kRestFeedLimits)),
                          std::bit_cast<float>(LoadLe32(p + L::kRestFeedLimits + 4))};
  }
  if (has(L::kBluetoothAddress, L::kBluetoothAddressSize)) {
    s.BluetoothAddress = LoadFixedText(p + L::kBluetoothAddress, L::kBluetoothAddressSize);
  }
  if (has(L::kDisplayFlags, 1)) s.DisplayFlags = p[L::kDisplayFlags];
  if (has(L::kHerdDayBase, 2)) s.HerdDayBase = LoadLe16(p + L::kHerdDayBase);
  if (has(L::kMaxLitterCount, 1)) s.MaxLitterCount = p[L::kMaxLitterCount];
  if (has(L::kCode99Window, 1)) s.Code99Window = p[L::kCode99Window];
  return s;
}

// The array ends before DisplayFlags. That field, HerdDayBase, MaxLitterCount and Code99Window are
// therefore not written, and they read back as their defaults.
std::array<uint8_t, L::kCreatedSize> EncodeNewHandheldSettings(const HandheldSettings& s) {
  std::array<uint8_t, L::kCreatedSize> b{};
  StoreFixedText(b.data() + L::kVersionTag, L::kVersionTagSize, s.version_tag);
  StoreLe16(b.data() + L::kPigletLossFirst, s.PigletLossCodes[0]);
  StoreLe16(b.data() + L::kPigletLossLast, s.PigletLossCodes[1]);
  b[L::kMatingPregnantDefault] = s.MatingPregnantDefault;
  const auto windows = EncodeInt16s(s.TransitionWindows);
  std::memcpy(b.data() + L::kTransitionWindows, windows.data(), windows.size());
  b[L::kLanguageIndex] = static_cast<uint8_t>(s.LanguageIndex);
  b[L::kFosteringLocked] = s.FosteringLocked;
  b[L::kSetFarmOnSowEntry] = s.SetFarmOnSowEntry;
  b[L::kBoarTextDefaults] = s.BoarTextDefaults;
  const auto counts = EncodeInt16s(s.WorkListRuleCounts);
  std::memcpy(b.data() + L::kWorkListRuleCounts, counts.data(), counts.size());
  std::memcpy(b.data() + L::kWorkListRules, s.WorkListRules.data(), s.WorkListRules.size());
  const auto reader = EncodeReader(s.reader);
  std::memcpy(b.data() + L::kReaderSettings, reader.data(), reader.size());
  const auto limits = EncodeLimits(s.RestFeedLimits);
  std::memcpy(b.data() + L::kRestFeedLimits, limits.data(), limits.size());
  StoreFixedText(b.data() + L::kBluetoothAddress, L::kBluetoothAddressSize, s.BluetoothAddress);
  return b;
}

// fs_ and path_ are kept even when this fails, so WriteField can still reach a file at this path
// later. file_ is set only on success.
Status SettingsFile::Open(FileSystem& fs, const std::filesystem::path& path, bool new_set) {
  fs_ = &fs;
  path_ = path;
  file_.reset();
  // Any existing file counts, even an empty one; a zero-byte file decodes to the defaults with an
  // empty version tag.
  if (fs.FileSize(path)) {
    auto opened = fs.OpenExisting(path);
    if (!opened.ok()) return opened.status();
    auto file = std::move(opened).value();
    if (new_set) {
      uint8_t tag[L::kVersionTagSize] = {};
      StoreFixedText(tag, sizeof tag, kSettingsVersion);
      if (Status s = file->WriteAt(L::kVersionTag, tag, sizeof tag); !s.ok()) return s;
    }
    // Bytes past kFullSize are ignored, and a shorter file decodes only as many bytes as the read
    // returned.
    std::array<uint8_t, L::kFullSize> bytes{};
    auto read = file->ReadAt(0, bytes.data(), bytes.size());
    if (!read.ok()) return read.status();
    values_ = DecodeHandheldSettings(std::span<const uint8_t>(bytes.data(), *read));
    file_ = std::move(file);
    return Status::Ok();
  }
  // From here on values_ holds the defaults, even if creating or writing the file fails.
  values_ = HandheldSettings{};
  auto created = fs.Create(path);
  if (!created.ok()) return created.status();
  const auto bytes = EncodeNewHandheldSettings(values_);
  if (Status s = (*created)->WriteAt(0, bytes.data(), bytes.size()); !s.ok()) return s;
  file_ = std::move(created).value();
  return Status::Ok();
}

// Changes only LanguageIndex, and the opened file closes when this returns. A failed read, or a
// file shorter than 49 bytes, leaves the index as it was, which is 0 on a fresh object.
void SettingsFile::ReadLanguageOnly(FileSystem& fs, const std::filesystem::path& path) {
  fs_ = &fs;
  path_ = path;
  file_.reset();
  if (!fs.FileSize(path)) return;
  auto opened = fs.OpenExisting(path);
  if (!opened.ok()) return;
  uint8_t byte = 0;
  auto read = (*opened)->ReadAt(L::kLanguageIndex, &byte, 1);
  if (read.ok() && *read == 1) values_.LanguageIndex = LanguageIndexFromByte(byte);
}

namespace {

// A changed setting is on the device before the screen goes on.
Status WriteThrough(RandomAccessFile& file, int offset, std::span<const uint8_t> bytes) {
  // Flush runs only after a successful write.
  if (Status s = file.WriteAt(static_cast<uint64_t>(offset), bytes.data(), bytes.size()); !s.ok()) return s;
  return file.Flush();
}

}  // namespace

Status SettingsFile::WriteField(int offset, std::span<const uint8_t> bytes) {
  if (file_) return WriteThrough(*file_, offset, bytes);
  // No data in network mode: an existing file keeps the change; without one
  // the value lives in memory until a settings file arrives.
  if (fs_ == nullptr || !fs_->FileSize(path_)) return Status::Ok();
  // The reopened file is closed again on return. Writing a field past the end of a short file
  // grows the file to reach that offset.
  auto opened = fs_->OpenExisting(path_);
  if (!opened.ok()) return opened.status();
  return WriteThrough(**opened, offset, bytes);
}

Status SettingsFile::WriteTransitionWindows(const std::array<int16_t, L::kTransitionWindowCount>& windows) {
  // Memory changes first in every writer, so after a failed write memory holds the new value while
  // the file may not.
  values_.TransitionWindows = windows;
  return WriteField(L::kTransitionWindows, EncodeInt16s(windows));
}

Status SettingsFile::WriteLanguageIndex(int language_index) {
  // The int is narrowed to a byte before the range check. For example, 256 becomes byte 0 and
  // index 0, and -1 becomes 255, which reads as -1 and falls back to 1.
  values_.LanguageIndex = LanguageIndexFromByte(static_cast<uint8_t>(language_index));
  const uint8_t byte = static_cast<uint8_t>(values_.LanguageIndex);
  return WriteField(L::kLanguageIndex, std::span<const uint8_t>(&byte, 1));
}

Status SettingsFile::WriteSetFarmOnSowEntry(uint8_t value) {
  values_.SetFarmOnSowEntry = value;
  return WriteField(L::kSetFarmOnSowEntry, std::span<const uint8_t>(&value, 1));
}

Status SettingsFile::WriteBoarTextDefaults(uint8_t value) {
  values_.BoarTextDefaults = value;
  return WriteField(L::kBoarTextDefaults, std::span<const uint8_t>(&value, 1));
}

Status SettingsFile::WriteWorkListRules(const std::array<int16_t, L::kWorkListRuleCountCount>& counts,
                                        const std::array<uint8_t, L::kWorkListRulesSize>& rules) {
  values_.WorkListRuleCounts = counts;
  values_.WorkListRules = rules;
  // If writing the counts fails, the rules are not written, although both are already in memory.
  if (Status s = WriteField(L::kWorkListRuleCounts, EncodeInt16s(counts)); !s.ok()) return s;
  return WriteField(L::kWorkListRules, rules);
}

Status SettingsFile::WriteReaderSettings(const ReaderSettings& reader) {
  const auto bytes = EncodeReader(reader);
  values_.reader = DecodeReader(bytes.data());  // ports as the file holds them
  return WriteField(L::kReaderSettings, bytes);
}

Status SettingsFile::WriteRestFeedLimits(const std::array<float, 2>& limits) {
  values_.RestFeedLimits = limits;
  return WriteField(L::kRestFeedLimits, EncodeLimits(limits));
}

void SettingsFile::ApplyReaderSettings(const ReaderSettings& reader, std::string_view address) {
  // Only memory changes. The round trip through the encoding cuts each port to 9 bytes and the
  // address to 19, as the file would hold them.
  values_.reader = DecodeReader(EncodeReader(reader).data());
  std::array<uint8_t, L::kBluetoothAddressSize> field{};
  StoreFixedText(field.data(), field.size(), address);
  values_.BluetoothAddress = LoadFixedText(field.data(), field.size());
}

Status SettingsFile::WriteBluetoothAddress(std::string_view address) {
  std::array<uint8_t, L::kBluetoothAddressSize> field{};
  // The whole NUL-padded field is written, which clears whatever a longer earlier address left
  // behind.
  StoreFixedText(field.data(), field.size(), address);
  values_.BluetoothAddress = LoadFixedText(field.data(), field.size());
  return WriteField(L::kBluetoothAddress, field);
}

Status SettingsFile::WriteDisplayFlags(uint8_t flags) {
  // Offset 3318 lies just past the end of a file that Open created, so this write grows such a
  // file by one byte.
  values_.DisplayFlags = flags;
  return WriteField(L::kDisplayFlags, std::span<const uint8_t>(&flags, 1));
}

}  // namespace veltrano::trugo
