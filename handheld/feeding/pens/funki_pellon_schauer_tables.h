// The pen screens of the three feeding systems the handheld does not reach
// over the network: Funki ("FunkiPen.dat"), Pellon ("PellonP.dat") and
// Schauer ("SchauerP.dat"). Each screen keeps its own filter semantics: they
// differ on purpose.
#pragma once

#include "handheld/feeding/pens/pen_screen_table.h"

namespace veltrano::trugo {

// Funki pen screen. Its records are kRecordSize bytes long, and the pen number is the 16-bit value
// at key_offset 2, the same place where the test helper writes it.
class FunkiPenTable : public PenScreenTable {
 public:
  static constexpr int kRecordSize = 91;
  // Field numbers that Columns, Lists, DetailRows and the model's column lookups work with. The
  // test finds overview columns by these values.
  enum Field {
    // In the test, kFieldDeviation's filter starts at "-99" and acts as a lower bound: typing "-5"
    // drops a pen at -6 but keeps pens at -5 and 0.
    kFieldPen, kFieldCycle, kFieldWeight, kFieldSows, kFieldCount, kFieldBlend, kFieldDay, kFieldDeviation,
    kFieldDoKg, kFieldDevPercent, kFieldSdy, kFieldUnit, kFieldSum, kFieldFixKg, kFieldVs, kFieldSec,
    // kFieldMultiF is text that runs to the record's end when no zero byte stops it. It is always
    // shown read-only in the test.
    kFieldGroup, kFieldCurve, kFieldMultiF,
  };

  DataFileId file() const override { return DataFileId::kFunkiPen; }
  int key_offset() const override { return 2; }
  std::span<const PenFieldDescriptor> fields() const override;
  // The test's view 2 shows 18 columns, one fewer than the number of fields, because it leaves out
  // "Søer".
  int view_count() const override { return 3; }
  std::string ViewText(int view) const override;
  std::vector<int> Columns(int view) const override;
  void ResetFilters(PenFilters& filters, bool view_changed) const override;
  bool Lists(const PenRecord& record, int view, const PenFilters& filters) const override;
  std::vector<PenDetailRow> DetailRows(const PenRecord& record) const override;
  std::array<int, 4> DetailColumnWidths() const override { return {48, 40, 40, 72}; }
};

class PellonPenTable : public PenScreenTable {
 public:
  // Pellon records are 20 bytes long, with the 16-bit pen number at offset 4.
  static constexpr int kRecordSize = 20;
  enum Field {
    kFieldHiddenPen, kFieldFn, kFieldCir, kFieldPen, kFieldCurve, kFieldDays, kFieldCount, kFieldDead,
    // kFieldGroup is stored as text. The test shows an edit of "XYZ" kept to two characters.
    kFieldSold, kFieldGroup, kFieldDeviation,
  };

  DataFileId file() const override { return DataFileId::kPellonP; }
  int key_offset() const override { return 4; }
  std::span<const PenFieldDescriptor> fields() const override;
  int view_count() const override { return 2; }
  std::string ViewText(int view) const override;
  std::vector<int> Columns(int view) const override;
  // With this table, overview column 0 has width 0 and an empty header in the test.
  int fixed_columns() const override { return 4; }
  std::string Label(int field) const override;
  void ResetFilters(PenFilters& filters, bool view_changed) const override;
  bool Lists(const PenRecord& record, int view, const PenFilters& filters) const override;
  // "Grp" filters by its text.
  std::string FilterCellText(int field, const PenFilters& filters) const override;
  // In the test, "AB" typed in the group column lists only pens with that group. An empty entry
  // lists them all again.
  bool StoreFilter(int field, std::string_view typed, PenFilters& filters) const override;
  std::vector<PenDetailRow> DetailRows(const PenRecord& record) const override;
  std::array<int, 4> DetailColumnWidths() const override { return {48, 45, 45, 45}; }
};

class SchauerPenTable : public PenScreenTable {
 public:
  // Schauer records are 24 bytes long, with the 16-bit pen number at offset 2.
  static constexpr int kRecordSize = 24;
  enum Field {
    // kFieldWeight is held in thousandths: "45,67" is stored as 45670 and shown as "45.7".
    kFieldPen, kFieldCount, kFieldWeight, kFieldDays, kFieldCurve, kFieldGroup, kFieldPct, kFieldCorPct,
    kFieldDesPct, kFieldMaxPct,
  };

  DataFileId file() const override { return DataFileId::kSchauerP; }
  int key_offset() const override { return 2; }
  std::span<const PenFieldDescriptor> fields() const override;
  int view_count() const override { return 2; }
  std::string ViewText(int view) const override;
  std::vector<int> Columns(int view) const override;
  // "Kurve" reads Kurve1 (numbered by its descriptor: 1 even, 2 odd).
  std::string Label(int field) const override;
  static std::string FieldLabel(int field, int label_row);
  // For the curve column the filter starts at "-1". In the test, "0" keeps only pens on curve 0
  // and "-1" lists them all again.
  void ResetFilters(PenFilters& filters, bool view_changed) const override;
  bool Lists(const PenRecord& record, int view, const PenFilters& filters) const override;
  std::vector<PenDetailRow> DetailRows(const PenRecord& record) const override;
  std::array<int, 4> DetailColumnWidths() const override { return {48, 45, 45, 45}; }
  // "Vægt" and "Dage" show the stored value again after an edit.
  PenStoreResult StoreEdit(PenRecord& record, int field, std::string_view prepared) const override;
};

}  // namespace veltrano::trugo
