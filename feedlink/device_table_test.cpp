#include "feedlink/device_table.h"

#include <gtest/gtest.h>

namespace veltrano::feedlink {
namespace {

// A message 20 payload built byte by byte: count, then one record per
// (number, type) with key bytes 0x10 * (i + 1) + j.
std::vector<uint8_t> TablePayload(int16_t count, const std::vector<std::pair<int, int>>& devices) {
  std::vector<uint8_t> payload = {static_cast<uint8_t>(count & 0xFF), static_cast<uint8_t>((count >> 8) & 0xFF)};
  for (size_t i = 0; i < devices.size(); ++i) {
    std::vector<uint8_t> record(48, 0xEE);
    for (size_t j = 0; j < 16; ++j) record[j] = static_cast<uint8_t>(0x10 * (i + 1) + j);
    record[42] = static_cast<uint8_t>(devices[i].first);
    record[45] = static_cast<uint8_t>(devices[i].second & 0xFF);
    record[46] = static_cast<uint8_t>(devices[i].second >> 8);
    payload.insert(payload.end(), record.begin(), record.end());
  }
  payload.resize(std::max<size_t>(payload.size(), 482), 0);
  return payload;
}

int Selected(const TDeviceTable& table, int16_t n) {
  const TDeviceRecord* record = table.FindForSelection(n);
  return record == nullptr ? -1 : static_cast<int>(record - table.records.data());
}

TEST(DeviceTableTest, SelectsByNumberThenByTypeFiveHundredSixty) {
  const TDeviceTable repeated = TDeviceTable::FromPayload(TablePayload(3, {{1, 0}, {2, 0}, {2, 0}}));
  EXPECT_EQ(Selected(repeated, 2), 1);  // the first of two numbered 2
  EXPECT_EQ(repeated.records[1].key()[0], 0x20);

  const TDeviceTable fallback = TDeviceTable::FromPayload(TablePayload(2, {{1, 0}, {3, 560}}));
  EXPECT_EQ(Selected(fallback, 2), 1);
  EXPECT_EQ(Selected(fallback, 1), 0);
  EXPECT_EQ(Selected(fallback, 256), 1);  // no number above 255 matches: the fallback
  EXPECT_EQ(Selected(fallback, -1), 1);

  EXPECT_EQ(Selected(TDeviceTable::FromPayload(TablePayload(2, {{1, 0}, {3, 0}})), 2), -1);
  EXPECT_EQ(Selected(TDeviceTable{}, 0), -1);
  // Type 560 is read little-endian: 0x0230.
  EXPECT_EQ(TDeviceTable::FromPayload(TablePayload(1, {{9, 560}})).records[0].type_code(), 560);
}

TEST(DeviceTableTest, OnlyCountedAndWholeRecordsTakePart) {
  // Records past the count are not searched.
  EXPECT_EQ(Selected(TDeviceTable::FromPayload(TablePayload(1, {{1, 0}, {2, 0}})), 2), -1);
  // A count above 10 or below 0.
  EXPECT_EQ(TDeviceTable::FromPayload(TablePayload(25, {{1, 0}})).count, 10);
  EXPECT_EQ(TDeviceTable::FromPayload(TablePayload(-3, {{1, 0}})).count, 0);
  // A payload cut inside the second record: only the first arrived whole.
  std::vector<uint8_t> cut = TablePayload(2, {{1, 0}, {2, 0}});
  cut.resize(2 + 48 + 20);
  const TDeviceTable table = TDeviceTable::FromPayload(cut);
  EXPECT_EQ(table.count, 1);
  EXPECT_EQ(Selected(table, 2), -1);
  EXPECT_EQ(TDeviceTable::FromPayload({0x05}).count, 0);
}

}  // namespace
}  // namespace veltrano::feedlink
