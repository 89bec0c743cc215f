/*
 * Checks the three encoders byte by byte against hand-written arrays. The arrays cover blank
 * padding, zero filler, the high-byte-first day, and little-endian integers and double.
 */
#include "farrowimport/registration_records.h"

#include <gtest/gtest.h>

namespace veltrano::brovik {
namespace {

TEST(RegistrationRecordsTest, EventRecordByteByByte) {
  // 9927 is 0x26C7, stored 0x26 then 0xC7. Minute 80 and value 90 come low byte first, as 0x50 and
  // 0x5A.
  EXPECT_EQ(EncodeEventRecord(kKindFarrowingLength, "123", 9927, 80, 90),
            (RecordBytes{0x07, 0x00, ' ', ' ', ' ', '1', '2', '3', 0x26, 0xC7, 0x50, 0x00, 0x5A, 0x00}));
  // A six-character sow fills its field with no blank, day 0x0102 shows the byte order, and -1 and
  // -2 come out in two's complement.
  EXPECT_EQ(EncodeEventRecord(kKindBirthHelp, "ABCDEF", 0x0102, -1, -2),
            (RecordBytes{0x04, 0x00, 'A', 'B', 'C', 'D', 'E', 'F', 0x01, 0x02, 0xFF, 0xFF, 0xFE, 0xFF}));
}

TEST(RegistrationRecordsTest, FarrowingRecordByteByByte) {
  EXPECT_EQ(EncodeFarrowingRecord(9927, "123", 12, 2, 1),
            (RecordBytes{131, 0, 0x26, 0xC7, ' ', ' ', ' ', '1', '2', '3', 0, 0, ' ', ' ', ' ', ' ', 12, 0, 2, 0, 1, 0,
                         0, 0, 0, 0}));
}

TEST(RegistrationRecordsTest, MedicineRecordByteByByte) {
  // 25.0 is 0x4039000000000000.
  EXPECT_EQ(EncodeMedicineRecord(9927, "\x91" "12", 417, 25.0, "Jens"),
            (RecordBytes{136, 0, 0x26, 0xC7, ' ', ' ', ' ', 0x91, '1', '2', 0xA1, 0x01, 0x00, 0x00,
                         0, 0, 0, 0, 0, 0, 0x39, 0x40, 0, 0, ' ', ' ', ' ', ' ', ' ', ' ', 'J', 'e', 'n', 's',
                         0, 0}));
}

TEST(RegistrationRecordsTest, EmptyTextIsAllBlanks) {
  const RecordBytes record = EncodeEventRecord(kKindAlive, "", 1, 0, 0);
  EXPECT_EQ(std::string(record.begin() + 2, record.begin() + 8), "      ");
}

}  // namespace
}  // namespace veltrano::brovik
