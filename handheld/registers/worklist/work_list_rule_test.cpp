/*
 * Checks the fixed byte layout of work-list rules in a settings file. The helpers place counts and
 * 32-byte rules at their offsets in a blank settings image. The image is decoded through
 * DecodeHandheldSettings and WorkListRuleSet::FromSettings, each field is read back, and the
 * re-encoded rules are compared with the file bytes. Further cases clamp damaged counts, cap
 * AddRule at twenty rules and write single rule fields into their bytes.
 */
#include "handheld/registers/worklist/work_list_rule.h"

#include <gtest/gtest.h>

#include "handheld/datastore/data_set_test_support.h"
#include "handheld/datastore/test_bytes.h"

namespace veltrano::trugo {
namespace {

using testing::Bytes;
using testing::SettingsBytes;

// A rule written by hand at its place in a settings file.
void PutRule(Bytes& file, int list, int index, std::string_view name, int8_t litter, int8_t action, uint8_t modes,
             uint16_t from, uint16_t to, uint8_t weekdays, uint8_t at_weekday, int16_t next_day) {
  // Rules start at byte 62 and each list takes 20 slots of 32 bytes (640), so list 2, index 2
  // lands at 62 + 1280 + 64 = 1406. Within a slot the name fills bytes 0..20, and the 16-bit
  // fields are stored low byte first.
  const size_t at = 62 + 640 * static_cast<size_t>(list) + 32 * static_cast<size_t>(index);
  std::copy(name.begin(), name.end(), file.begin() + static_cast<std::ptrdiff_t>(at));
  file[at + 21] = static_cast<uint8_t>(litter);
  file[at + 22] = static_cast<uint8_t>(action);
  file[at + 23] = modes;
  file[at + 24] = static_cast<uint8_t>(from & 0xFF);
  file[at + 25] = static_cast<uint8_t>(from >> 8);
  file[at + 26] = static_cast<uint8_t>(to & 0xFF);
  file[at + 27] = static_cast<uint8_t>(to >> 8);
  file[at + 28] = weekdays;
  file[at + 29] = at_weekday;
  file[at + 30] = static_cast<uint8_t>(next_day & 0xFF);
  file[at + 31] = static_cast<uint8_t>((next_day >> 8) & 0xFF);
}

void PutCount(Bytes& file, int list, int16_t count) {
  // Each list's count is a little-endian int16 at 52 + 2 * list, so the counts of lists 0..4 fill
  // bytes 52..61, just ahead of the rules.
  file[52 + 2 * static_cast<size_t>(list)] = static_cast<uint8_t>(count & 0xFF);
  file[53 + 2 * static_cast<size_t>(list)] = static_cast<uint8_t>((count >> 8) & 0xFF);
}

TEST(WorkListRuleTest, RulesAreReadFieldByFieldFromTheirPlaceInTheSettingsFile) {
  Bytes file = SettingsBytes();
  PutCount(file, 2, 3);
  PutCount(file, 4, 20);
  // The modes byte 0x12 is expected back as daily repeat together with the multi-reader mode.
  PutRule(file, 2, 2, "Scan", 3, 4, 0x12, 21, 28, 0x09, 3, 15000);
  PutRule(file, 4, 19, "Vaccine 20 characters", 1, 8, 0x01, 300, 65535, 0x7F, 0, 0);
  const WorkListRuleSet rules = WorkListRuleSet::FromSettings(DecodeHandheldSettings(file));

  EXPECT_EQ(rules.count(2), 3);
  EXPECT_EQ(rules.count(4), 20);
  // A list whose count was never written reads as empty.
  EXPECT_EQ(rules.count(1), 0);
  const WorkListRule& scan = rules.rule(2, 2);
  EXPECT_EQ(scan.WorkName(), "Scan");
  EXPECT_EQ(scan.LitterFilter(), kLitterOdd);
  EXPECT_EQ(scan.WorkAction(), kActionFarrowing);
  EXPECT_EQ(scan.RepeatMode(), kRepeatDaily);
  EXPECT_EQ(scan.ReaderMode(), kReaderModeMultiReader);
  EXPECT_EQ(scan.DaysFrom(), 21);
  EXPECT_EQ(scan.DaysTo(), 28);
  EXPECT_EQ(scan.Weekdays(), 0x09);
  EXPECT_EQ(scan.AtWeekday(), 3);
  EXPECT_EQ(scan.NextDay(), 15000);
  // A 21-byte name without a terminator is read as its 20 characters.
  EXPECT_EQ(rules.rule(4, 19).WorkName(), "Vaccine 20 character");
  EXPECT_EQ(rules.rule(4, 19).DaysTo(), 65535);

  EXPECT_EQ(WorkListRuleOffset(2, 2), 62 + 1280 + 64);
  // List 4, slot 19 is the last slot: 62 + 640 * 4 + 32 * 19 = 3230, and 32 more bytes end it at
  // 3262.
  EXPECT_EQ(WorkListRuleOffset(4, 19) + kWorkListRuleSize, 3262);  // the reader settings follow
  const auto encoded = rules.EncodedRules();
  // EncodedRules must reproduce every rule byte of the file from offset 62 on, names included.
  EXPECT_TRUE(std::equal(encoded.begin(), encoded.end(), file.begin() + 62));
  EXPECT_EQ(rules.EncodedCounts()[2], 3);
}

TEST(WorkListRuleTest, DamagedCountsStayWithinTheTwentySlotsOfTheList) {
  Bytes file = SettingsBytes();
  // The count -4 must read as 0, and 21 and 32767 as the 20-slot maximum; Find answers only for
  // indexes below the clamped count.
  PutCount(file, 1, -4);
  PutCount(file, 3, 21);
  PutCount(file, 4, 32767);
  const WorkListRuleSet rules = WorkListRuleSet::FromSettings(DecodeHandheldSettings(file));
  EXPECT_EQ(rules.count(1), 0);
  EXPECT_EQ(rules.count(3), 20);
  EXPECT_EQ(rules.count(4), 20);
  EXPECT_EQ(rules.Find(3, 19), &rules.rule(3, 19));
  EXPECT_EQ(rules.Find(3, 20), nullptr);
  EXPECT_EQ(rules.Find(1, 0), nullptr);
}

TEST(WorkListRuleTest, AddingARuleStopsAtTwenty) {
  WorkListRuleSet rules;
  for (int i = 0; i < kMaxRulesPerList; ++i) EXPECT_TRUE(rules.AddRule(2));
  EXPECT_FALSE(rules.AddRule(2));
  EXPECT_EQ(rules.count(2), 20);
  EXPECT_EQ(rules.count(3), 0);
}

TEST(WorkListRuleTest, FieldsWriteBackToTheirBytes) {
  WorkListRule rule;
  // The name is cut to 20 characters, and byte 20 is left zero.
  rule.SetWorkName("a name that is far too long");
  rule.SetModes(kRepeatOncePerCycle, kReaderModeMultiReader);
  rule.SetDaysTo(40000);
  rule.SetNextDay(-2);
  EXPECT_EQ(rule.WorkName(), "a name that is far t");
  EXPECT_EQ(rule.bytes()[20], 0);
  // 0x11 holds once-per-cycle repeat with the multi-reader mode, where the first test reads 0x12
  // as daily repeat with the same reader mode.
  EXPECT_EQ(rule.bytes()[23], 0x11);
  EXPECT_EQ(rule.bytes()[26], 40000 & 0xFF);
  EXPECT_EQ(rule.bytes()[27], 40000 >> 8);
  // -2 is stored in two's complement, low byte first: 0xFE, then 0xFF.
  EXPECT_EQ(rule.bytes()[30], 0xFE);
  EXPECT_EQ(rule.bytes()[31], 0xFF);
}

}  // namespace
}  // namespace veltrano::trugo
