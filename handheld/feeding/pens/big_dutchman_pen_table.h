// The Big Dutchman pen screen's table: the 31-byte pen records of
// "BigDuSti.dat", three views, five equality filters and the read-only
// rules that the curves and the two lock bytes decide.
#pragma once

#include "handheld/feeding/pens/pen_screen_table.h"

namespace veltrano::trugo {

namespace big_dutchman_pen {
inline constexpr int kRecordSize = 31;
inline constexpr int kMix1 = 2;
inline constexpr int kMix2 = 3;
inline constexpr int kCurve1 = 4;
inline constexpr int kCurve2 = 5;
inline constexpr int kAnimals = 14;  // int16; the screen shows and edits its low byte
inline constexpr int kSkip = 16;
inline constexpr int kSows = 21;
inline constexpr int kPen = 23;
inline constexpr int kLockA = 25;
inline constexpr int kLockB = 30;

enum Field {
  kFieldMix1, kFieldMix2, kFieldCurve1, kFieldCurve2, kFieldDeviation, kFieldDays, kFieldReduction,
  kFieldAnimals, kFieldSkip, kFieldWeight, kFieldSows, kFieldPiglets, kFieldPen, kFieldFeedUnits,
};
}  // namespace big_dutchman_pen

class BigDutchmanPenTable : public PenScreenTable {
 public:
  DataFileId file() const override { return DataFileId::kBigDuSti; }
  int key_offset() const override { return big_dutchman_pen::kPen; }
  std::span<const PenFieldDescriptor> fields() const override;
  int view_count() const override { return 3; }
  std::string ViewText(int view) const override;
  std::vector<int> Columns(int view) const override;
  std::string Label(int field) const override;

  bool Lists(const PenRecord& record, int view, const PenFilters& filters) const override;
  PenCell ValueCell(const PenRecord& record, int field, bool in_detail) const override;
  std::vector<PenDetailRow> DetailRows(const PenRecord& record) const override;
  std::array<int, 4> DetailColumnWidths() const override { return {50, 46, 50, 46}; }
  // Every edit shows the whole row or detail again: the curves and "Mix" 1
  // decide which cells are read-only.
  PenStoreResult StoreEdit(PenRecord& record, int field, std::string_view prepared) const override;

  // The field's read-only rule (0-9) holds for this record.
  static bool IsReadOnly(const PenRecord& record, int rule);
};

}  // namespace veltrano::trugo
