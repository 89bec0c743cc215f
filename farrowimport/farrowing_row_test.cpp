/*
 * Checks ConvertRow against one hand-built row and variations of it: every record of that row in
 * order, a row without lists, where the medicine lists stop, the code-page conversion of texts,
 * and the refusal of malformed or over-long values. Records are compared with the output of the
 * Encode functions, or read back at fixed byte offsets through the little- and big-endian loaders.
 * ExampleRow runs from 23:50 to 01:20 so that list entries fall on both days.
 */
#include "farrowimport/farrowing_row.h"

#include <gtest/gtest.h>

#include <bit>
#include <functional>

#include "platform/base/byte_order.h"

namespace veltrano::brovik {
namespace {

// The example farrowing: started 5 March 2007 23:50, ended 01:20 the next day.
FarrowingRow ExampleRow() {
  FarrowingRow row;
  row.id = 1;
  // The blanks around the sow test trimming; the record holds "123".
  row.Set(kSow, " 123 ");
  row.Set(kTime, "05.03.07 23:50:00");
  row.Set(kStopTime, "01:20:00");
  row.Set(kAlive, "12");
  row.Set(kDead, "2");
  row.Set(kWeak, "1");
  row.Set(kAliveMore, "3\n4\n5\n");
  row.Set(kAliveTimeMore, "23:51:00\n00:00:00\n23:59:00\n");  // 00:00:00 ends the list
  row.Set(kDeadMore, "1\n1\n1");
  row.Set(kDeadTimeMore, "23:55:00\n00:05:00");                 // three values, two times
  // CRLF lines, a "yes" value read as 1 and an "x" read as 0; the third time, 00:20:30, shows that
  // seconds are accepted.
  row.Set(kBHelpMore, "yes\r\n2\r\nx\r\n");
  row.Set(kBHelpTimeMore, "23:56:00\r\n00:10:00\r\n00:20:30\r\n");
  // Event values take the leading integer, so 38.5 is recorded as 38.
  row.Set(kTempMore, "38.5\n");
  row.Set(kTempTimeMore, "23:57:00\n");
  row.Set(kMedMore, "417\n");
  row.Set(kMedTimeMore, "00:30:00\n");
  row.Set(kDosisMore, "2.5\n");
  row.Set(kOperatorMore, "Jens\n");
  return row;
}

struct Event {
  int16_t kind;
  uint16_t day;
  int16_t minute;
  int16_t value;
};

Event EventOf(const RecordBytes& r) {
  // The fields of an event record: kind at byte 0, the day big-endian at 8, the minute at 10 and
  // the value at 12.
  return {LoadLe16(&r[0]), LoadBeU16(&r[8]), LoadLe16(&r[10]), LoadLe16(&r[12])};
}

TEST(FarrowingRowTest, ExampleRowGivesEveryRecordInOrder) {
  const auto records = ConvertRow(ExampleRow());
  ASSERT_TRUE(records.ok()) << records.status().message();
  // Two terminal.reg records (the farrowing and one medicine), eight list events and the length
  // record.
  ASSERT_EQ(records->size(), 2u + 8u + 1u);

  const PendingRecord& farrowing = (*records)[0];
  EXPECT_EQ(farrowing.file, RegFile::kTerminal);
  // 9927 is the stop's day, one after the start's 9926.
  EXPECT_EQ(farrowing.bytes, EncodeFarrowingRecord(9927, "123", 12, 2, 1));

  const PendingRecord& medicine = (*records)[1];
  EXPECT_EQ(medicine.file, RegFile::kTerminal);
  EXPECT_EQ(medicine.bytes, EncodeMedicineRecord(9927, "123", 417, 25.0, "Jens"))
      << "a dose of 2.5 keeps its fraction: 25 tenths";

  // Events follow the order of kEventLists; DeadMore gives two because its time list is the
  // shorter one, and WeakMore and MumiMore are empty.
  const Event expected[] = {
      {kKindAlive, 9926, 23 * 60 + 51, 3},     // the second line, 00:00:00, ends the list
      {kKindDead, 9926, 23 * 60 + 55, 1},     {kKindDead, 9927, 5, 1},
      {kKindBirthHelp, 9926, 23 * 60 + 56, 1}, {kKindBirthHelp, 9927, 10, 2}, {kKindBirthHelp, 9927, 20, 0},
      {kKindTemperature, 9926, 23 * 60 + 57, 38},  // never counted as live-born piglets
      {kKindMedicine, 9927, 30, 417},
  };
  for (size_t i = 0; i < std::size(expected); ++i) {
    const PendingRecord& record = (*records)[2 + i];
    EXPECT_EQ(record.file, RegFile::kOttla) << i;
    EXPECT_EQ(record.bytes, EncodeEventRecord(expected[i].kind, "123", expected[i].day, expected[i].minute,
                                              expected[i].value))
        << "event " << i;
  }
  const Event length = EventOf(records->back().bytes);
  EXPECT_EQ(records->back().file, RegFile::kOttla);
  EXPECT_EQ(length.kind, kKindFarrowingLength);
  EXPECT_EQ(length.day, 9927);
  // Minute 80 is 01:20, and the value 90 is the number of minutes from 23:50 to 01:20.
  EXPECT_EQ(length.minute, 80);
  EXPECT_EQ(length.value, 90);
}

TEST(FarrowingRowTest, RowWithoutListsGivesTheFarrowingAndItsLength) {
  FarrowingRow row;
  row.Set(kSow, "7");
  row.Set(kTime, "01.06.10 10:00:00");
  row.Set(kStopTime, "10:00:00");
  row.Set(kAlive, "0");
  // Explicit signs are accepted in the counts: "-1" stays negative and "+2" gives 2.
  row.Set(kDead, "-1");
  row.Set(kWeak, "+2");
  const auto records = ConvertRow(row);
  ASSERT_TRUE(records.ok()) << records.status().message();
  ASSERT_EQ(records->size(), 2u);
  EXPECT_EQ((*records)[0].bytes, EncodeFarrowingRecord(11110, "7", 0, -1, 2));
  // The stop clock equals the start clock, so the stop stays on the start's day and the length is
  // 0.
  EXPECT_EQ(EventOf((*records)[1].bytes).value, 0) << "stop at the start's clock time";
}

TEST(FarrowingRowTest, MedicinesStopAtTheShortestListOrAtMidnight) {
  FarrowingRow row = ExampleRow();
  row.Set(kMedMore, "1\n2\n3\n4\n");
  row.Set(kMedTimeMore, "01:00:00\n02:00:00\n00:00:00\n04:00:00\n");
  // The times end at the third entry and only two operators are given, so two records result: a
  // dose of 3 gives 30 and "1,25 ml" gives 12.5.
  row.Set(kDosisMore, "3\n1,25 ml\n1\n1\n");
  row.Set(kOperatorMore, "A\nB\n");
  const auto records = ConvertRow(row);
  ASSERT_TRUE(records.ok()) << records.status().message();
  std::vector<double> doses;
  for (const PendingRecord& record : *records) {
    // Medicine records are told apart from the others by their size alone.
    if (record.bytes.size() == kMedicineRecordSize) {
      // The dose is a little-endian double at byte 14, loaded as two 32-bit halves and
      // reassembled.
      const uint64_t bits = LoadLeU32(&record.bytes[14]) | (uint64_t{LoadLeU32(&record.bytes[18])} << 32);
      doses.push_back(std::bit_cast<double>(bits));
    }
  }
  EXPECT_EQ(doses, (std::vector<double>{30.0, 12.5}));
}

TEST(FarrowingRowTest, TextsGoIntoTheOemCodePage) {
  FarrowingRow row = ExampleRow();
  row.Set(kSow, "Æ12");
  row.Set(kOperatorMore, "Søren\n");
  const auto records = ConvertRow(row);
  ASSERT_TRUE(records.ok()) << records.status().message();
  // The sow is right-aligned in six bytes from byte 4 with space padding; the non-ASCII letter
  // becomes a single byte.
  EXPECT_EQ(std::string((*records)[0].bytes.begin() + 4, (*records)[0].bytes.begin() + 10), "   \x92" "12");
  // The operator is right-aligned in ten bytes from byte 24.
  EXPECT_EQ(std::string((*records)[1].bytes.begin() + 24, (*records)[1].bytes.begin() + 34), "     S\x9Bren");
}

TEST(FarrowingRowTest, MalformedAndOverLongRowsAreRefusedWhole) {
  struct Case {
    const char* name;
    std::function<void(FarrowingRow&)> change;
    const char* column;
  };
  // 199 characters plus the line feed make 200, one more than a list may hold.
  const std::string long_list = std::string(199, '1');
  const Case cases[] = {
      {"empty Time", [](FarrowingRow& r) { r.Set(kTime, ""); }, "Time"},
      {"NULL Time", [](FarrowingRow& r) { r.SetNull(kTime); }, "Time"},
      {"impossible date", [](FarrowingRow& r) { r.Set(kTime, "31.02.07 10:00:00"); }, "Time"},
      {"bad StopTime", [](FarrowingRow& r) { r.Set(kStopTime, "25:00:00"); }, "StopTime"},
      {"NULL Alive", [](FarrowingRow& r) { r.SetNull(kAlive); }, "Alive"},
      {"text in Dead", [](FarrowingRow& r) { r.Set(kDead, "two"); }, "Dead"},
      {"Weak too large", [](FarrowingRow& r) { r.Set(kWeak, "40000"); }, "Weak"},
      {"sow over 6", [](FarrowingRow& r) { r.Set(kSow, "1234567"); }, "Sow"},
      {"operator over 10", [](FarrowingRow& r) { r.Set(kOperatorMore, "ABCDEFGHIJK\n"); }, "OperatorMore"},
      {"list over 199", [&](FarrowingRow& r) { r.Set(kAliveMore, long_list + "\n"); }, "AliveMore"},
      {"line over 79", [](FarrowingRow& r) { r.Set(kDeadMore, "1\n" + std::string(80, '2') + "\n"); },
       "DeadMore"},
      {"bad time line", [](FarrowingRow& r) { r.Set(kWeakMore, "1\n"); r.Set(kWeakTimeMore, "soon\n"); },
       "WeakTimeMore"},
      {"value too large", [](FarrowingRow& r) { r.Set(kDeadMore, "99999\n"); }, "DeadMore"},
      {"medicine too large", [](FarrowingRow& r) { r.Set(kMedMore, "9999999999\n"); }, "MedMore"},
      {"medicine time bad", [](FarrowingRow& r) { r.Set(kMedTimeMore, "1:00\n"); }, "MedTimeMore"},
  };
  for (const Case& c : cases) {
    FarrowingRow row = ExampleRow();
    c.change(row);
    const auto records = ConvertRow(row);
    ASSERT_FALSE(records.ok()) << c.name;
    // rfind at position 0 checks that the message starts with the column name and ": ".
    EXPECT_EQ(records.status().message().rfind(std::string(c.column) + ": ", 0), 0u)
        << c.name << ": " << records.status().message();
  }
  // Exactly 6 sow characters and 10 operator characters pass, so both limits include their
  // maximum.
  FarrowingRow exactly_full = ExampleRow();
  exactly_full.Set(kSow, "123456");
  exactly_full.Set(kOperatorMore, "ABCDEFGHIJ\n");
  EXPECT_TRUE(ConvertRow(exactly_full).ok()) << "texts that fill their room exactly are kept";
}

}  // namespace
}  // namespace veltrano::brovik
