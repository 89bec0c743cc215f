/*
 * The tests build the expected bytes by hand and compare whole encoded arrays, or decode bytes and
 * check single fields. Together they cover the hello layout, a name that fills its field, the
 * signed reply value, a status entry, the signed list count, and the file set header and entry.
 */
#include "handheld/devices/sync/sync_wire.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace veltrano::trugo::sync {
namespace {

// Copies the characters without a terminator, the way magic and names sit in their fields.
std::vector<uint8_t> Bytes(std::string_view text) { return std::vector<uint8_t>(text.begin(), text.end()); }

TEST(SyncWireTest, HelloIsMagicNameProtocolAndCommand) {
  const auto hello = EncodeHello(MakeDeviceNameField("PDA-7"), SyncCommand::kPollWithData);
  std::vector<uint8_t> expected = Bytes("Veltrano");
  const auto name = Bytes("PDA-7");
  expected.insert(expected.end(), name.begin(), name.end());
  // Zero-pads the name up to offset 68. Then follow 102 and 6 (kPollWithData), each as two
  // little-endian bytes.
  expected.resize(68, 0);
  expected.insert(expected.end(), {102, 0, 6, 0});
  EXPECT_EQ(std::vector<uint8_t>(hello.begin(), hello.end()), expected);
}

TEST(SyncWireTest, ANameThatFillsItsFieldHasNoTerminator) {
  const std::string long_name(70, 'N');
  const DeviceNameField field = MakeDeviceNameField(long_name);
  EXPECT_EQ(FieldText(field), std::string(60, 'N'));
  const auto hello = EncodeHello(field, SyncCommand::kTest);
  // The last name byte is at 67, and the protocol number starts right after it with no terminator
  // in between.
  EXPECT_EQ(hello[67], 'N');
  EXPECT_EQ(hello[68], 102);
}

TEST(SyncWireTest, ReplyAndShortMessageCarryASignedLittleEndianValue) {
  const auto bytes = EncodeMagicValue(-2);
  std::vector<uint8_t> expected = Bytes("Veltrano");
  // -2 as an int16 is 0xFFFE, stored low byte first.
  expected.insert(expected.end(), {0xFE, 0xFF});
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()), expected);
  EXPECT_EQ(DecodeMagicValue(bytes).value, -2);

  // Only the last letter differs from the magic, which is enough to clear magic_ok.
  std::array<uint8_t, kReplySize> wrong{'V', 'e', 'l', 't', 'r', 'a', 'n', 'a', 0, 0};
  EXPECT_FALSE(DecodeMagicValue(wrong).magic_ok);
}

TEST(SyncWireTest, StatusEntryFields) {
  std::array<uint8_t, kStatusEntrySize> bytes{};
  bytes[0] = 'A';
  // Byte 60 is the state (6, kReadyForPc), and the text starts at byte 61.
  bytes[60] = 6;
  const std::string text = "14-12-26 15:09";
  std::copy(text.begin(), text.end(), bytes.begin() + 61);
  const StatusEntry entry = DecodeStatusEntry(bytes);
  EXPECT_EQ(FieldText(entry.name), "A");
  EXPECT_EQ(entry.state, 6);
  EXPECT_EQ(FieldText(entry.text), text);
}

TEST(SyncWireTest, StatusListCountIsASignedByte) {
  EXPECT_EQ(StatusListCount(0), 0);
  EXPECT_EQ(StatusListCount(20), 20);
  EXPECT_EQ(StatusListCount(127), 127);
  // 128 read as a signed byte is -128.
  EXPECT_LT(StatusListCount(128), 0);
  EXPECT_LT(StatusListCount(255), 0);
}

TEST(SyncWireTest, FileSetHeaderAndEntry) {
  const auto header = EncodeFileSetHeader(FileSetHeader{3, 0x01020304});
  // Count 3 as 03 00, then 0x01020304 low byte first.
  EXPECT_EQ(std::vector<uint8_t>(header.begin(), header.end()), (std::vector<uint8_t>{3, 0, 4, 3, 2, 1}));
  EXPECT_EQ(DecodeFileSetHeader(header).count, 3);
  EXPECT_EQ(DecodeFileSetHeader(header).total, 0x01020304u);

  const auto entry = EncodeFileEntry(FileEntry{"Soer.dat", 1000});
  std::vector<uint8_t> expected = Bytes("Soer.dat");
  expected.resize(60, 0);
  // 1000 is 0x03E8, so the bytes are E8 03 00 00.
  expected.insert(expected.end(), {0xE8, 0x03, 0, 0});
  EXPECT_EQ(std::vector<uint8_t>(entry.begin(), entry.end()), expected);
  const FileEntry decoded = DecodeFileEntry(entry);
  EXPECT_EQ(decoded.name, "Soer.dat");
  EXPECT_EQ(decoded.size, 1000u);
}

}  // namespace
}  // namespace veltrano::trugo::sync
