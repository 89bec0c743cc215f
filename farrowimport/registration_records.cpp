/*
 * Builds the byte records written to the registration files, each a zero-filled vector of fixed
 * size with fields stored at the layout offsets. Integers go in little-endian, the day high byte
 * first, and texts are padded with leading blanks by PadOemField.
 */
#include "farrowimport/registration_records.h"

#include <bit>
#include <cstring>

#include "platform/base/byte_order.h"

namespace veltrano::brovik {

void PadOemField(uint8_t* field, size_t width, std::string_view oem) {
  // Example: "123" in width 6 gives 3 blanks, then "123"; an empty text gives 6 blanks.
  const size_t blanks = width - oem.size();
  std::memset(field, ' ', blanks);
  // The copy is skipped for an empty text, whose data() may be null.
  if (!oem.empty()) std::memcpy(field + blanks, oem.data(), oem.size());
}

RecordBytes EncodeEventRecord(int16_t kind, std::string_view sow, uint16_t day, int16_t minute, int16_t value) {
  namespace l = event_layout;
  RecordBytes record(kEventRecordSize, 0);
  StoreLe16(&record[l::kKind], kind);
  PadOemField(&record[l::kSow], kSowWidth, sow);
  StoreBeU16(&record[l::kDay], day);
  StoreLe16(&record[l::kMinute], minute);
  StoreLe16(&record[l::kValue], value);
  return record;
}

RecordBytes EncodeFarrowingRecord(uint16_t day, std::string_view sow, int16_t alive, int16_t dead, int16_t weak) {
  namespace l = farrowing_layout;
  // Zero-filled, so bytes no field covers stay 0: 10–11 and 22–25 here, 22–23 and 34–35 in the
  // medicine record.
  RecordBytes record(kFarrowingRecordSize, 0);
  record[l::kType] = kFarrowingRecordType;
  // Only the day is stored high byte first; every other integer is little-endian.
  StoreBeU16(&record[l::kDay], day);
  PadOemField(&record[l::kSow], kSowWidth, sow);
  std::memset(&record[l::kBlanks], ' ', 4);
  StoreLe16(&record[l::kAlive], alive);
  StoreLe16(&record[l::kDead], dead);
  StoreLe16(&record[l::kWeak], weak);
  return record;
}

RecordBytes EncodeMedicineRecord(uint16_t day, std::string_view sow, int32_t medicine, double dose_times_ten,
                                 std::string_view operator_name) {
  namespace l = medicine_layout;
  RecordBytes record(kMedicineRecordSize, 0);
  record[l::kType] = kMedicineRecordType;
  StoreBeU16(&record[l::kDay], day);
  PadOemField(&record[l::kSow], kSowWidth, sow);
  StoreLe32(&record[l::kMedicine], medicine);
  // The double's bits are stored as two little-endian halves, low word first, which puts all 8
  // bytes in little-endian order. For 25.0 that is 0x39, 0x40 in the last two.
  const uint64_t dose_bits = std::bit_cast<uint64_t>(dose_times_ten);
  StoreLeU32(&record[l::kDose], static_cast<uint32_t>(dose_bits));
  StoreLeU32(&record[l::kDose + 4], static_cast<uint32_t>(dose_bits >> 32));
  PadOemField(&record[l::kOperator], kOperatorWidth, operator_name);
  return record;
}

}  // namespace veltrano::brovik
