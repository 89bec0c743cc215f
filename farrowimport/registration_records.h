// The three records written into Herdwise's registration files, encoded
// field by field (integers little-endian, day numbers high byte first,
// texts in the OEM code page right-justified with leading blanks, no
// terminator). See docs/records.md for the byte tables and the rules.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace veltrano::brovik {

using RecordBytes = std::vector<uint8_t>;

inline constexpr size_t kEventRecordSize = 14;
inline constexpr size_t kFarrowingRecordSize = 26;
inline constexpr size_t kMedicineRecordSize = 36;
inline constexpr size_t kSowWidth = 6;
inline constexpr size_t kOperatorWidth = 10;

namespace event_layout {  // TEventRecord, "ottla.reg"
inline constexpr int kKind = 0;    // int16
inline constexpr int kSow = 2;     // text, 6
inline constexpr int kDay = 8;     // day number, high byte first
inline constexpr int kMinute = 10; // int16
inline constexpr int kValue = 12;  // int16
}  // namespace event_layout

namespace farrowing_layout {  // TFarrowingRecord, "terminal.reg"
inline constexpr int kType = 0;    // 131
inline constexpr int kDay = 2;     // day of the end of the farrowing, high byte first
inline constexpr int kSow = 4;     // text, 6
inline constexpr int kBlanks = 12; // four blanks
inline constexpr int kAlive = 16;  // int16
inline constexpr int kDead = 18;   // int16
inline constexpr int kWeak = 20;   // int16
}  // namespace farrowing_layout

namespace medicine_layout {  // TMedicineRecord, "terminal.reg"
inline constexpr int kType = 0;      // 136
inline constexpr int kDay = 2;       // day of the treatment, high byte first
inline constexpr int kSow = 4;       // text, 6
inline constexpr int kMedicine = 10; // int32
inline constexpr int kDose = 14;     // IEEE double, little-endian: dose x 10
inline constexpr int kOperator = 24; // text, 10
}  // namespace medicine_layout

inline constexpr uint8_t kFarrowingRecordType = 131;
inline constexpr uint8_t kMedicineRecordType = 136;

// Event kinds of "ottla.reg".
enum EventKind : int16_t {
  kKindAlive = 0,
  kKindDead = 1,
  kKindMummified = 2,
  kKindWeak = 3,
  kKindBirthHelp = 4,
  kKindMedicine = 5,
  kKindTemperature = 6,
  kKindFarrowingLength = 7,
};

// Writes `oem` right-justified into `width` bytes: width - length blanks,
// then the bytes. REQUIRES: oem.size() <= width.
void PadOemField(uint8_t* field, size_t width, std::string_view oem);

// REQUIRES (all three): sow.size() <= kSowWidth, operator <= kOperatorWidth;
// texts already in the OEM code page.
RecordBytes EncodeEventRecord(int16_t kind, std::string_view sow, uint16_t day, int16_t minute, int16_t value);
RecordBytes EncodeFarrowingRecord(uint16_t day, std::string_view sow, int16_t alive, int16_t dead, int16_t weak);
RecordBytes EncodeMedicineRecord(uint16_t day, std::string_view sow, int32_t medicine, double dose_times_ten,
                                 std::string_view operator_name);

}  // namespace veltrano::brovik
