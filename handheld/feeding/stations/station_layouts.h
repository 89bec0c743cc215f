// Layouts of the per-sow and per-gilt feeding-station records: one table per
// feeding system listing each field's number (its change bit), offset, type,
// the range the handheld accepts and its label row of text table 6. The
// record tables are in handheld/feeding/docs/station-records.md.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "handheld/datastore/data_file_table.h"

namespace veltrano::trugo {

enum class StationSystem {
  kTrans,        // "Trans.dat"    TransSowRecord
  kTransGilt,    // "PTrans.dat"   TransGiltRecord
  kDm5020,       // "SoData.dat"   DM5020SowRecord
  kFunki,        // "FunkiSow.dat" FunkiSowRecord
  kNedap,        // "Nedap.dat"    NedapSowRecord
  kBigDutchman,  // "BigDutch.dat" BigDutchmanSowRecord
  kSchauer,      // "Schauer.dat"  SchauerSowRecord
  kManneBck,     // "ManneBck.dat" ManneBckSowRecord
  kVelos,        // "Velos.dat"    VelosSowRecord
};

enum class FieldType { kInt8, kUint8, kInt16, kInt32, kFloat32 };

// How the sow card edits a field; kShown fields are only shown.
enum class FieldKind {
  kNumber,  // typed number, clamped to the range
  kCheck,   // check box, 0/1
  kText,    // typed text with a rule of its own (station_text.h)
  kDate,    // a DayNumber typed and shown as a date
  kTenths,  // feed amount in tenths of a kilogram, typed with a decimal
  kList,    // chosen from a list
  kShown,   // shown only
};

// Fields without a change bit carry number 0.
struct StationField {
  int number;
  int offset;
  FieldType type;
  FieldKind kind;
  int32_t min;
  int32_t max;
  std::string_view label;  // the label's text where it is fixed or known
  int label_row;           // row of text table 6; -1 none
};

struct StationLayout {
  StationSystem system;
  DataFileId file;
  int size;
  int change_bits_size;  // 1, 2 or 4 bytes at offset 0
  std::span<const StationField> fields;
};

const StationLayout& LayoutOf(StationSystem system);
// The field with change bit `number`, or null.
const StationField* FindField(StationSystem system, int number);

inline constexpr int FieldSize(FieldType type) {
  switch (type) {
    case FieldType::kInt8:
    case FieldType::kUint8:
      return 1;
    case FieldType::kInt16:
      return 2;
    default:
      return 4;
  }
}

// Offsets used by rules outside the tables.
namespace trans_layout {
inline constexpr int kInStation = 2;  // int8: -1 no record, 0 off, 1 on
inline constexpr int kStation = 3;
inline constexpr int kOutMark = 7;
inline constexpr int kCurveDay = 8;
inline constexpr int kControllerSlot = 10;   // int16, written by the desktop
inline constexpr int kRation = 12;           // float32 "FEs"
inline constexpr int kRest = 16;             // float32
inline constexpr int kRestAtDayChange = 20;  // float32
inline constexpr int kFieldInStation = 1, kFieldStation = 2, kFieldCurveDay = 3, kFieldPlan = 4, kFieldDeviation = 5,
                     kFieldRation = 6, kFieldHeat = 8, kFieldOutMark = 9;
// Bit 14 asks the upload to fill the empty bytes of the sow's daily table.
inline constexpr uint32_t kFillDailyTableBit = 0x4000;
}  // namespace trans_layout

namespace dm5020_sow_layout {
inline constexpr int kState = 2;            // int8
inline constexpr int kGroup = 3;            // uint8 "Hold"
inline constexpr int kCount = 4;            // int8 "Grise"
inline constexpr int kSowNumber = 6;        // int32
inline constexpr int kPen = 10;             // int16 "StiNr": 0 none, -1 never placed
inline constexpr int kDay = 12;             // int16
inline constexpr int kFeed1 = 14;           // float32
inline constexpr int kFeed2 = 18;           // float32
inline constexpr int kControllerSlot = 22;  // int16
// Change bits.
inline constexpr uint32_t kCreatedBit = 0x01;
inline constexpr uint32_t kPenBit = 0x08;
inline constexpr uint32_t kDayBit = 0x10;
inline constexpr uint32_t kCountBit = 0x20;
inline constexpr uint32_t kStateBit = 0x40;
inline constexpr uint32_t kGroupBit = 0x400;
inline constexpr uint32_t kNewRecordBits = 0x31;
inline constexpr int kMaxPen = 2000;
}  // namespace dm5020_sow_layout

namespace funki_sow_layout {
inline constexpr int kSowNumber = 1;  // char[6], right-aligned
inline constexpr int kSowNumberSize = 6;
inline constexpr int kPen = 7;                    // int16, -1 (255, 255) none
inline constexpr uint32_t kMovedBit = 0x01;       // set by the pen move
inline constexpr uint32_t kPenChangedBit = 0x02;  // field 1: pen changed on the card
inline constexpr int kMaxPen = 999;
}  // namespace funki_sow_layout

namespace big_dutchman_layout {
inline constexpr int kMix = 5, kSection = 11, kGroup = 12;  // 1 in a new record
inline constexpr int kFieldS = 10;
}  // namespace big_dutchman_layout

// The feed tables of the Nedap and Velos records: rows "Beregnet", "I dag",
// "I går", "Total fodret"; the first two rows are editable.
inline constexpr int kFeedRows = 4;
inline constexpr int kEditableFeedRows = 2;

}  // namespace veltrano::trugo
