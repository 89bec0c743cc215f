/*
 * Sends the changed station records of a data file to a transponder-station controller. In each
 * record's first 16-bit word, it clears the bit of every value that got through. Run shows
 * progress and the final message around Exchange. Exchange reads the node's type once to choose
 * the register map, then walks the file record by record and stores each record back after
 * SendRecord. SendRecord sends the flagged values in a fixed order and clears each bit in the
 * record buffer as it goes. SendOnStation, SendOutMark and RewriteDailyTable change the slot's
 * daily table in the node through the same map.
 */
#include "handheld/feeding/exchange/transponder_exchange.h"

#include <bit>
#include <vector>

#include "handheld/datastore/day_number.h"
#include "handheld/resources/texts/text_table.h"
#include "platform/base/byte_order.h"
#include "platform/base/clock.h"

namespace veltrano::trugo {

namespace {

// Station record fields.
constexpr int kOnStation = 2;  // "Sy."
constexpr int kStation = 3;    // "St."
constexpr int kPlan = 4;       // "Fp"
constexpr int kDeviation = 5;  // "Afv"
constexpr int kOut = 7;        // "U"
constexpr int kCurveDay = 8;   // "Cyk."
// The slot is 1-based in the record; a value of 0 or less means the record has no station slot and
// is not sent.
constexpr int kSlot = 10;
// Bytes 12..15 hold a little-endian float, read only when the record has no plan.
constexpr int kRation = 12;    // "FEs"
// Every read must return exactly this many bytes; a shorter record is skipped.
constexpr int kRecordSize = 24;

}  // namespace

// Day and month come from the clock's local time, and the weekday from today's day number. The
// weekday takes the 1 = Monday ... 7 = Sunday form that SendOutMark subtracts from.
ExchangeDate TodayForExchange() {
  const LocalTime now = CurrentClock().Now();
  return {now.day, now.month, WeekdayOfDayNumber(TodayDayNumber())};
}

bool TransponderExchange::Run(DataFileId file, int records, const ExchangeDate& today) {
  progress_.ShowProgress(records);
  bool warn = false;
  const Status status = Exchange(file, records, today, warn);
  // A failed exchange shows the connection text from the text table. A success with skipped or
  // partly sent records shows the warning instead, so at most one message appears.
  if (!status.ok()) {
    progress_.ShowMessage(TableTextUtf8(3, 41));
  } else if (warn) {
    progress_.ShowMessage(kExchangeWarning);
  }
  // Progress is hidden on both paths, after any message.
  progress_.HideProgress();
  return status.ok();
}

Status TransponderExchange::Exchange(DataFileId file, int records, const ExchangeDate& today, bool& warn) {
  // Register 1, offset 0, holds the node's type; a failed read ends the exchange before any record
  // is touched.
  Result<int16_t> type = node_.ReadInt16(1, 0);
  if (!type.ok()) return type.status();
  map_.type_4000 = *type == 4000;
  // A file that is not open counts as nothing to send, not as a failure.
  if (!files_.IsOpen(file)) return Status::Ok();
  std::vector<uint8_t> record(kRecordSize);
  for (int index = 0; index < records; ++index) {
    if (index % kProgressStep == 0) progress_.MoveProgress(index);
    Result<size_t> read = files_.ReadRecord(file, index, record);
    if (!read.ok()) return read.status();
    // Short reads and records with no change bits are passed over without a warning.
    if (*read != record.size() || LoadLeU16(record.data()) == 0) continue;
    // With slot 0, d would be -1 in SendRecord, so such records are left as they are and only make
    // Run warn.
    if (LoadLe16(record.data() + kSlot) < 1) {
      warn = true;
      continue;
    }
    // A record that fails part-way keeps all its bits, so the next exchange
    // sends it whole.
    Status sent = SendRecord(record, today);
    if (!sent.ok()) return sent;
    Status written = files_.WriteRecord(file, index, record);
    if (!written.ok()) return written;
    // Any bit SendRecord does not clear stays in the file for a later exchange and makes Run warn.
    // Examples are 0x20 without a plan and 0x40 with one.
    if (LoadLeU16(record.data()) != 0) warn = true;
  }
  return Status::Ok();
}

Status TransponderExchange::SendRecord(std::vector<uint8_t>& record, const ExchangeDate& today) {
  // d is the 0-based slot. Slot 3 gives d = 2, and in the 4000 map the station byte then goes to
  // register 93 at offset 2 × 18 + 17 = 53.
  const int d = LoadLe16(record.data() + kSlot) - 1;
  uint16_t bits = LoadLeU16(record.data());
  // Clears one bit in the local copy and in the record buffer together, so the buffer always shows
  // exactly the bits still to send.
  auto done = [&](uint16_t bit) {
    bits = static_cast<uint16_t>(bits & ~bit);
    StoreLeU16(record.data(), bits);
  };
  const bool m4000 = map_.type_4000;
  if (bits & 0x02) {
    Status s = SendOnStation(d, static_cast<int8_t>(record[kOnStation]), today);
    if (!s.ok()) return s;
    done(0x02);
  }
  if (bits & 0x04) {
    Status s = m4000 ? node_.WriteByte(93, static_cast<uint16_t>(d * 18 + 17), record[kStation])
                     : node_.WriteByte(363, static_cast<uint16_t>(d), record[kStation]);
    if (!s.ok()) return s;
    done(0x04);
  }
  if (bits & 0x08) {
    const int16_t day = LoadLe16(record.data() + kCurveDay);
    Status s = m4000 ? node_.WriteInt16(94, static_cast<uint16_t>(d * 14), day)
                     : node_.WriteInt16(364, static_cast<uint16_t>(d * 2), day);
    if (!s.ok()) return s;
    done(0x08);
  }
  if (bits & 0x10) {
    Status s = m4000 ? node_.WriteByte(94, static_cast<uint16_t>(d * 14 + 4), record[kPlan])
                     : node_.WriteByte(366, static_cast<uint16_t>(d), record[kPlan]);
    if (!s.ok()) return s;
    done(0x10);
  }
  // Deviation and ration exclude each other: with a plan only the deviation is sent, without one
  // only the ration, and the other bit stays set.
  const bool has_plan = record[kPlan] != 0;
  if ((bits & 0x20) && has_plan) {
    // Sign-extended from the record's signed byte, so -5 goes out as the 16-bit value -5.
    const int16_t deviation = static_cast<int8_t>(record[kDeviation]);
    Status s = m4000 ? node_.WriteInt16(94, static_cast<uint16_t>(d * 14 + 2), deviation)
                     : node_.WriteInt16(365, static_cast<uint16_t>(d * 2), deviation);
    if (!s.ok()) return s;
    done(0x20);
  } else if ((bits & 0x40) && !has_plan) {
    // Reinterprets the four stored bytes as a float; there is no integer conversion.
    const float ration = std::bit_cast<float>(LoadLeU32(record.data() + kRation));
    Status s = m4000 ? node_.WriteFloat(94, static_cast<uint16_t>(d * 14 + 6), ration)
                     : node_.WriteFloat(368, static_cast<uint16_t>(d * 8), ration);
    if (!s.ok()) return s;
    done(0x40);
  }
  if (bits & 0x200) {
    Status s = SendOutMark(d, record[kOut], today);
    if (!s.ok()) return s;
    done(0x200);
  }
  // For 0x4000 the daily table's zero entries become 1 and all others stay.
  if (bits & 0x4000) {
    Status s = RewriteDailyTable(d, false);
    if (!s.ok()) return s;
    done(0x4000);
  }
  return Status::Ok();
}

Status TransponderExchange::SendOnStation(int d, int8_t on, const ExchangeDate& today) {
  if (map_.type_4000) {
    Status s = node_.WriteByte(93, static_cast<uint16_t>(d * 18 + 16), static_cast<uint8_t>(on));
    if (!s.ok()) return s;
  } else {
    // In the other map there is one bit per slot in register 362, eight slots to a byte; d = 9 is
    // byte 1, bit 0x02. Clearing passes the inverted mask to the AND, so 0xFD clears only that
    // bit.
    const uint8_t bit = static_cast<uint8_t>(1u << (d % 8));
    const uint8_t mask[1] = {on != 0 ? bit : static_cast<uint8_t>(~bit)};
    Status s = on != 0 ? node_.link().SetNodeRegisterBits(node_.node(), 362, static_cast<uint16_t>(d / 8), mask)
                       : node_.link().ClearNodeRegisterBits(node_.node(), 362, static_cast<uint16_t>(d / 8), mask);
    if (!s.ok()) return s;
  }
  // Taking a sow off station feeding changes only this flag.
  if (on == 0) return Status::Ok();
  // Put on station feeding: no "U", today's date, and a daily table
  // without empty or unusable entries.
  Status s = node_.WriteByte(map_.out_register(), map_.out_offset(d), 0);
  if (!s.ok()) return s;
  const auto day = static_cast<uint8_t>(today.day);
  const auto month = static_cast<uint8_t>(today.month);
  if (map_.type_4000) {
    s = node_.WriteByte(100, static_cast<uint16_t>(d * 16), day);
    if (s.ok()) s = node_.WriteByte(100, static_cast<uint16_t>(d * 16 + 1), month);
  } else {
    s = node_.WriteByte(383, static_cast<uint16_t>(d), day);
    if (s.ok()) s = node_.WriteByte(384, static_cast<uint16_t>(d * 8), month);
  }
  if (!s.ok()) return s;
  // With to_100, every 0 and every entry above 200 becomes 100.
  return RewriteDailyTable(d, true);
}

// Reads the slot's whole daily table, changes it in memory and writes it back in one call, so
// other slots' bytes are not touched.
Status TransponderExchange::RewriteDailyTable(int d, bool to_100) {
  std::vector<uint8_t> table(static_cast<size_t>(map_.table_length()));
  Status s = node_.Read(map_.table_register(), map_.table_offset(d), table);
  if (!s.ok()) return s;
  for (uint8_t& b : table) {
    // Example with to_100: {0, 50, 201, 200} becomes {100, 50, 100, 200}.
    if (to_100 && (b == 0 || b > 200)) b = 100;
    if (!to_100 && b == 0) b = 1;
  }
  return node_.WriteBytes(map_.table_register(), map_.table_offset(d), table);
}

Status TransponderExchange::SendOutMark(int d, uint8_t out, const ExchangeDate& today) {
  const int entries = map_.table_length();  // 9 (4000) or 8 entries
  Result<uint8_t> old = node_.ReadByte(map_.out_register(), map_.out_offset(d));
  if (!old.ok()) return old.status();
  // When the previous "U" names a daily-table entry, that entry goes back to 100. An old 0 or a
  // value past the table leaves the table alone.
  if (*old > 0 && *old <= entries) {
    Status s = node_.WriteByte(map_.table_register(), static_cast<uint16_t>(map_.table_offset(d) + *old - 1), 100);
    if (!s.ok()) return s;
  }
  Status s = node_.WriteByte(map_.out_register(), map_.out_offset(d), out);
  if (!s.ok()) return s;
  // Only an entry of the daily table takes the weekday value; a "U" beyond
  // the table would land in the next station's places.
  if (out == 0 || out > entries) return Status::Ok();
  // Weekday table entries lie 6 bytes apart, with the weekday in the third byte; entry 5 is at
  // offset 26.
  Result<uint8_t> weekday = node_.ReadByte(map_.weekday_register(), static_cast<uint16_t>((out - 1) * 6 + 2));
  if (!weekday.ok()) return weekday.status();
  int value = 0;
  if (*weekday != 0) {
    // The value is today's weekday minus the entry's, moved into -6..0 for weekdays 1..7.
    // Wednesday (3) against Friday (5) gives -2; against Monday (1) it gives 2 - 7 = -5. A weekday
    // byte of 0 gives 0.
    value = today.weekday - *weekday;
    if (value > 0) value -= 7;
  }
  // Stored as a two's-complement byte, so -2 becomes 0xFE.
  return node_.WriteByte(map_.table_register(), static_cast<uint16_t>(map_.table_offset(d) + out - 1),
                         static_cast<uint8_t>(static_cast<int8_t>(value)));
}

}  // namespace veltrano::trugo
