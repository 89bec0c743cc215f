/*
 * Tests for the reader device list, built from a file-backed registry in a temporary directory.
 * Each test pairs devices by writing a binary "Name" value under a device stack key. It then
 * checks what BuildReaderDeviceList or ReadBtDevices produce: the five fixed entries first, then
 * the paired devices. The last test checks how ReaderKindFromName maps a device name to a reader
 * kind and an id text.
 */
#include "handheld/devices/reader_device_list.h"

#include <gtest/gtest.h>

#include "handheld/devices/reader_types.h"
#include "testing/support/temp_dir.h"

namespace veltrano::trugo {
namespace {

// The NUL followed by 'x' lets each test show that only the bytes before the terminator become the
// name.
registry::RegistryValue NameValue(const std::string& name) {
  std::vector<uint8_t> bytes(name.begin(), name.end());
  bytes.push_back(0);
  bytes.push_back('x');  // behind the terminator: not part of the name
  return registry::RegistryValue::Binary(bytes);
}

class ReaderDeviceListTest : public ::testing::Test {
 protected:
  void Pair(std::string_view stack_key, const std::string& address, const std::string& name) {
    ASSERT_TRUE(registry_.SetValue(std::string(stack_key) + "\\" + address, "Name", NameValue(name)).ok());
  }
  std::vector<ReaderDeviceEntry> Fixed() {
    return {{"0", "IsoReader"}, {"1", "AllflexBT"}, {"2", "MultiReader"}, {"3", "Destron DTR-1"}, {"4", "PSION AIR200"}};
  }

  testsupport::TempDir dir_;
  registry::Registry registry_{dir_ / "registry.reg"};
};

TEST_F(ReaderDeviceListTest, WithoutStackKeysOnlyTheFixedEntries) {
  EXPECT_EQ(BuildReaderDeviceList(registry_).entries(), Fixed());
}

// Both Broadcom devices appear in the order they were written, and the Widcomm device is absent
// because the Broadcom key already added entries.
TEST_F(ReaderDeviceListTest, BroadcomDevicesInRegistryOrderAndWidcommNotRead) {
  Pair(kBroadcomDevicesKey, "00:11:22:33:44:55", "MultiReader 12");
  Pair(kBroadcomDevicesKey, "00:11:22:33:44:66", "AllflexBT3");
  Pair(kWidcommDevicesKey, "AABBCCDDEEFF", "DTR-1");
  auto expected = Fixed();
  expected.push_back({"00:11:22:33:44:55", "MultiReader 12"});
  expected.push_back({"00:11:22:33:44:66", "AllflexBT3"});
  EXPECT_EQ(BuildReaderDeviceList(registry_).entries(), expected);
}

// The Broadcom key exists, but its only device has a string "Name" rather than a binary one, so it
// adds nothing and the Widcomm key is read instead.
TEST_F(ReaderDeviceListTest, WidcommWhenBroadcomAddsNothing) {
  ASSERT_TRUE(registry_.CreateKey(kBroadcomDevicesKey).ok());
  ASSERT_TRUE(registry_.SetValue(std::string(kBroadcomDevicesKey) + "\\001122334455", "Name",
                                 registry::RegistryValue::String("text, not binary"))
                  .ok());
  Pair(kWidcommDevicesKey, "AABBCCDDEEFF", "Destron DTR-1 BT");
  auto expected = Fixed();
  expected.push_back({"AABBCCDDEEFF", "Destron DTR-1 BT"});
  EXPECT_EQ(BuildReaderDeviceList(registry_).entries(), expected);
}

// ReadBtDevices returns how many entries it added, here 2, and the child key's entry comes before
// the parent's own value.
TEST_F(ReaderDeviceListTest, SubkeysAreWalkedBeforeTheKeysOwnValues) {
  const std::string parent = std::string(kBroadcomDevicesKey) + "\\PARENT";
  ASSERT_TRUE(registry_.SetValue(parent, "Name", NameValue("outer")).ok());
  ASSERT_TRUE(registry_.SetValue(parent + "\\CHILD", "Name", NameValue("inner")).ok());
  ReaderDeviceList list;
  EXPECT_EQ(ReadBtDevices(registry_, kBroadcomDevicesKey, list), 2);
  EXPECT_EQ(list.entries(), (std::vector<ReaderDeviceEntry>{{"CHILD", "inner"}, {"PARENT", "outer"}}));
}

// 45 devices are paired, with addresses ending in hex 00 through 2C. The five fixed entries leave
// room for 35 of them, i = 0 through 34, and 34 is 0x22.
TEST_F(ReaderDeviceListTest, ListNeverHoldsMoreThanForty) {
  for (int i = 0; i < 45; ++i) {
    char address[16];
    std::snprintf(address, sizeof address, "0011223344%02X", i);
    Pair(kBroadcomDevicesKey, address, "dev");
  }
  const ReaderDeviceList list = BuildReaderDeviceList(registry_);
  EXPECT_EQ(list.count(), 40);
  EXPECT_EQ(list.entries().back().address, "001122334422");  // device 35 (0x22) is the last that fits
}

// The kind follows whole words in the name and is case-sensitive. When two words match, the later
// one decides. A name matching no word gets the own protocol with a null id text.
TEST(ReaderKindFromNameTest, NamesSelectKinds) {
  struct Case {
    const char* name;
    int16_t kind;
    const char* id;
  };
  const Case cases[] = {
      {"IsoReader", kReaderOwnProtocol, nullptr},
      {"AllflexBT", kReaderAllflex, "AllflexBT3"},
      {"MultiReader", kReaderMultiReader, "MultiReader 0.9:  "},
      {"Destron DTR-1", kReaderDestron, "Destron   DTR-1"},
      {"PSION AIR200", kReaderPsion, "PSION     AIR200"},
      {"allflex", kReaderOwnProtocol, nullptr},  // case-sensitive
      {"Allflex via AIR200", kReaderPsion, "PSION     AIR200"},  // the later word wins
  };
  for (const Case& c : cases) {
    const ReaderKindChoice choice = ReaderKindFromName(c.name);
    EXPECT_EQ(choice.kind, c.kind) << c.name;
    EXPECT_STREQ(choice.id_text, c.id) << c.name;
  }
}

}  // namespace
}  // namespace veltrano::trugo
