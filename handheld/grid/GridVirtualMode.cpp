// Virtual mode: the grid keeps only the sizes and asks for every cell when
// it reads one, through the cell callback or GRIDN_GETDISPINFO to the screen.
#include "handheld/grid/GridCell.h"
#include "handheld/grid/GridCore.h"

namespace veltrano::trugo::grid {

void GridCore::SwitchVirtualMode(bool on) {
  if (on == m_bVirtualMode) return;
  ClearGrid();
  m_bVirtualMode = on;
  if (on) {
    // The screen owns the contents: nothing to edit, sort or select here.
    m_bCellsEditable = false;
    m_bSortOnHeaderTap = false;
    m_bFixedRowSelects = false;
    m_bFixedColumnSelects = false;
    m_nFitStyle = 1;
  }
}

CGridCellBase* GridCore::VirtualCell(int32_t row, int32_t col) const {
  const bool fixedRow = row < m_nFixedRowCount;
  const bool fixedCol = col < m_nFixedColumnCount;
  const CGridDefaultCell* defaults = GetDefaultCell(fixedRow, fixedCol);
  GridDispInfo info;
  GridItem& item = info.item;
  item.row = row;
  item.col = col;
  item.mask = 0xFFFFFFFF;
  item.state = 0;
  item.format = defaults->GetTextFormat();
  item.image = defaults->GetImageIndex();
  item.backColour = defaults->GetBackColour();
  item.textColour = defaults->GetForeColour();
  item.data = defaults->GetDataValue();
  if (const GridLogFont* font = defaults->GetFontDesc()) item.font = *font;
  const GridLogFont offeredFont = item.font;
  item.margin = defaults->GetTextMargin();
  if (m_selectedCells.count({row, col})) item.state |= state::kSelected;
  if (fixedRow) item.state |= state::kFixed | state::kFixedRow;
  if (fixedCol) item.state |= state::kFixed | state::kFixedColumn;
  if (m_focusCell == CellId(row, col)) item.state |= state::kFocused;

  if (m_pfnCellCallback) {
    m_pfnCellCallback(&info, m_lCallbackParam);
  } else {
    // Asking the screen changes nothing of the grid itself.
    const_cast<GridCore*>(this)->SendDispInfoRequest(&info);
  }

  // One cell object serves every read; it is good until the next one.
  if (!m_virtualCell) m_virtualCell = CGridCell::kClass.create();
  CGridCellBase* cell = m_virtualCell.get();
  cell->ResetProperties();
  cell->SetOwnerGrid(const_cast<GridCore*>(this));
  cell->SetPosition(row, col);
  cell->SetStateBits(item.state);
  cell->SetTextFormat(item.format);
  cell->SetImageIndex(item.image);
  cell->SetBackColour(item.backColour);
  cell->SetForeColour(item.textColour);
  cell->SetDataValue(item.data);
  // A font the screen left as offered stays the default cell's.
  cell->SetFontDesc(item.font == offeredFont ? nullptr : &item.font);
  cell->SetTextMargin(item.margin);
  cell->SetTextValue(item.text);
  return cell;
}

void GridCore::SendDispInfoRequest(GridDispInfo* info) {
  if (!HasWindow()) return;
  info->idFrom = m_nControlId;
  info->code = GRIDN_GETDISPINFO;
  DeliverRecord(info);
}

void GridCore::SendCacheHint(const CellRange& range) {
  if (!HasWindow()) return;
  GridCacheHint hint;
  hint.idFrom = m_nControlId;
  hint.code = GRIDN_CACHEHINT;
  hint.range = range;
  DeliverRecord(&hint);
}

int32_t GridCore::DeliverRecord(veltrano::ui::NotifyHeader* record) {
  return m_recordSink ? m_recordSink(*record) : 0;
}

}  // namespace veltrano::trugo::grid
