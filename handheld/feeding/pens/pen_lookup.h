// Pen records: the fields the pen operations touch, and the lookup of a pen
// by its number in the pen files (each sorted by pen number, its pen count in
// the header's first word).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "handheld/feeding/common/record_files.h"
#include "platform/base/status.h"

namespace veltrano::trugo {

enum class PenFile { kDm5020, kBigDutchman, kSchauer, kPellon, kDm6000, kFunki };

struct PenFileLayout {
  DataFileId file;
  int key_offset;  // int16 pen number
};
PenFileLayout LayoutOf(PenFile pen_file);

namespace dm5020_pen_layout {
inline constexpr int kFlags = 0;        // uint16, 0x01 changed
inline constexpr int kStatus = 2;       // int8
inline constexpr int kCountSum = 4;     // uint8, the sum of the sows' counts (wraps at 256)
inline constexpr int kSows = 31;        // int8
inline constexpr int kAverageDay = 32;  // int16
inline constexpr int kPen = 48;         // int16
inline constexpr uint16_t kChangedBit = 0x01;
}  // namespace dm5020_pen_layout

namespace funki_pen_layout {
inline constexpr int kFlags = 0;    // int16: 0x01 changed, 0x08 values set
inline constexpr int kPen = 2;      // int16
inline constexpr int kValueA = 4;   // int16 "Cyk."
inline constexpr int kSows = 10;    // int8 "Søer"
inline constexpr int kValueB = 11;  // int16 "Stk."
inline constexpr uint16_t kChangedBit = 0x01;
inline constexpr uint16_t kValuesSetBit = 0x08;
}  // namespace funki_pen_layout

// A pen record found in its file: its index and its bytes.
struct FoundPen {
  int index = -1;  // -1: the pen is not in the file
  std::vector<uint8_t> record;
  bool found() const { return index >= 0; }
};

// Binary search on the signed 16-bit pen number. A file with no pens is not
// read. I/O failures and records cut short are errors.
Result<FoundPen> FindPen(RecordFiles& files, PenFile pen_file, int16_t pen);
// The same in any pen file whose int16 pen number lies at `key_offset`.
Result<FoundPen> FindPenIn(RecordFiles& files, DataFileId file, int key_offset, int16_t pen);

inline Result<FoundPen> FindDm5020Pen(RecordFiles& f, int16_t pen) { return FindPen(f, PenFile::kDm5020, pen); }
inline Result<FoundPen> FindBigDutchmanPen(RecordFiles& f, int16_t pen) {
  return FindPen(f, PenFile::kBigDutchman, pen);
}
inline Result<FoundPen> FindSchauerPen(RecordFiles& f, int16_t pen) { return FindPen(f, PenFile::kSchauer, pen); }
inline Result<FoundPen> FindPellonPen(RecordFiles& f, int16_t pen) { return FindPen(f, PenFile::kPellon, pen); }
inline Result<FoundPen> FindDm6000Pen(RecordFiles& f, int16_t pen) { return FindPen(f, PenFile::kDm6000, pen); }
inline Result<FoundPen> FindFunkiPen(RecordFiles& f, int16_t pen) { return FindPen(f, PenFile::kFunki, pen); }

}  // namespace veltrano::trugo
