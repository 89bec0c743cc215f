/*
 * Keeps the grid's model: rows of owned cells with per-row heights and per-column widths, four
 * default cells chosen by fixed row and column, a set of selected positions and the modified
 * flags. SetRowCount and SetColumnCount create cells from the default cell class, and the fixed
 * counts then stamp fixed bits on the cells they cover. In virtual mode no cells are stored: only
 * the sizes are kept, GetCell asks VirtualCell, and setters that go through StoredCell fail.
 * Sorting moves whole rows with a recursive quicksort and tells every moved cell its new place.
 */
#include "handheld/grid/GridCore.h"

#include <algorithm>
#include <cstdint>
#include <new>

#include "handheld/grid/GridCell.h"
#include "handheld/grid/GridCellCheck.h"
#include "handheld/grid/GridSysColours.h"
#include "handheld/grid/GridText.h"
#include "platform/base/text.h"

namespace veltrano::trugo::grid {

namespace {
// Right-aligned single-line text, the grid's default for every cell.
constexpr uint32_t kGridDefaultFormat = fmt::kRight | fmt::kVCenter | fmt::kSingleLine | fmt::kNoPrefix;
}  // namespace

GridCore::GridCore(int32_t rows, int32_t cols, int32_t fixedRows, int32_t fixedCols)
    : m_crGridBack(syscolour::Current().buttonShadow),
      m_pDefaultCellClass(&CGridCell::kClass),
      m_cellDefault(std::make_unique<CGridDefaultCell>()),
      m_cellFixedColumnDefault(std::make_unique<CGridDefaultCell>()),
      m_cellFixedRowDefault(std::make_unique<CGridDefaultCell>()),
      m_cellCornerDefault(std::make_unique<CGridDefaultCell>()),
      m_crWindowText(syscolour::Current().windowText),
      m_crWindow(syscolour::Current().window),
      m_crButtonFace(syscolour::Current().buttonFace),
      m_crButtonShadow(syscolour::Current().buttonShadow) {
  // All four defaults start with window text on button face and the grid's default text format.
  for (CGridDefaultCell* cell : {m_cellDefault.get(), m_cellFixedColumnDefault.get(),
                                 m_cellFixedRowDefault.get(), m_cellCornerDefault.get()}) {
    cell->SetOwnerGrid(this);
    cell->SetForeColour(m_crWindowText);
    cell->SetBackColour(m_crButtonFace);
    cell->SetTextFormat(kGridDefaultFormat);
  }
  // Only the scrollable default takes the window colour as background; the three fixed defaults
  // keep button face.
  m_cellDefault->SetBackColour(m_crWindow);
  m_crGridBack = m_crButtonShadow;
  SetDefaultCellMargin(1);
  // Counts come after the defaults because new rows and columns take their sizes from the main
  // default cell. With no columns yet, SetRowCount adds empty rows and SetColumnCount then fills
  // every row; the fixed counts come last so they can mark cells that already exist.
  SetRowCount(rows);
  SetColumnCount(cols);
  SetFixedRowCount(fixedRows);
  SetFixedColumnCount(fixedCols);
}

void GridCore::OnSettingChange(const syscolour::SystemColours& now) {
  // Colours a screen chose itself stay; those that followed the system
  // follow it on.
  for (CGridDefaultCell* cell : {m_cellDefault.get(), m_cellFixedColumnDefault.get(),
                                 m_cellFixedRowDefault.get(), m_cellCornerDefault.get()}) {
    // A colour follows the system only while it still equals the last known system value. A back
    // colour is compared with the window colour only, so a button-face background is left as it
    // is.
    if (cell->GetForeColour() == m_crWindowText) cell->SetForeColour(now.windowText);
    if (cell->GetBackColour() == m_crWindow) cell->SetBackColour(now.window);
  }
  if (m_crGridBack == m_crButtonShadow) m_crGridBack = now.buttonShadow;
  // The stored system colours are updated after the comparisons, since they are what tells a
  // followed colour from a chosen one.
  m_crWindowText = now.windowText;
  m_crWindow = now.window;
  m_crButtonFace = now.buttonFace;
  m_crButtonShadow = now.buttonShadow;
  InvalidateGrid();
}

GridCore::~GridCore() {
  // Cells are destroyed without notifications: the screen may be gone.
  m_notifySink = nullptr;
  m_arRows.clear();
}

// --- counts and rows ---

bool GridCore::SetRowCount(int32_t n) {
  // A negative count is refused. An unchanged count returns at once, without marking the grid
  // modified or repainting.
  if (n < 0) return false;
  if (n == m_nRowCount) return true;
  InvalidateTopLeft();
  // Fixed rows cannot outnumber rows, and a focus inside a removed row is dropped.
  if (n < m_nFixedRowCount) m_nFixedRowCount = n;
  if (m_focusCell.row >= n) SetFocusCell(-1, -1);
  bool result = true;
  if (m_bVirtualMode) {
    // Sizes only: the screen supplies every cell when it is drawn.
    m_arRowHeights.resize(static_cast<size_t>(n), m_cellDefault->GetDefaultHeight());
    m_nRowCount = n;
  } else if (n < m_nRowCount) {
    // Cells are destroyed before the rows are cut, so DestroyCell also takes their positions out
    // of the selected set.
    for (int32_t row = n; row < m_nRowCount; ++row) {
      for (int32_t col = 0; col < static_cast<int32_t>(m_arRows[row].size()); ++col) {
        DestroyCell(row, col);
      }
    }
    m_arRows.resize(static_cast<size_t>(n));
    m_arRowHeights.resize(static_cast<size_t>(n));
    m_nRowCount = n;
  } else {
    try {
      m_arRowHeights.reserve(static_cast<size_t>(n));
      m_arRows.reserve(static_cast<size_t>(n));
      // m_nRowCount grows only after a row and all its cells exist, so it always counts finished
      // rows; the catch depends on that to cut off a half-built row.
      while (m_nRowCount < n) {
        const int32_t row = m_nRowCount;
        GridRow cells;
        cells.reserve(static_cast<size_t>(m_nColumnCount));
        m_arRows.push_back(std::move(cells));
        m_arRowHeights.push_back(m_cellDefault->GetDefaultHeight());
        for (int32_t col = 0; col < m_nColumnCount; ++col) {
          m_arRows[row].push_back(CreateCell(row, col));
        }
        ++m_nRowCount;
      }
    } catch (const std::bad_alloc&) {
      // Keep the finished rows only, so that counts and cells agree.
      m_arRows.resize(static_cast<size_t>(m_nRowCount));
      m_arRowHeights.resize(static_cast<size_t>(m_nRowCount));
      result = false;
    }
  }
  // Any count change marks the whole grid modified, which also clears the sorted column.
  MarkModified(true, -1, -1);
  UpdateScrollBars();
  InvalidateGrid();
  return result;
}

bool GridCore::SetColumnCount(int32_t n) {
  if (n < 0) return false;
  if (n == m_nColumnCount) return true;
  InvalidateTopLeft();
  if (n < m_nFixedColumnCount) m_nFixedColumnCount = n;
  if (m_focusCell.col >= n) SetFocusCell(-1, -1);
  bool result = true;
  const int32_t old = m_nColumnCount;
  if (m_bVirtualMode) {
    m_arColumnWidths.resize(static_cast<size_t>(n), m_cellDefault->GetDefaultWidth());
    m_nColumnCount = n;
  } else if (n < old) {
    for (int32_t row = 0; row < m_nRowCount; ++row) {
      for (int32_t col = n; col < old; ++col) DestroyCell(row, col);
      m_arRows[row].resize(static_cast<size_t>(n));
    }
    m_arColumnWidths.resize(static_cast<size_t>(n));
    m_nColumnCount = n;
  } else {
    try {
      // Widths are resized first and then each row gets its new cells; m_nColumnCount changes only
      // once every row has them.
      m_arColumnWidths.resize(static_cast<size_t>(n), m_cellDefault->GetDefaultWidth());
      for (int32_t row = 0; row < m_nRowCount; ++row) {
        m_arRows[row].reserve(static_cast<size_t>(n));
        for (int32_t col = old; col < n; ++col) m_arRows[row].push_back(CreateCell(row, col));
      }
      m_nColumnCount = n;
    } catch (const std::bad_alloc&) {
      // Take the new columns back out of every row, so that counts and
      // cells agree.
      for (int32_t row = 0; row < m_nRowCount; ++row) {
        if (m_arRows[row].size() > static_cast<size_t>(old)) {
          m_arRows[row].resize(static_cast<size_t>(old));
        }
      }
      m_arColumnWidths.resize(static_cast<size_t>(old));
      result = false;
    }
  }
  MarkModified(true, -1, -1);
  UpdateScrollBars();
  InvalidateGrid();
  return result;
}

bool GridCore::SetFixedRowCount(int32_t n) {
  if (n < 0) return false;
  if (n == m_nFixedRowCount) return true;
  ResetSelectedRange();
  InvalidateTopLeft();
  // Growing the fixed rows past the row count grows the grid first. If that fails, the fixed count
  // stays as it was.
  if (m_nRowCount < n && !SetRowCount(n)) return false;
  // A focus that would now lie in a fixed row is dropped. A focus already at -1 passes this test
  // too and is simply set again.
  if (m_focusCell.row < n) SetFocusCell(-1, -1);
  const int32_t old = m_nFixedRowCount;
  if (n > old) {
    for (int32_t row = old; row < n; ++row) {
      for (int32_t col = 0; col < m_nColumnCount; ++col) {
        CGridCellBase* cell = StoredCell(row, col);
        if (!cell) continue;
        // Cells entering the fixed rows gain kFixed and kFixedRow, and their own colours are reset
        // to kDefaultColour.
        cell->SetStateBits(cell->GetStateBits() | state::kFixed | state::kFixedRow);
        cell->SetBackColour(kDefaultColour);
        cell->SetForeColour(kDefaultColour);
      }
    }
  } else {
    for (int32_t row = n; row < old; ++row) {
      for (int32_t col = 0; col < m_nColumnCount; ++col) {
        CGridCellBase* cell = StoredCell(row, col);
        if (!cell) continue;
        // A cell that stays in a fixed column keeps kFixed and its colours and only loses
        // kFixedRow. Example: with one fixed column, cell (2, 0) leaving the fixed rows is still a
        // fixed cell.
        if (col < m_nFixedColumnCount) {
          cell->SetStateBits(cell->GetStateBits() & ~state::kFixedRow);
        } else {
          cell->SetStateBits(cell->GetStateBits() & ~(state::kFixed | state::kFixedRow));
          cell->SetBackColour(kDefaultColour);
          cell->SetForeColour(kDefaultColour);
        }
      }
    }
  }
  m_nFixedRowCount = n;
  InvalidateGrid();
  return true;
}

bool GridCore::SetFixedColumnCount(int32_t n) {
  if (n < 0) return false;
  if (n == m_nFixedColumnCount) return true;
  if (m_nColumnCount < n && !SetColumnCount(n)) return false;
  if (m_focusCell.col < n) SetFocusCell(-1, -1);
  ResetSelectedRange();
  InvalidateTopLeft();
  const int32_t old = m_nFixedColumnCount;
  for (int32_t row = 0; row < m_nRowCount; ++row) {
    if (n > old) {
      for (int32_t col = old; col < n; ++col) {
        CGridCellBase* cell = StoredCell(row, col);
        if (!cell) continue;
        cell->SetStateBits(cell->GetStateBits() | state::kFixed | state::kFixedColumn);
        cell->SetBackColour(kDefaultColour);
        cell->SetForeColour(kDefaultColour);
      }
    } else {
      for (int32_t col = n; col < old; ++col) {
        CGridCellBase* cell = StoredCell(row, col);
        if (!cell) continue;
        // Mirrors the row case: a cell still in a fixed row keeps kFixed and loses only
        // kFixedColumn.
        if (row < m_nFixedRowCount) {
          cell->SetStateBits(cell->GetStateBits() & ~state::kFixedColumn);
        } else {
          cell->SetStateBits(cell->GetStateBits() & ~(state::kFixed | state::kFixedColumn));
          cell->SetBackColour(kDefaultColour);
          cell->SetForeColour(kDefaultColour);
        }
      }
    }
  }
  m_nFixedColumnCount = n;
  InvalidateGrid();
  return true;
}

bool GridCore::DeleteRow(int32_t row) {
  if (row < 0 || row >= m_nRowCount) return false;
  ResetSelectedRange();
  if (!m_bVirtualMode) {
    for (int32_t col = 0; col < static_cast<int32_t>(m_arRows[row].size()); ++col) {
      DestroyCell(row, col);
    }
    m_arRows.erase(m_arRows.begin() + row);
  }
  // Heights are erased in virtual mode too, since sizes are all that mode keeps per row.
  m_arRowHeights.erase(m_arRowHeights.begin() + row);
  --m_nRowCount;
  // A deleted fixed row takes one from the fixed count, so the row that moves up keeps its kind.
  // Example: with 2 fixed rows, deleting row 0 moves fixed row 1 to index 0, and the count of 1
  // still covers it.
  if (row < m_nFixedRowCount) --m_nFixedRowCount;
  // The rows below moved up: their cells learn their new place.
  if (!m_bVirtualMode) {
    for (int32_t r = row; r < m_nRowCount; ++r) TellPositions(r);
  }
  UpdateScrollBars();
  MarkModified(true, -1, -1);
  return true;
}

void GridCore::RemoveScrollableRows() {
  ResetSelectedRange();
  // Deleting from the bottom up leaves the indices of the rows still to delete unchanged and
  // leaves no rows below to renumber; the fixed rows stay.
  for (int32_t row = m_nRowCount - 1; row >= m_nFixedRowCount; --row) DeleteRow(row);
}

bool GridCore::ClearGrid() {
  ResetSelectedRange();
  m_arRowHeights.clear();
  m_arColumnWidths.clear();
  for (int32_t row = 0; row < static_cast<int32_t>(m_arRows.size()); ++row) {
    for (int32_t col = 0; col < static_cast<int32_t>(m_arRows[row].size()); ++col) {
      DestroyCell(row, col);
    }
  }
  m_arRows.clear();
  // Focus is reset directly, and every count, fixed ones included, goes to zero.
  m_focusCell = CellId();
  m_nRowCount = m_nColumnCount = m_nFixedRowCount = m_nFixedColumnCount = 0;
  UpdateScrollBars();
  MarkModified(true, -1, -1);
  return true;
}

// --- cells ---

CGridCellBase* GridCore::GetCell(int32_t row, int32_t col) const {
  // In virtual mode any position inside the counts gets its cell from VirtualCell; outside the
  // counts the result is null.
  if (m_bVirtualMode) return IsCellInGrid(row, col) ? VirtualCell(row, col) : nullptr;
  return StoredCell(row, col);
}

CGridCellBase* GridCore::StoredCell(int32_t row, int32_t col) const {
  if (m_bVirtualMode || !IsCellInGrid(row, col)) return nullptr;
  const GridRow& cells = m_arRows[static_cast<size_t>(row)];
  // Guards a row that holds fewer cells than the column count.
  if (col >= static_cast<int32_t>(cells.size())) return nullptr;
  return cells[static_cast<size_t>(col)].get();
}

CGridDefaultCell* GridCore::GetDefaultCell(bool fixedRow, bool fixedCol) const {
  // Cells in both fixed rows and fixed columns use the corner default.
  if (fixedRow && fixedCol) return m_cellCornerDefault.get();
  if (fixedRow) return m_cellFixedRowDefault.get();
  if (fixedCol) return m_cellFixedColumnDefault.get();
  return m_cellDefault.get();
}

std::unique_ptr<CGridCellBase> GridCore::CreateCell(int32_t row, int32_t col) {
  if (!m_pDefaultCellClass) return nullptr;
  std::unique_ptr<CGridCellBase> cell = m_pDefaultCellClass->create();
  if (!cell) return nullptr;
  // Owner and fixed bits are set before the defaults are asked for, because the default cell is
  // chosen by those bits; the cell then copies its default's text format. Cells created while the
  // fixed counts are still zero, as in the constructor, get no fixed bits here.
  cell->SetOwnerGrid(this);
  cell->SetPosition(row, col);
  uint32_t bits = cell->GetStateBits();
  if (col < m_nFixedColumnCount) bits |= state::kFixed | state::kFixedColumn;
  if (row < m_nFixedRowCount) bits |= state::kFixed | state::kFixedRow;
  cell->SetStateBits(bits);
  if (CGridDefaultCell* defaults = cell->GetDefaults()) {
    cell->SetTextFormat(defaults->GetTextFormat());
  }
  return cell;
}

void GridCore::DestroyCell(int32_t row, int32_t col) {
  // Clearing the state first takes the position out of the selected set, even where no cell is
  // stored.
  SetCellState(row, col, 0);
  if (row < 0 || col < 0 || row >= static_cast<int32_t>(m_arRows.size())) return;
  GridRow& cells = m_arRows[static_cast<size_t>(row)];
  // The slot stays in the row as an empty pointer; callers that shrink the grid resize or erase
  // the row afterwards.
  if (col < static_cast<int32_t>(cells.size())) cells[static_cast<size_t>(col)].reset();
}

bool GridCore::SetCellType(int32_t row, int32_t col, const GridCellClass& cls) {
  if (m_bVirtualMode || !IsCellInGrid(row, col)) return false;
  std::unique_ptr<CGridCellBase> cell = cls.create();
  if (!cell) return false;
  GridRow& cells = m_arRows[static_cast<size_t>(row)];
  if (col >= static_cast<int32_t>(cells.size())) return false;
  // A replacement takes the old cell's properties through CopyFrom before the assignment below
  // frees the old cell; an empty slot only gets the owner.
  if (cells[static_cast<size_t>(col)]) {
    cell->CopyFrom(*cells[static_cast<size_t>(col)]);
  } else {
    cell->SetOwnerGrid(this);
  }
  cell->SetPosition(row, col);
  cells[static_cast<size_t>(col)] = std::move(cell);
  return true;
}

void GridCore::SetDefaultCellMargin(uint32_t margin) {
  for (CGridDefaultCell* cell : {m_cellDefault.get(), m_cellFixedColumnDefault.get(),
                                 m_cellFixedRowDefault.get(), m_cellCornerDefault.get()}) {
    cell->SetTextMargin(margin);
  }
}

bool GridCore::SetDefaultCellClass(const GridCellClass& cls) {
  // Only cells created from now on use the new class; existing cells keep theirs.
  m_pDefaultCellClass = &cls;
  return true;
}

void GridCore::SetDefaultFont(const GridLogFont& font) {
  for (CGridDefaultCell* cell : {m_cellDefault.get(), m_cellFixedColumnDefault.get(),
                                 m_cellFixedRowDefault.get(), m_cellCornerDefault.get()}) {
    cell->SetFontDesc(&font);
  }
  InvalidateGrid();
}

// Empty slots are skipped; the row must lie within the stored rows.
void GridCore::TellPositions(int32_t row) {
  GridRow& cells = m_arRows[static_cast<size_t>(row)];
  for (size_t col = 0; col < cells.size(); ++col) {
    if (cells[col]) cells[col]->SetPosition(row, static_cast<int32_t>(col));
  }
}

// --- item interface ---

bool GridCore::SetCellFromItem(const GridItem* item) {
  if (!item) return false;
  CGridCellBase* cell = StoredCell(item->row, item->col);
  // Only stored cells can be set, and the cell is marked modified before any field is applied,
  // even when the mask is empty.
  if (!cell) return false;
  MarkModified(true, item->row, item->col);
  const uint32_t m = item->mask;
  if (m & mask::kText) cell->SetTextValue(item->text);
  if (m & mask::kData) cell->SetDataValue(item->data);
  if (m & mask::kImage) cell->SetImageIndex(item->image);
  // State goes through SetCellState so the selected set follows the kSelected bit.
  if (m & mask::kState) SetCellState(item->row, item->col, item->state);
  if (m & mask::kFormat) cell->SetTextFormat(item->format);
  if (m & mask::kBackColour) cell->SetBackColour(item->backColour);
  if (m & mask::kTextColour) cell->SetForeColour(item->textColour);
  if (m & mask::kFont) cell->SetFontDesc(&item->font);
  if (m & mask::kMargin) cell->SetTextMargin(item->margin);
  if (m & mask::kEditLimit) cell->SetEditLimit(item->editLimit);
  return true;
}

bool GridCore::FillItemFromCell(GridItem* item) const {
  if (!item) return false;
  // Reads through GetCell, so this also works in virtual mode, unlike SetCellFromItem.
  const CGridCellBase* cell = GetCell(item->row, item->col);
  if (!cell) return false;
  const uint32_t m = item->mask;
  if (m & mask::kText) item->text = GetCellText(item->row, item->col);
  if (m & mask::kData) item->data = cell->GetDataValue();
  if (m & mask::kImage) item->image = cell->GetImageIndex();
  if (m & mask::kState) item->state = cell->GetStateBits();
  if (m & mask::kFormat) item->format = cell->GetTextFormat();
  if (m & mask::kBackColour) item->backColour = cell->GetBackColour();
  if (m & mask::kTextColour) item->textColour = cell->GetForeColour();
  // The font is copied only when the cell has one; otherwise item->font is left untouched.
  if ((m & mask::kFont) && cell->GetFontDesc()) item->font = *cell->GetFontDesc();
  if (m & mask::kMargin) item->margin = cell->GetTextMargin();
  return true;
}

// Text, data and image changes mark the cell modified. The format, colour and font setters do not.
bool GridCore::SetCellText(int32_t row, int32_t col, const std::string& text) {
  CGridCellBase* cell = StoredCell(row, col);
  if (!cell) return false;
  cell->SetTextValue(text);
  MarkModified(true, row, col);
  return true;
}

bool GridCore::SetFormattedText(int32_t row, int32_t col, std::string_view format,
                                std::initializer_list<FormatArg> args) {
  // The cell is checked first so no text is formatted for a position that cannot take it.
  if (!StoredCell(row, col)) return false;
  std::string text;
  if (!FormatCellString(format, args, &text)) return false;
  return SetCellText(row, col, text);
}

std::string GridCore::GetCellText(int32_t row, int32_t col) const {
  const CGridCellBase* cell = GetCell(row, col);
  return cell ? cell->GetTextValue() : std::string();
}

bool GridCore::SetCellData(int32_t row, int32_t col, int32_t data) {
  CGridCellBase* cell = StoredCell(row, col);
  if (!cell) return false;
  cell->SetDataValue(data);
  MarkModified(true, row, col);
  return true;
}

int32_t GridCore::GetCellData(int32_t row, int32_t col) const {
  const CGridCellBase* cell = GetCell(row, col);
  return cell ? cell->GetDataValue() : 0;
}

bool GridCore::SetCellState(int32_t row, int32_t col, uint32_t bits) {
  const std::pair<int32_t, int32_t> key(row, col);
  // The selected set is keyed by position and updated before the cell is looked up, so it tracks
  // selection even where no cell is stored and false is returned.
  const bool selected = m_selectedCells.count(key) != 0;
  if (!selected && (bits & state::kSelected)) m_selectedCells.insert(key);
  if (selected && !(bits & state::kSelected)) m_selectedCells.erase(key);
  CGridCellBase* cell = StoredCell(row, col);
  if (!cell) return false;
  cell->SetStateBits(bits);
  return true;
}

uint32_t GridCore::GetCellState(int32_t row, int32_t col) const {
  const CGridCellBase* cell = GetCell(row, col);
  return cell ? cell->GetStateBits() : 0;
}

bool GridCore::SetCellFormat(int32_t row, int32_t col, uint32_t format) {
  CGridCellBase* cell = StoredCell(row, col);
  if (!cell) return false;
  cell->SetTextFormat(format);
  return true;
}

uint32_t GridCore::GetCellFormat(int32_t row, int32_t col) const {
  const CGridCellBase* cell = GetCell(row, col);
  return cell ? cell->GetTextFormat() : 0;
}

bool GridCore::SetCellBackColour(int32_t row, int32_t col, COLORREF colour) {
  CGridCellBase* cell = StoredCell(row, col);
  if (!cell) return false;
  cell->SetBackColour(colour);
  return true;
}

COLORREF GridCore::GetCellBackColour(int32_t row, int32_t col) const {
  const CGridCellBase* cell = GetCell(row, col);
  return cell ? cell->GetBackColour() : 0;
}

bool GridCore::SetCellTextColour(int32_t row, int32_t col, COLORREF colour) {
  CGridCellBase* cell = StoredCell(row, col);
  if (!cell) return false;
  cell->SetForeColour(colour);
  return true;
}

COLORREF GridCore::GetCellTextColour(int32_t row, int32_t col) const {
  const CGridCellBase* cell = GetCell(row, col);
  return cell ? cell->GetForeColour() : 0;
}

bool GridCore::SetCellFont(int32_t row, int32_t col, const GridLogFont* font) {
  CGridCellBase* cell = StoredCell(row, col);
  if (!cell) return false;
  cell->SetFontDesc(font);
  return true;
}

bool GridCore::SetCellImage(int32_t row, int32_t col, int32_t image) {
  CGridCellBase* cell = StoredCell(row, col);
  if (!cell) return false;
  cell->SetImageIndex(image);
  MarkModified(true, row, col);
  return true;
}

int32_t GridCore::GetCellImage(int32_t row, int32_t col) const {
  const CGridCellBase* cell = GetCell(row, col);
  return cell ? cell->GetImageIndex() : -1;
}

bool GridCore::IsCellEditing(int32_t row, int32_t col) const {
  const CGridCellBase* cell = GetCell(row, col);
  return cell && cell->IsBeingEdited();
}

void GridCore::MarkModified(bool modified, int32_t row, int32_t col) {
  // A grid-wide change, or a change inside the sorted column, clears the sorted column.
  if (col < 0 || col == m_nSortedColumn) SetSortedColumn(-1);
  // A negative row or column sets the grid-wide flag directly; otherwise only that cell's
  // kModified bit changes.
  if (row < 0 || col < 0) {
    m_bAnyModified = modified;
  } else if (CGridCellBase* cell = StoredCell(row, col)) {
    if (modified) {
      cell->SetStateBits(cell->GetStateBits() | state::kModified);
      m_bAnyModified = true;
    } else {
      cell->SetStateBits(cell->GetStateBits() & ~state::kModified);
    }
  }
  // When the grid-wide flag ends up false, every stored cell loses kModified. So
  // MarkModified(false, -1, -1) clears them all, while clearing a single cell leaves the grid-wide
  // flag as it was.
  if (!m_bAnyModified) {
    for (GridRow& cells : m_arRows) {
      for (auto& cell : cells) {
        if (cell) cell->SetStateBits(cell->GetStateBits() & ~state::kModified);
      }
    }
  }
}

bool GridCore::IsMarkedModified(int32_t row, int32_t col) const {
  // A negative row or column asks about the grid as a whole.
  if (row < 0 || col < 0) return m_bAnyModified;
  return (GetCellState(row, col) & state::kModified) != 0;
}

// --- sorting and modes ---

namespace {

// True when every byte is below 0x80, including for an empty text.
bool IsAscii(const std::string& text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

int Sign(int value) { return value < 0 ? -1 : (value > 0 ? 1 : 0); }

}  // namespace

// Orders by length first and then by content, so "9" comes before "10" and "b" before "aa".
int CompareCellTexts(const CGridCellBase* a, const CGridCellBase* b, int32_t) {
  if (!a || !b) return 0;
  const std::string ba = a->GetTextValue();
  const std::string bb = b->GetTextValue();
  int order = 0;
  if (IsAscii(ba) && IsAscii(bb)) {
    // Every code page of the device keeps ASCII as it is: one byte is one
    // character, and byte order is code-point order. Sorting a long list
    // then needs no conversion.
    if (ba.size() != bb.size()) return ba.size() < bb.size() ? -1 : 1;
    order = Sign(ba.compare(bb));
  } else {
    // Non-ASCII text is compared by its converted length, then case-sensitively.
    const QString ta = ToDisplayText(ba);
    const QString tb = ToDisplayText(bb);
    if (ta.size() != tb.size()) return ta.size() < tb.size() ? -1 : 1;
    order = Sign(QString::compare(ta, tb, Qt::CaseSensitive));
  }
  // Only two empty texts get past here, since equal texts have equal lengths. For two check cells
  // their states then decide, with 0 before 1.
  if (order != 0 || !ba.empty()) return order;
  const auto* ca = dynamic_cast<const CGridCellCheck*>(a);
  const auto* cb = dynamic_cast<const CGridCellCheck*>(b);
  if (!ca || !cb) return 0;
  const auto va = static_cast<int16_t>(ca->GetCheck());
  const auto vb = static_cast<int16_t>(cb->GetCheck());
  return va < vb ? -1 : (va > vb ? 1 : 0);
}

int CompareCellNumbers(const CGridCellBase* a, const CGridCellBase* b, int32_t) {
  if (!a || !b) return 0;
  // Each text is reduced to the integer LeadingInteger reads from it.
  const int64_t va = LeadingInteger(a->GetTextValue());
  const int64_t vb = LeadingInteger(b->GetTextValue());
  return va < vb ? -1 : (va > vb ? 1 : 0);
}

void GridCore::SetSortedColumn(int32_t col) {
  // Row 0 of both the old and the new sorted column is repainted.
  if (m_nSortedColumn >= 0) InvalidateCell(0, m_nSortedColumn);
  m_nSortedColumn = col;
  if (col >= 0) InvalidateCell(0, col);
}

bool GridCore::SortRowsByColumn(int32_t col, bool ascending, int32_t data) {
  SetSortedColumn(col);
  m_bSortAscending = ascending;
  ResetSelectedRange();
  // Selection and focus are dropped because rows are about to move under them.
  SetFocusCell(-1, -1);
  // A compare function set on the grid overrides the text compare. Sorting starts at
  // m_nFixedRowCount, so fixed rows never move.
  const GridCompareFn compare = m_pfnSortCompare ? m_pfnSortCompare : CompareCellTexts;
  return QuickSortRows(compare, col, ascending, data, m_nFixedRowCount, -1);
}

bool GridCore::SortRowsByText(int32_t col, bool ascending, int32_t data) {
  SetSortedColumn(col);
  m_bSortAscending = ascending;
  ResetSelectedRange();
  SetFocusCell(-1, -1);
  return QuickSortRows(CompareCellTexts, col, ascending, data, m_nFixedRowCount, -1);
}

void GridCore::SwapRows(int32_t a, int32_t b) {
  // Heights travel with their rows, and both rows' cells learn their new row index.
  std::swap(m_arRows[static_cast<size_t>(a)], m_arRows[static_cast<size_t>(b)]);
  std::swap(m_arRowHeights[static_cast<size_t>(a)], m_arRowHeights[static_cast<size_t>(b)]);
  TellPositions(a);
  TellPositions(b);
}

bool GridCore::QuickSortRows(GridCompareFn compare, int32_t col, bool ascending, int32_t data,
                             int32_t low, int32_t high) {
  // Virtual mode keeps no rows to sort: the screen owns the order.
  if (m_bVirtualMode || col < 0 || col >= m_nColumnCount) return false;
  // -1 stands for the last row. Example: 5 rows with 1 fixed sorts rows 1 to 4.
  if (high == -1) high = m_nRowCount - 1;
  // A range of fewer than two rows needs no work and returns false.
  if (high <= low) return false;
  // The pivot is held as a cell pointer, not a row index, so it still points at the pivot value
  // after SwapRows moves that cell's row.
  const CGridCellBase* pivot = GetCell((low + high) / 2, col);
  int32_t i = low;
  int32_t j = high;
  while (i <= j) {
    // Descending swaps the signs tested. The bounds i < high and j > low keep each scan inside the
    // range even when the compare never stops it.
    if (ascending) {
      while (i < high && compare(GetCell(i, col), pivot, data) < 0) ++i;
      while (j > low && compare(GetCell(j, col), pivot, data) > 0) --j;
    } else {
      while (i < high && compare(GetCell(i, col), pivot, data) > 0) ++i;
      while (j > low && compare(GetCell(j, col), pivot, data) < 0) --j;
    }
    if (i <= j) {
      // Equal cells are not swapped, which spares needless row moves, but i and j still step past
      // them.
      if (compare(GetCell(i, col), GetCell(j, col), data) != 0) SwapRows(i, j);
      ++i;
      --j;
    }
  }
  // Recurses into both partitions; their return values are not used.
  if (low < j) QuickSortRows(compare, col, ascending, data, low, j);
  if (i < high) QuickSortRows(compare, col, ascending, data, i, high);
  return true;
}

void GridCore::SetListMode(bool on) {
  // List mode selects whole rows, clears the sorted column and turns off selection by fixed row.
  ResetSelectedRange();
  SetSortedColumn(-1);
  m_bWholeRowMode = on;
  m_bFixedRowSelects = false;
  InvalidateGrid();
}

void GridCore::SetGridLineMode(int32_t mode) {
  m_nGridLineMode = mode;
  InvalidateGrid();
}

}  // namespace veltrano::trugo::grid
