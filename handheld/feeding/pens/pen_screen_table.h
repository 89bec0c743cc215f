// What a maker's pen screen is: its pen file, its field table, its views,
// filters and detail layout, and the few rules of its own (which pens a view
// lists, which cells are grey, what an activation opens). PenScreenModel
// runs every pen screen from one of these; a maker's table overrides only
// what differs from the defaults below. See docs/pen-screens.md.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "handheld/datastore/data_file_table.h"
#include "handheld/feeding/pens/pen_field.h"

namespace veltrano::trugo {

// The filter values a screen holds: 20 numbers (slots) and one text.
struct PenFilters {
  std::array<double, 20> values{};
  std::string text;
};

// One cell as the grids show it.
struct PenCell {
  std::string text;
  bool grey = false;       // background 0xBFBFBF, else white
  bool read_only = false;  // the grid's read-only state bit
  int edit_limit = 0;
  int field = -1;          // descriptor number; -1 for labels and empty cells
  std::vector<std::string> choices;  // a drop-down cell's texts (8-bit); empty for a text cell
};

// One row of the detail: the descriptors of the left and right pair (-1: an
// empty grey pair) and the row's height in pixels.
struct PenDetailRow {
  int left = -1;
  int right = -1;
  int height = 18;
};

// Where an activation happened: the overview (grid row and column) or the
// detail (its row and column).
struct PenPlace {
  bool in_detail = false;
  int row = 0;
  int column = 0;
};

enum class PenAction {
  kNothing,
  kOpenDetail,
  kOpenSubGrid,  // the maker's small sub-grid (DM5020: the halves)
  kSowsInPen,    // the list of the sows standing in the pen
  kPickCurve,    // a pick list of curve names (DM6000)
};

struct PenStoreResult {
  bool stored = false;   // false: the field is not in the record, nothing changed
  bool rebuild = false;  // the whole row or detail must be shown again
};

class PenScreenTable {
 public:
  virtual ~PenScreenTable() = default;

  // --- The file ---------------------------------------------------------
  virtual DataFileId file() const = 0;
  virtual int key_offset() const = 0;  // int16 pen number
  virtual int change_word_size() const { return 2; }

  // --- Fields and views -------------------------------------------------
  virtual std::span<const PenFieldDescriptor> fields() const = 0;
  const PenFieldDescriptor& field(int number) const { return fields()[static_cast<size_t>(number)]; }
  virtual int view_count() const = 0;
  virtual std::string ViewText(int view) const = 0;
  // Descriptor numbers of the overview columns, column 0 first (the pen
  // number).
  virtual std::vector<int> Columns(int view) const = 0;
  virtual int fixed_columns() const { return 1; }
  // The column's label: text table 6 at the field's label row, as 8-bit
  // text (the grids keep the code page's bytes; so do all texts here).
  virtual std::string Label(int field) const;

  // --- Filters and listing ----------------------------------------------
  // The reset values: when the list opens (`view_changed` false) and after a
  // change of view. Default: all 0, no text.
  virtual void ResetFilters(PenFilters& filters, bool view_changed) const;
  virtual bool Lists(const PenRecord& record, int view, const PenFilters& filters) const = 0;
  // The filter row's text for a column's field (empty without a slot).
  virtual std::string FilterCellText(int field, const PenFilters& filters) const;
  // Stores a typed filter value for the field (default: ParseDecimal into
  // its slot). False when the field has no filter.
  virtual bool StoreFilter(int field, std::string_view typed, PenFilters& filters) const;

  // --- Cells ------------------------------------------------------------
  // A value cell. Default: the field's text, grey and read-only when the
  // field is never edited (change bit 0), white and editable otherwise.
  virtual PenCell ValueCell(const PenRecord& record, int field, bool in_detail) const;
  virtual std::vector<PenDetailRow> DetailRows(const PenRecord& record) const = 0;
  virtual std::array<int, 4> DetailColumnWidths() const = 0;
  // Where the detail's focus goes when it opens: (row, column).
  virtual std::array<int, 2> DetailFocus(bool single_pen) const;

  // --- Activation and storing -------------------------------------------
  // Default: an overview row opens the detail; the detail does nothing.
  virtual PenAction Activate(const PenRecord& record, int field, const PenPlace& place) const;
  // Default: StoreFieldText and the field's change bit.
  virtual PenStoreResult StoreEdit(PenRecord& record, int field, std::string_view prepared) const;

  // --- The sub-grid (none by default) -----------------------------------
  virtual std::vector<std::vector<PenCell>> SubGridCells(const PenRecord& record) const;
  virtual std::vector<int> SubGridRowHeights() const { return {}; }
  virtual std::vector<int> SubGridColumnWidths() const { return {}; }
  virtual PenStoreResult StoreSubGridEdit(PenRecord& record, int row, int column, std::string_view prepared) const;
};

}  // namespace veltrano::trugo
