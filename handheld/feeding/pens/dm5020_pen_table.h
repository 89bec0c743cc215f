// The DM5020 pen screen's table: the pen records of "StiData.dat" (or of
// the second feeding computer's "StiData2.dat"), their 19 fields, the four
// views, the eight filters, the detail per pen type, mixed pens and the
// halves A and B of a NORM pen.
#pragma once

#include <cstdint>

#include "handheld/feeding/pens/pen_screen_table.h"

namespace veltrano::trugo {

namespace dm5020_pen {
// Field offsets of the pen record.
inline constexpr int kStatus = 2;  // low nibble the pen type, high nibble mixed
inline constexpr int kMarks = 3;   // the handheld's marks of the two late fields
inline constexpr int kCountA = 4;
inline constexpr int kCountB = 5;
inline constexpr int kWeightA = 6;
inline constexpr int kWeightB = 10;
inline constexpr int kCurveNorm = 14;
inline constexpr int kCurveOther = 15;
inline constexpr int kPen = 48;
// Marks in the byte at kMarks for the two fields the change word has no bit
// for; the stored values themselves stay as typed.
inline constexpr uint8_t kFeedTimeMark = 0x01;
inline constexpr uint8_t kPenDaysMark = 0x02;

// Descriptor numbers.
enum Field {
  kFieldPen = 0,
  kFieldSows = 1,
  kFieldCycleDay = 2,
  kFieldCount = 3,
  kFieldWeight = 4,
  kFieldFeedUnits = 5,
  kFieldDeviation = 6,
  kFieldSickPercent = 7,
  kFieldSickDays = 8,
  kFieldFeedDays = 9,
  kFieldCurve = 10,
  kFieldPlan = 11,
  kFieldRecord = 12,
  kFieldKgTotal = 13,
  kFieldFuTotal = 14,
  kFieldManualKg = 15,
  kFieldType = 16,
  kFieldFeedTime = 17,
  kFieldPenDays = 18,
};

// The DM5020 kinds of the descriptors (maker_kind).
enum Kind {
  kKindCurve = 0,
  kKindByte = 1,
  kKindWord = 2,
  kKindFloat = 4,
  kKindPenType = 5,
  kKindCount = 6,
  kKindWeight = 7,
};

// Pen type (status mod 16).
inline int PenType(uint8_t status) { return status % 16; }
}  // namespace dm5020_pen

class Dm5020PenTable : public PenScreenTable {
 public:
  // `second_data_set`: "StiData2.dat" (no sows-in-pen list); `halves_mode`:
  // bit 1 ("Pen AB") of the settings' display options.
  Dm5020PenTable(bool second_data_set, bool halves_mode)
      : second_data_set_(second_data_set), halves_mode_(halves_mode) {}

  DataFileId file() const override { return second_data_set_ ? DataFileId::kStiData2 : DataFileId::kStiData; }
  int key_offset() const override { return dm5020_pen::kPen; }
  std::span<const PenFieldDescriptor> fields() const override;
  int view_count() const override { return 4; }
  std::string ViewText(int view) const override;
  std::vector<int> Columns(int view) const override;

  void ResetFilters(PenFilters& filters, bool view_changed) const override;
  bool Lists(const PenRecord& record, int view, const PenFilters& filters) const override;

  PenCell ValueCell(const PenRecord& record, int field, bool in_detail) const override;
  std::vector<PenDetailRow> DetailRows(const PenRecord& record) const override;
  std::array<int, 4> DetailColumnWidths() const override { return {50, 44, 50, 48}; }
  std::array<int, 2> DetailFocus(bool single_pen) const override;

  PenAction Activate(const PenRecord& record, int field, const PenPlace& place) const override;
  PenStoreResult StoreEdit(PenRecord& record, int field, std::string_view prepared) const override;

  std::vector<std::vector<PenCell>> SubGridCells(const PenRecord& record) const override;
  std::vector<int> SubGridRowHeights() const override { return {18, 18, 9, 18}; }
  std::vector<int> SubGridColumnWidths() const override { return {20, 44, 50}; }
  PenStoreResult StoreSubGridEdit(PenRecord& record, int row, int column, std::string_view prepared) const override;

  // A pen keeps two halves when the option is on and its status is exactly 1.
  bool InHalves(const PenRecord& record) const;
  // Count A + count B, and the weighted mean weight (single precision; 0
  // without animals).
  static int HalvesCount(const PenRecord& record);
  static float HalvesWeight(const PenRecord& record);
  // The pen-type text: "NORM", "MAN", "SO", "RSO", "MULTI", with "M" before
  // it for a mixed pen.
  static std::string PenTypeText(uint8_t status);

 private:
  bool IsBlank(int field, int type, bool in_detail) const;
  bool IsReadOnly(const PenRecord& record, int field, int type, bool in_detail) const;

  bool second_data_set_;
  bool halves_mode_;
};

}  // namespace veltrano::trugo
