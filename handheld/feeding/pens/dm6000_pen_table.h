// The DM6000 pen screen's table: the 60-byte pen records of "DM6000.dat"
// with their 32-bit dirty word, the pig and sow views (split at pen 1000),
// the curve names stored in the same file, and the "Status" choice.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "handheld/feeding/pens/pen_screen_table.h"

namespace veltrano::trugo {

class DataFileSet;

namespace dm6000_pen {
inline constexpr int kRecordSize = 60;
inline constexpr int kPen = 4;
inline constexpr int kStatus = 14;
inline constexpr int kCurve = 26;
inline constexpr int kRecordCurve = 30;
inline constexpr int kCurveNames = 80;
inline constexpr int kCurveNameSize = 16;
inline constexpr int kSowPensFrom = 1000;

enum Field {
  kFieldPen, kFieldSort, kFieldDeviation, kFieldSickPercent, kFieldSickDays, kFieldStatus, kFieldWeight,
  kFieldAge, kFieldSows, kFieldCount, kFieldCurve, kFieldGroup, kFieldRecord, kFieldPhase, kFieldPhasePercent,
  kFieldPm, kFieldFeedUnits, kFieldKgTotal,
  kFieldEnd,          // the overview's last column of width 0
  kFieldCycle,        // "Alder" shown as "Cyk." in the sow view
  kFieldPiglets,      // "Stk." shown as "Grise" in the sow view
};
}  // namespace dm6000_pen

// The names of a curve pick list: `count` names from name `first`.
struct CurvePick {
  int first = 0;
  int count = 0;
  int offset = 0;  // the record's curve number
  uint32_t bit = 0;
};

class Dm6000PenTable : public PenScreenTable {
 public:
  // `curve_names`: the 80 names stored behind the header (8-bit texts).
  explicit Dm6000PenTable(std::vector<std::string> curve_names) : names_(std::move(curve_names)) {}

  DataFileId file() const override { return DataFileId::kDm6000; }
  int key_offset() const override { return dm6000_pen::kPen; }
  int change_word_size() const override { return 4; }
  std::span<const PenFieldDescriptor> fields() const override;
  int view_count() const override { return 2; }
  std::string ViewText(int view) const override;
  std::vector<int> Columns(int view) const override;
  std::string Label(int field) const override;

  void ResetFilters(PenFilters& filters, bool view_changed) const override;
  // The filter values are kept and shown, not applied.
  bool Lists(const PenRecord& record, int view, const PenFilters& filters) const override;
  PenCell ValueCell(const PenRecord& record, int field, bool in_detail) const override;
  std::vector<PenDetailRow> DetailRows(const PenRecord& record) const override;
  std::array<int, 4> DetailColumnWidths() const override { return {40, 35, 40, 85}; }
  PenAction Activate(const PenRecord& record, int field, const PenPlace& place) const override;
  PenStoreResult StoreEdit(PenRecord& record, int field, std::string_view prepared) const override;

  // The curve name a record's curve field shows: empty for 0 or less, "???"
  // for a number beyond the names of its kind.
  std::string CurveName(const PenRecord& record, int field) const;
  // The pick list of a "Kurve" or "Rep." field, and the choice stored with
  // its dirty bit.
  std::optional<CurvePick> PickFor(const PenRecord& record, int field) const;
  void StoreCurve(PenRecord& record, const CurvePick& pick, int16_t number) const;
  // The "Status" texts of the handheld's language (8-bit): 1, 2, 3.
  static std::vector<std::string> StatusChoices();

 private:
  std::vector<std::string> names_;
};

// The 80 curve names of "DM6000.dat" (fewer when the file is short).
std::vector<std::string> ReadDm6000CurveNames(const DataFileSet& files);

}  // namespace veltrano::trugo
