/*
 * Decodes a transponder-station controller's 10-byte alarm entries and keeps a copy of its alarm
 * list. Open reads the controller type to choose the register layout, reads and clamps the alarm
 * count, loads 20 status texts into the shared cache, then fills entries_ five entries per read.
 * Open must come first: it sizes entries_ to layout_.max_alarms, and Refresh and ReadEntries index
 * into it. Refresh rereads the count while it is below that limit and rereads up to ten entries
 * from the first row in view. Each entry index whose bytes differ from the kept copy goes into
 * changed_. An entry holds a negated time stamp in bytes 0..3, the code in byte 4, an extra number
 * in byte 5 and a value in bytes 6..9.
 */
#include "handheld/feeding/alarms/station_alarms.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "handheld/datastore/big_endian.h"

namespace veltrano::trugo {

namespace {

// After negation, values above this mark are current alarms. The excess is the time stamp.
constexpr int64_t kCurrentMark = 1032192000;
constexpr int kEntriesPerRead = 5;
// Refresh reads at most this many entries. The block buffer in ReadEntries is sized from it.
constexpr int kEntriesInView = 10;
constexpr int kAlarmStatusTexts = 20;

std::string Format(const char* format, int a) {
  char text[32];
  std::snprintf(text, sizeof text, format, a);
  return text;
}

std::string Format(const char* format, int a, int b) {
  char text[32];
  std::snprintf(text, sizeof text, format, a, b);
  return text;
}

// The value's label of codes 10..35; null for the codes that show none.
const char* const kDiff = "Diff";
// Codes 10..35 that are not listed fall to the default. For example, code 12 gets Fault(3) as its
// label.
std::optional<std::string> ValueLabel(int code, const StationTextCache& texts) {
  switch (code) {
    case 15: return texts.Fault(4);
    case 20: return texts.Fault(5);
    case 23: return texts.Fault(1);
    case 24: return std::string(kDiff);
    case 34: return texts.Fault(10);
    case 35: return texts.Fault(9);
    case 17: case 18: case 19: case 21: case 22:
    case 28: case 29: case 30: case 31: case 32: case 33:
      return std::nullopt;
    default: return texts.Fault(3);
  }
}

}  // namespace

// v counts sixteenths of a minute, then splits into minutes %60, hours %24, days %32, months %14
// and a year count. For example, -(1032192000 + 1024) is current, leaves 1024, which is 64
// minutes: minute 4, hour 1, year 95.
AlarmTime DecodeAlarmTime(int32_t stored) {
  AlarmTime t;
  // Negated in 64 bits: INT32_MIN has no 32-bit negative.
  int64_t v = -int64_t{stored};
  if (v > kCurrentMark) {
    t.current = true;
    v -= kCurrentMark;
  }
  // A positive stored value has no time of its own: shown as zeros.
  int64_t m = std::max<int64_t>(v, 0) / 16;
  t.minute = static_cast<int>(m % 60);
  m /= 60;
  t.hour = static_cast<int>(m % 24);
  m /= 24;
  t.day = static_cast<int>(m % 32);
  m /= 32;
  t.month = static_cast<int>(m % 14);
  const int64_t y = m / 14;
  // Year counts 0..4 give 95..99. From 5 on, the count is taken past 2000: 5 gives 0 and 31 gives
  // 26.
  t.year = static_cast<int>(y > 4 ? (y - 5) % 100 : y + 95);
  return t;
}

std::string StationAlarmText(int code, int32_t value, const StationTextCache& texts) {
  std::string text = Format("%d ", code);
  // The value appears only for codes 10..35 that have a label. Code 17 shows just "17 " and its
  // fault text.
  if (code >= 10 && code <= 35) {
    if (const std::optional<std::string> label = ValueLabel(code, texts)) {
      text += *label + " " + std::to_string(value);
    }
  }
  // The cache holds fault texts up to code 39; "???" beyond.
  text += texts.Fault(10 + code);
  return text;
}

StationAlarmRow FormatStationAlarm(int index, const StationAlarmBytes& entry, const StationTextCache& texts) {
  StationAlarmRow row;
  const AlarmTime time = DecodeAlarmTime(GetBigEndian32(&entry[0]));
  row.current = time.current;
  row.cells[0] = std::to_string(index + 1);
  char date[16];
  std::snprintf(date, sizeof date, "%02d%02d%02d", time.day, time.month, time.year);
  row.cells[1] = date;
  row.cells[2] = Format("%02d:%02d", time.hour, time.minute);
  // An extra number of zero shows as an empty cell.
  row.cells[3] = entry[5] != 0 ? std::to_string(entry[5]) : std::string();
  row.cells[4] = StationAlarmText(entry[4], GetBigEndian32(&entry[6]), texts);
  return row;
}

// With max_alarms 99, a stored 30000 gives 99 and -5 gives 0.
Result<int> StationAlarmList::ReadCount() const {
  const Result<int16_t> n = node_.ReadInt16(layout_.alarm_count_register, 0);
  if (!n.ok()) return n.status();
  // The list follows at most max_alarms entries; a count outside is bounded.
  return std::clamp<int>(*n, 0, layout_.max_alarms);
}

Status StationAlarmList::ReadEntries(int first, int count) {
  std::array<uint8_t, kEntriesInView * kStationAlarmSize> bytes{};
  for (int i = first; i < first + count; i += kEntriesPerRead) {
    // Each block is cut to five entries, to the entries left in the request, and to the entries
    // left before max_alarms. This keeps i + k inside entries_. For example, first 95 with count 5
    // reads 4 entries when max_alarms is 99.
    const int n = std::min({kEntriesPerRead, first + count - i, layout_.max_alarms - i});
    if (n <= 0) break;
    const std::span<uint8_t> block(bytes.data(), static_cast<size_t>(n) * kStationAlarmSize);
    // The byte offset into the entries register is the entry index times 10. Entry 95 starts at
    // 950.
    Status read = node_.Read(layout_.alarm_entries_register, int64_t{i} * kStationAlarmSize, block);
    if (!read.ok()) return read;
    for (int k = 0; k < n; ++k) {
      StationAlarmBytes entry{};
      std::copy_n(block.begin() + k * kStationAlarmSize, kStationAlarmSize, entry.begin());
      StationAlarmBytes& kept = entries_[static_cast<size_t>(i + k)];
      // Only entries whose bytes differ from the kept copy are stored and listed. Unchanged rows
      // are not reported again.
      if (entry != kept) {
        kept = entry;
        changed_.push_back(i + k);
      }
    }
  }
  return Status::Ok();
}

Status StationAlarmList::Open() {
  // The layout comes from the type and supplies the count register, so the type read must come
  // before ReadCount.
  const Result<int16_t> type = ReadControllerType(node_);
  if (!type.ok()) return type.status();
  layout_ = StationLayoutFor(*type);
  const Result<int> n = ReadCount();
  if (!n.ok()) return n.status();
  count_ = *n;
  Status texts = cache_.Load(node_, layout_, kAlarmStatusTexts);
  if (!texts.ok()) return texts;
  entries_.assign(static_cast<size_t>(layout_.max_alarms), StationAlarmBytes{});
  changed_.clear();
  // When opening the reads go five at a time up to the count, the last block
  // cut at the most the list follows.
  for (int i = 0; i < count_; i += kEntriesPerRead) {
    Status read = ReadEntries(i, std::min(kEntriesPerRead, count_ - i));
    if (!read.ok()) return read;
  }
  return Status::Ok();
}

Result<std::vector<int>> StationAlarmList::Refresh(int first, bool* count_changed) {
  *count_changed = false;
  changed_.clear();
  // Once count_ has reached max_alarms, the count is not read again. A list opened at 99 never
  // reports a count change.
  if (count_ < layout_.max_alarms) {
    const Result<int> n = ReadCount();
    if (!n.ok()) return n.status();
    if (*n != count_) {
      count_ = *n;
      *count_changed = true;
    }
  }
  // first is clamped into 0..count_. For example, with count 4 and first 0, entries 0..3 are read.
  // With first at count_, nothing is read and no change is returned.
  first = std::clamp(first, 0, count_);
  const int k = std::min(count_ - first, kEntriesInView);
  if (k > 0) {
    Status read = ReadEntries(first, k);
    if (!read.ok()) return read;
  }
  return changed_;
}

Status StationAlarmList::Acknowledge(int row) const {
  // The row is written negated as a 16-bit value. Row 2 goes out as 0xFF 0xFE.
  return node_.WriteInt16(layout_.reset_register, 0, static_cast<int16_t>(-row));
}

}  // namespace veltrano::trugo
