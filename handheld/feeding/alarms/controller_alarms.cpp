/*
 * Turns the DM5020 alarm table into list rows and acknowledgements, and keeps a copy of the table
 * for one node. Open reads the change register and then all 20 entries of 132 bytes in 56-byte
 * pieces. Refresh rereads the table only when the change byte differs from the one kept. change_
 * is updated only after a table read succeeds, so a failed read is tried again on the next
 * Refresh. FormatControllerAlarm and BuildAcknowledgement each work on one kept entry, and
 * Acknowledge writes the rebuilt entry to the acknowledge register.
 */
#include "handheld/feeding/alarms/controller_alarms.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "handheld/datastore/text_helpers.h"

namespace veltrano::trugo {

namespace {

// The text field runs from byte 12 for 102 bytes (12..113) and starts with a length prefix.
constexpr size_t kTextOffset = 12;
constexpr size_t kTextSize = 102;
// Texts of 26 characters or more make the row tall. Only those above 29 get a line break, so texts
// of 26..29 characters are tall but stay on one line.
constexpr size_t kTallText = 26;
constexpr size_t kLineLength = 29;

std::string TwoNumbers(const char* format, int a, int b) {
  // Two %02d numbers from single bytes (0..255) need at most 8 characters, which fits in 16.
  char text[16];
  std::snprintf(text, sizeof text, format, a, b);
  return text;
}

}  // namespace

std::string WrapAlarmText(const std::string& text) {
  if (text.size() <= kLineLength) return text;
  return text.substr(0, kLineLength) + "\n" + text.substr(kLineLength);
}

ControllerAlarmRow FormatControllerAlarm(int index, const ControllerAlarmBytes& entry) {
  ControllerAlarmRow row;
  row.cells[0] = std::to_string(index + 1);
  // Bit 7 of byte 124 is the alarm flag. Without it, only the row number is filled and the other
  // three cells stay empty.
  row.alarm = (entry[124] & 0x80) != 0;
  if (!row.alarm) return row;
  // The date is day/month from bytes 8 and 9. The time is hour from byte 6 and minute from byte 5.
  row.cells[1] = TwoNumbers("%02d/%02d", entry[8], entry[9]);
  row.cells[2] = TwoNumbers("%02d:%02d", entry[6], entry[5]);
  // The length prefix is bounded by the text's 102 bytes.
  std::array<uint8_t, kTextSize> raw{};
  std::copy_n(entry.begin() + kTextOffset, kTextSize, raw.begin());
  std::array<char, kTextSize + 1> text{};
  CopyOemText(text, raw);
  const std::string plain(text.data());
  row.tall = plain.size() >= kTallText;
  row.cells[3] = row.tall ? WrapAlarmText(plain) : plain;
  return row;
}

std::array<uint8_t, kControllerAlarmSize> BuildAcknowledgement(const ControllerAlarmBytes& entry) {
  std::array<uint8_t, kControllerAlarmSize> a{};
  // Copies entry[from .. from+count) to a[to ..). Bytes of a that no copy touches stay zero.
  auto copy = [&](size_t from, size_t count, size_t to) { std::copy_n(entry.begin() + from, count, a.begin() + to); };
  copy(0, 4, 0);
  a[4] = 0x02;
  copy(4, 8, 8);
  copy(12, 102, 16);
  a[118] = entry[114];
  a[119] = entry[115];
  copy(116, 2, 120);
  // Byte 122 carries the entry's flag byte 124. Bytes 123..125 stay zero.
  a[122] = entry[124];
  copy(128, 4, 126);
  return a;
}

Status ControllerAlarmList::ReadTable() {
  // The table is read into a temporary buffer and copied into entries_ only after the whole read
  // succeeds. A failed read leaves the previous entries in place.
  std::vector<uint8_t> table(kControllerAlarmCount * kControllerAlarmSize);
  Status read = node_.ReadPieces(kControllerAlarmTable, 0, table, kControllerAlarmPiece);
  if (!read.ok()) return read;
  for (int i = 0; i < kControllerAlarmCount; ++i) {
    std::copy_n(table.begin() + i * kControllerAlarmSize, kControllerAlarmSize, entries_[static_cast<size_t>(i)].begin());
  }
  return Status::Ok();
}

Status ControllerAlarmList::Open() {
  const Result<uint8_t> change = node_.ReadByte(kControllerAlarmChange, 0);
  if (!change.ok()) return change.status();
  Status read = ReadTable();
  if (!read.ok()) return read;
  change_ = *change;
  return Status::Ok();
}

Status ControllerAlarmList::Refresh(bool* reread) {
  *reread = false;
  const Result<uint8_t> change = node_.ReadByte(kControllerAlarmChange, 0);
  if (!change.ok()) return change.status();
  if (*change == change_) return Status::Ok();
  Status read = ReadTable();
  if (!read.ok()) return read;
  change_ = *change;
  *reread = true;
  return Status::Ok();
}

Status ControllerAlarmList::Acknowledge(int row) const {
  // Out-of-range rows return Ok and write nothing.
  if (row < 0 || row >= kControllerAlarmCount) return Status::Ok();
  const auto bytes = BuildAcknowledgement(entries_[static_cast<size_t>(row)]);
  return node_.WriteBlock(kControllerAlarmAcknowledge, 0, bytes);
}

Status ControllerAlarmList::Reset() const { return node_.WriteByte(kControllerAlarmReset, 0, 1); }

}  // namespace veltrano::trugo
