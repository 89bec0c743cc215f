/*
 * Builds the field tables of the station records once and answers layout and field lookups from
 * them. Each feeding system has a helper that builds its vector of StationField. Tables owns all
 * the vectors plus a nine-entry StationLayout array whose spans point into them. LayoutOf indexes
 * that array by StationSystem value, and FindField searches one layout's fields by change-bit
 * number.
 */
#include "handheld/feeding/stations/station_layouts.h"

#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace veltrano::trugo {

namespace {

using enum FieldType;
using enum FieldKind;

constexpr int32_t kI16Min = std::numeric_limits<int16_t>::min();
constexpr int32_t kI16Max = std::numeric_limits<int16_t>::max();
constexpr int32_t kI32Min = std::numeric_limits<int32_t>::min();
constexpr int32_t kI32Max = std::numeric_limits<int32_t>::max();

// A display-only field with number 0, so it has no change bit, and a range as wide as its stored
// type. kInt32 and kFloat32 both fall to the default and take the int32 limits.
StationField Shown(int offset, FieldType type, std::string_view label = {}, int row = -1) {
  switch (type) {
    case kInt8:
      return {0, offset, type, kShown, -128, 127, label, row};
    case kUint8:
      return {0, offset, type, kShown, 0, 255, label, row};
    case kInt16:
      return {0, offset, type, kShown, kI16Min, kI16Max, label, row};
    default:
      return {0, offset, type, kShown, kI32Min, kI32Max, label, row};
  }
}

// Trans and TransGilt share this table and differ only in the highest station accepted: 40 and 24
// (see Tables), so Set(2, 30) on a gilt record stores 24. Numbers run 1 to 9 without 7, within the
// 2-byte change bits.
std::vector<StationField> TransFields(int32_t max_station) {
  return {
      {trans_layout::kFieldInStation, 2, kInt8, kCheck, 0, 1, "Sy.", 73},
      {trans_layout::kFieldStation, 3, kUint8, kNumber, 0, max_station, "St.", 74},
      {trans_layout::kFieldCurveDay, 8, kInt16, kShown, kI16Min, kI16Max, "Cyk.", 47},
      {trans_layout::kFieldPlan, 4, kUint8, kNumber, 0, 9, "Fp", 75},
      {trans_layout::kFieldDeviation, 5, kInt8, kNumber, -99, 99, "Afv", 49},
      {trans_layout::kFieldRation, 12, kFloat32, kNumber, 0, kI32Max, "FEs", 48},
      {trans_layout::kFieldHeat, 6, kUint8, kShown, 0, 255, "Br.", 79},
      {trans_layout::kFieldOutMark, 7, kUint8, kNumber, 0, 9, "U", 76},
      Shown(trans_layout::kControllerSlot, kInt16),
      Shown(trans_layout::kRest, kFloat32, "Rest", 78),
      Shown(trans_layout::kRestAtDayChange, kFloat32),
  };
}

// Field numbers of the DM5020 record are the bit numbers of its change bits.
std::vector<StationField> Dm5020Fields() {
  // Field 10 sets 0x400, which is kGroupBit, and field 3 sets 0x08, which is kPenBit. The entries
  // are not in number order, which FindField's linear search allows.
  return {
      {6, 2, kInt8, kShown, -128, 127, "", -1},  // state, set by the pen operations
      {10, 3, kUint8, kNumber, 0, 99, "Hold", 93},
      {5, 4, kUint8, kNumber, 0, 99, "Grise", 92},
      Shown(dm5020_sow_layout::kSowNumber, kInt32),
      {3, 10, kInt16, kNumber, 0, dm5020_sow_layout::kMaxPen, "StiNr", 91},
      {4, 12, kInt16, kShown, kI16Min, kI16Max, "Cyk.", 47},
      {8, 14, kFloat32, kShown, kI32Min, kI32Max, "FEs", 48},
      {9, 18, kFloat32, kShown, kI32Min, kI32Max, "", -1},
      Shown(dm5020_sow_layout::kControllerSlot, kInt16),
  };
}

std::vector<StationField> FunkiFields() {
  // The one numbered Funki field is 1, whose change bit 0x02 is kPenChangedBit in the one-byte
  // change bits.
  return {{1, funki_sow_layout::kPen, kInt16, kNumber, 0, funki_sow_layout::kMaxPen, "Sti", -1}};
}

// A feed table of int16 amounts in tenths: `columns` columns of four rows,
// column c starting at first + 8 c; field numbers first_number + row x
// per_row + c for the numbered columns, the first two rows editable.
void AddFeedTable(std::vector<StationField>& fields, int first, int columns, int numbered, int first_number,
                  int per_row) {
  static const std::array<std::string, 5> labels = {"F1 Kg", "F2 Kg", "F3 Kg", "F4 Kg", "F5 Kg"};
  for (int c = 0; c < columns; ++c) {
    for (int r = 0; r < kFeedRows; ++r) {
      // Each column keeps its four int16 rows back to back in 8 bytes. For Nedap (first 17,
      // first_number 12, per_row 3), column 1 row 1 lies at 17 + 8 + 2 = 27 and gets number 12 + 3
      // + 1 = 16.
      const int offset = first + 8 * c + 2 * r;
      if (c < numbered) {
        // Rows 2 and 3 keep their numbers but are kShown, so the card only shows them while
        // FindField still finds them.
        fields.push_back({first_number + r * per_row + c, offset, kInt16, r < kEditableFeedRows ? kTenths : kShown,
                          kI16Min, kI16Max, labels[static_cast<size_t>(c)], -1});
      } else {
        // Columns at or past `numbered` get number 0, so FindField never returns them.
        fields.push_back(Shown(offset, kInt16, labels[static_cast<size_t>(c)]));
      }
    }
  }
}

std::vector<StationField> NedapFields() {
  std::vector<StationField> f = {
      {1, 5, kUint8, kCheck, 0, 1, "Sy.", 73},
      {2, 6, kUint8, kNumber, 0, 99, "Grp", 104},
      {3, 7, kUint8, kNumber, 0, 99, "St.", 74},
      {4, 8, kUint8, kCheck, 0, 1, "Con", 130},
      {5, 9, kUint8, kText, 0, 2, "Sco", 131},
      {6, 10, kUint8, kCheck, 0, 1, "Sep", 132},
      {7, 11, kUint8, kNumber, 0, 31, "dd", 133},
      {8, 12, kUint8, kCheck, 0, 1, "Dr", 134},
      {9, 13, kUint8, kCheck, 0, 1, "V1", 135},
      {10, 14, kUint8, kCheck, 0, 1, "V2", 136},
      Shown(15, kUint8, "Br.", 79),
      {11, 16, kUint8, kCheck, 0, 1, "L\xE5st", -1},
  };
  // Three columns from byte 17 give numbers 12 to 23, and the last int16 ends at byte 41, the
  // Nedap record size in Tables.
  AddFeedTable(f, 17, 3, 3, 12, 3);
  return f;
}

// Fields 3, 7 and 8 sit at the big_dutchman_layout offsets that a new StationRecord sets to 1.
std::vector<StationField> BigDutchmanFields() {
  return {
      {1, 2, kUint8, kCheck, 0, 1, "F", 137},
      Shown(3, kInt16, "Cyk.", 47),
      {3, big_dutchman_layout::kMix, kUint8, kNumber, 0, 2, "Mix", 120},
      {4, 6, kUint8, kNumber, 0, 5, "Ku", 138},
      {5, 7, kInt16, kNumber, -100, 200, "Kor", 139},
      Shown(9, kInt16, "Rat", 140),
      {7, big_dutchman_layout::kSection, kUint8, kNumber, 0, 24, "Afd", 169},
      {8, big_dutchman_layout::kGroup, kUint8, kNumber, 0, 99, "Grp", 104},
      Shown(13, kUint8, "Br.", 79),
      {big_dutchman_layout::kFieldS, 14, kUint8, kText, 0, 3, "S", 77},
      {11, 15, kUint8, kNumber, 0, 255, "Tidsfaktor", 148},
      Shown(16, kInt16, "Sidste bes\xF8g", 149),
      Shown(18, kInt16, "Rest", 78),
      Shown(20, kInt16, "Rest", 78),
      Shown(22, kInt16, "Rest", 78),
  };
}

// In the order the sow card shows them.
std::vector<StationField> SchauerFields() {
  return {
      {8, 11, kUint8, kCheck, 0, 1, "Sy.", 73},
      {1, 2, kUint8, kNumber, 0, 99, "St.", 74},
      Shown(12, kInt16, "Grp", 104),
      {2, 3, kUint8, kNumber, 0, 20, "Kurve", 52},
      {3, 4, kInt16, kNumber, 0, 200, "Kor%", 126},
      {4, 6, kUint8, kCheck, 0, 1, "Sel", 127},
      {5, 7, kUint8, kCheck, 0, 1, "Farve", 128},
      {6, 8, kUint8, kShown, 0, 255, "Br.", 79},
      {7, 9, kInt16, kShown, kI16Min, kI16Max, "F.tid", 129},
  };
}

std::vector<StationField> ManneBckFields() {
  std::vector<StationField> f = {
      {1, 4, kUint8, kNumber, 0, 9, "Status", 88},
      {2, 5, kUint8, kNumber, 0, 9, "Type", 39},
      Shown(6, kUint8, "Still", 141),
      {4, 7, kInt16, kDate, kI16Min, kI16Max, "Dato", 12},
      {5, 9, kUint8, kNumber, 0, 4, "Sep", 132},
  };
  // Each pass shifts the byte fields by 1, the int16 fields by 2 and the numbers by 4, so numbers
  // 10 and 14 go unused. For r = 2 the numbered fields are 15, 16 and 17 at offsets 20, 24 and 28.
  for (int r = 0; r < 3; ++r) {
    f.push_back(Shown(10 + 2 * r, kInt16, "Rat", 140));
    f.push_back({7 + 4 * r, 18 + r, kInt8, kNumber, -99, 99, "%Afd", 97});
    f.push_back({8 + 4 * r, 22 + r, kUint8, kNumber, 0, 99, "Dur", 142});
    f.push_back({9 + 4 * r, 26 + r, kUint8, kNumber, 0, 99, "Dage", 121});
    f.push_back(Shown(30 + 2 * r, kInt16, "Forb.", 143));
    f.push_back(Shown(38 + 2 * r, kInt16, "Rest", 78));
  }
  return f;
}

std::vector<StationField> VelosFields() {
  std::vector<StationField> f = {
      {1, 4, kInt16, kNumber, 0, 999, "Grp", 104},
      {2, 6, kInt16, kNumber, 0, 99, "St.", 74},
      {3, 8, kInt16, kText, 0, 4, "Con", 130},
      {4, 10, kUint8, kCheck, 0, 1, "Sep", 132},
      {5, 11, kInt16, kDate, kI16Min, kI16Max, "Dato", 12},
      {6, 13, kInt16, kList, 0, 2, "Type", 155},
      {11, 15, kUint8, kCheck, 0, 1, "L\xE5st", -1},
  };
  // Five columns from byte 16 give numbers 12 to 31 and end at byte 56, the Velos record size.
  // Number 31 is the top bit of its 4-byte change bits.
  AddFeedTable(f, 16, 5, 5, 12, 5);
  return f;
}

// The vectors are declared before `layouts`, so they are built first and the spans can point into
// them. A copy of Tables would keep spans into the original vectors.
struct Tables {
  std::vector<StationField> trans = TransFields(40);
  std::vector<StationField> trans_gilt = TransFields(24);
  std::vector<StationField> dm5020 = Dm5020Fields();
  std::vector<StationField> funki = FunkiFields();
  std::vector<StationField> nedap = NedapFields();
  std::vector<StationField> big_dutchman = BigDutchmanFields();
  std::vector<StationField> schauer = SchauerFields();
  std::vector<StationField> manne_bck = ManneBckFields();
  std::vector<StationField> velos = VelosFields();
  // Entries follow the StationSystem order that LayoutOf indexes by. The numbers are the record
  // size in bytes, then the change-bit width in bytes.
  std::array<StationLayout, 9> layouts = {{
      {StationSystem::kTrans, DataFileId::kTrans, 24, 2, trans},
      {StationSystem::kTransGilt, DataFileId::kPTrans, 24, 2, trans_gilt},
      {StationSystem::kDm5020, DataFileId::kSoData, 24, 2, dm5020},
      {StationSystem::kFunki, DataFileId::kFunkiSow, 9, 1, funki},
      {StationSystem::kNedap, DataFileId::kNedap, 41, 4, nedap},
      {StationSystem::kBigDutchman, DataFileId::kBigDutch, 24, 2, big_dutchman},
      {StationSystem::kSchauer, DataFileId::kSchauer, 14, 2, schauer},
      {StationSystem::kManneBck, DataFileId::kManneBck, 46, 4, manne_bck},
      {StationSystem::kVelos, DataFileId::kVelos, 56, 4, velos},
  }};
};

const Tables& AllTables() {
  // Built on first use and kept until the program ends, so the spans stay valid.
  static const Tables tables;
  return tables;
}

}  // namespace

// `system` must be one of the nine enumerators, since the array index is not checked.
const StationLayout& LayoutOf(StationSystem system) { return AllTables().layouts[static_cast<size_t>(system)]; }

const StationField* FindField(StationSystem system, int number) {
  // Number 0 marks fields without a change bit, so 0 and negatives find nothing rather than the
  // first shown field.
  if (number <= 0) return nullptr;
  for (const StationField& f : LayoutOf(system).fields) {
    if (f.number == number) return &f;
  }
  return nullptr;
}

}  // namespace veltrano::trugo
