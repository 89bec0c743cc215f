/*
 * Checks the plain field kinds end to end: typed text goes through PrepareTypedText and
 * StoreFieldText into a zeroed record and is read back through FieldText, so each case tests both
 * the storing rule and the showing rule of its kind. Further tests cover the comma turned into a
 * decimal point, the 40-byte cut, fields lying past the record's end, the byte layout of 16- and
 * 32-bit change words, and the filter texts of each kind.
 */
#include "handheld/feeding/pens/pen_field.h"

#include <gtest/gtest.h>

namespace veltrano::trugo {
namespace {

// Every field made here carries change bit 1 and an edit limit of 6 unless a limit is given;
// text_size matters only for kText.
PenFieldDescriptor Field(PenFieldKind kind, int offset, int decimals = 0, int text_size = 0, int limit = 6) {
  PenFieldDescriptor f;
  f.kind = kind;
  f.offset = offset;
  f.decimals = decimals;
  f.text_size = text_size;
  f.edit_limit = limit;
  f.change_bit = 1;
  return f;
}

TEST(PenField, TypedTextIsStoredWithinTheFieldsRangeAndShownBack) {
  struct Case {
    PenFieldDescriptor field;
    const char* typed;
    const char* shown;
  };
  // Each case is stored and then shown: "300" in an int8 is limited to 127 rather than wrapped,
  // and "-12abc" keeps its leading whole number -12. A float with no decimals shows its whole
  // part, so 12.9 shows as "12" and is not rounded. A three-byte text field keeps "AB" followed by
  // its terminator.
  const Case cases[] = {
      {Field(PenFieldKind::kInt8, 2), "300", "127"},
      {Field(PenFieldKind::kInt8, 2), "-300", "-128"},
      {Field(PenFieldKind::kUInt8, 2), "300", "255"},
      {Field(PenFieldKind::kUInt8, 2), "-4", "0"},
      {Field(PenFieldKind::kInt16, 2), "70000", "32767"},
      {Field(PenFieldKind::kInt16, 2), "-12abc", "-12"},
      {Field(PenFieldKind::kInt16, 2), "abc", "0"},
      {Field(PenFieldKind::kInt32, 2), "99999999999", "2147483647"},
      {Field(PenFieldKind::kFloat, 2, 1), "2.5", "2.5"},
      {Field(PenFieldKind::kFloat, 2, 0), "12.9", "12"},
      {Field(PenFieldKind::kThousandths, 2, 1), "85.25", "85.2"},
      {Field(PenFieldKind::kText, 2, 0, 3, 2), "ABC", "AB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // Ten bytes hold every case, since each field starts at offset 2 and the widest takes 4 bytes.
    PenRecord record(10);
    ASSERT_TRUE(StoreFieldText(record, c.field, PrepareTypedText(c.typed)));
    EXPECT_EQ(FieldText(record, c.field), c.shown);
  }
}

TEST(PenField, TheFirstCommaIsTheDecimalPointAndLongTextIsCut) {
  EXPECT_EQ(PrepareTypedText("2,5,1"), "2.5,1");
  // Sixty typed characters are cut to the 40 the screens take.
  EXPECT_EQ(PrepareTypedText(std::string(60, '7')).size(), 40u);
  PenRecord record(8);
  ASSERT_TRUE(StoreFieldText(record, Field(PenFieldKind::kFloat, 2, 1), PrepareTypedText("2,5")));
  EXPECT_FLOAT_EQ(record.F32(2), 2.5f);
}

TEST(PenField, AFieldBeyondTheRecordIsNeitherShownNorWritten) {
  PenRecord record(50);
  // A 4-byte float at offset 50 starts exactly at the end of a 50-byte record.
  const PenFieldDescriptor late = Field(PenFieldKind::kFloat, 50, 1);
  EXPECT_FALSE(record.Holds(late));
  EXPECT_EQ(FieldText(record, late), "");
  EXPECT_FALSE(StoreFieldText(record, late, "3.5"));
  EXPECT_EQ(record.length(), 50u);
  // An int16 at offset 48 ends on the record's last byte; at offset 49 it would need byte 50.
  EXPECT_TRUE(record.Holds(Field(PenFieldKind::kInt16, 48)));
  EXPECT_FALSE(record.Holds(Field(PenFieldKind::kInt16, 49)));
}

TEST(PenField, ChangeWordsOfSixteenAndThirtyTwoBits) {
  PenRecord record(8);
  // With a word size of 2, the bits are stored little-endian in bytes 0 and 1, so 0x8001 gives
  // 0x01 then 0x80, and byte 2 is left alone.
  record.MarkChanged(2, 0x8000);
  record.MarkChanged(2, 0x0001);
  EXPECT_EQ(record.bytes()[0], 0x01);
  EXPECT_EQ(record.bytes()[1], 0x80);
  EXPECT_EQ(record.bytes()[2], 0x00);
  record.SetChangeBits(2, 0);
  // With a word size of 4, bit 0x10000 lands in byte 2.
  record.MarkChanged(4, 0x10000);
  EXPECT_EQ(record.ChangeBits(4), 0x10000u);
  EXPECT_EQ(record.bytes()[2], 0x01);
}

TEST(PenField, FilterTextsByKind) {
  EXPECT_EQ(FilterText(-999, PenFieldKind::kInt16, 0), "-999");
  // 70000 cut to 16 bits is 70000 - 65536 = 4464.
  EXPECT_EQ(FilterText(70000, PenFieldKind::kInt8, 0), "4464");  // cut to 16 bits
  // 2.25 shown with one decimal gives "2.2". With no decimals, -99 shows only its whole part.
  EXPECT_EQ(FilterText(2.25, PenFieldKind::kFloat, 1), "2.2");
  EXPECT_EQ(FilterText(-99, PenFieldKind::kFloat, 0), "-99");
}

}  // namespace
}  // namespace veltrano::trugo
