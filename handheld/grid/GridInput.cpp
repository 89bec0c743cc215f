// Focus, keys, characters and the stylus.
#include <algorithm>

#include "handheld/grid/GridCellCheck.h"
#include "handheld/grid/GridCore.h"
#include "platform/ui/virtual_keys.h"
#include "platform/ui/window_messages.h"

namespace veltrano::trugo::grid {

using namespace veltrano::ui;

// --- focus and selection ---

CellId GridCore::SetFocusCellId(CellId cell) {
  // Asking for the cell that already has the focus returns at once, so the owner is not notified
  // and nothing is repainted. Otherwise the cell that had the focus before the call is returned.
  if (cell == m_focusCell) return m_focusCell;
  // A screen moving the focus ends a running edit first; when the screen
  // rejects its text, the focus stays with the editor.
  if (m_bEditInProgress && m_nEndingEdit == 0 && !FinishOpenEdit()) return m_focusCell;
  const CellId previous = m_focusCell;
  // A cell inside the header rows or columns is moved to the first scrollable row or column, while
  // -1 is kept to mean no focus. Example: with one fixed row, row 0 becomes row 1.
  if (cell.row != -1 && cell.row < m_nFixedRowCount) cell.row = m_nFixedRowCount;
  if (cell.col != -1 && cell.col < m_nFixedColumnCount) cell.col = m_nFixedColumnCount;
  // A header cell clamped onto the focus cell is no move.
  if (cell == m_focusCell) return m_focusCell;
  m_focusCell = cell;
  // The owner is told of the new focus before the old and new cells are repainted.
  NotifyOwner(cell.row, cell.col, GRIDN_SELCHANGED);
  // IsCellInGrid is false for (-1, -1), so clearing the focus or having had none skips this
  // repaint.
  if (IsCellInGrid(previous)) {
    if (CGridCellBase* old = GetCell(previous.row, previous.col)) {
      old->SetStateBits(old->GetStateBits() & ~state::kFocused);
    }
    InvalidateCell(previous.row, previous.col);
    // Repaints only the headers of the old row or column that differ from the new focus.
    RepaintFocusHeaders(previous, m_focusCell);
  }
  if (IsCellInGrid(m_focusCell)) {
    if (CGridCellBase* now = GetCell(m_focusCell.row, m_focusCell.col)) {
      now->SetStateBits(now->GetStateBits() | state::kFocused);
    }
    InvalidateCell(m_focusCell.row, m_focusCell.col);
    RepaintFocusHeaders(m_focusCell, previous);
  }
  return previous;
}

// Repaints the header cells of `cell`, but only on the axis where it differs from `other`: its
// column in each fixed row when the columns differ, and its row in each fixed column when the rows
// differ. Example: moving from (3,2) to (3,5) repaints column headers but no row header. Nothing
// happens unless headers follow the focus.
void GridCore::RepaintFocusHeaders(CellId cell, CellId other) {
  if (!m_bHeaderFollowsFocus) return;
  if (cell.col != other.col) {
    for (int32_t row = 0; row < m_nFixedRowCount; ++row) InvalidateCell(row, cell.col);
  }
  if (cell.row != other.row) {
    for (int32_t col = 0; col < m_nFixedColumnCount; ++col) InvalidateCell(cell.row, col);
  }
}


// --- keys ---

CellId GridCore::NextTabCell(CellId from, bool backwards, bool* wrapped) const {
  *wrapped = false;
  // A cell is a tab stop when it exists and its column is shown. It must also be editable or be a
  // check cell, which stays a stop even when read-only.
  auto stopsHere = [&](int32_t row, int32_t col) {
    const CGridCellBase* cell = GetCell(row, col);
    if (!cell || GetColumnWidth(col) <= 0) return false;
    return !cell->IsReadOnlyCell() || dynamic_cast<const CGridCellCheck*>(cell) != nullptr;
  };
  // Forward search looks at the rest of the row, then at the next row only, starting from the
  // first scrollable column. No search goes past that next row or beyond the last row.
  if (!backwards) {
    for (int32_t col = from.col + 1; col < m_nColumnCount; ++col) {
      if (stopsHere(from.row, col)) return CellId(from.row, col);
    }
    if (from.row < m_nRowCount - 1) {
      for (int32_t col = m_nFixedColumnCount; col < m_nColumnCount; ++col) {
        if (stopsHere(from.row + 1, col)) {
          *wrapped = true;
          return CellId(from.row + 1, col);
        }
      }
    }
  } else {
    // Backward search never enters the fixed columns.
    for (int32_t col = from.col - 1; col >= m_nFixedColumnCount; --col) {
      if (stopsHere(from.row, col)) return CellId(from.row, col);
    }
    // The wrap never goes up into the header rows.
    if (from.row > m_nFixedRowCount) {
      for (int32_t col = m_nColumnCount - 1; col >= m_nFixedColumnCount; --col) {
        if (stopsHere(from.row - 1, col)) {
          *wrapped = true;
          return CellId(from.row - 1, col);
        }
      }
    }
  }
  // With no stop found, `from` comes back unchanged, and KeyDown treats that as no move.
  return from;
}

void GridCore::KeyDown(int vk) {
  // Both flags are cleared here and tested at the end, after any key-driven scroll, to send
  // SB_ENDSCROLL.
  m_bHScrolledByKey = false;
  m_bVScrolledByKey = false;
  // Without a focus cell every key is ignored, including Ctrl+A, Delete and F2.
  if (!IsCellInGrid(m_focusCell)) return;
  const bool ctrl = IsCtrlHeld();
  const bool shift = IsShiftHeld();
  const CellId focus = m_focusCell;
  CellId next = focus;
  bool wrapped = false;
  switch (vk) {
    case 'A':
      if (ctrl) SelectAllCommand();
      return;
    case VK_DELETE:
      ClearCellText(focus.row, focus.col, std::string());
      return;
    case VK_DOWN: {
      // Down skips rows of zero height. If no shown row lies below, the focus stays. Example: with
      // rows 5 and 6 hidden, row 4 moves to row 7.
      int32_t row = focus.row + 1;
      while (row < m_nRowCount && GetRowHeight(row) <= 0) ++row;
      if (row < m_nRowCount) next.row = row;
      break;
    }
    case VK_UP:
      // Up in the first scrollable row tells the owner instead of moving. VK_PRIVATE_UP enters
      // below this check, so the auto-scroll timer can step up without the notification.
      if (focus.row == m_nFixedRowCount) {
        NotifyOwner(focus.row, focus.col, GRIDN_UPFROMTOP);
        return;
      }
      [[fallthrough]];
    case VK_PRIVATE_UP: {
      int32_t row = focus.row - 1;
      while (row >= m_nFixedRowCount && GetRowHeight(row) <= 0) --row;
      if (row >= m_nFixedRowCount) next.row = row;
      break;
    }
    case VK_RIGHT: {
      int32_t col = focus.col + 1;
      while (col < m_nColumnCount && GetColumnWidth(col) <= 0) ++col;
      if (col < m_nColumnCount) next.col = col;
      break;
    }
    case VK_LEFT: {
      int32_t col = focus.col - 1;
      while (col >= m_nFixedColumnCount && GetColumnWidth(col) <= 0) --col;
      if (col >= m_nFixedColumnCount) next.col = col;
      break;
    }
    case VK_TAB:
      // Shift makes Tab search backwards and wrap to the row above.
      next = NextTabCell(focus, shift, &wrapped);
      break;
    case VK_NEXT: {
      const CellId before = GetTopLeftNonFixedCell();
      OnVScroll(SB_PAGEDOWN);
      const CellId after = GetTopLeftNonFixedCell();
      const int32_t moved = after.row - before.row;
      // The focus moves down by as many rows as the page scroll moved the top row, capped at the
      // last row. Example: the top row goes from 10 to 18, so focus 12 becomes 20. If the scroll
      // did not move, the focus jumps to the last row.
      next.row = moved != 0 ? std::min(focus.row + moved, m_nRowCount - 1) : m_nRowCount - 1;
      break;
    }
    case VK_PRIOR: {
      const CellId before = GetTopLeftNonFixedCell();
      OnVScroll(SB_PAGEUP);
      const CellId after = GetTopLeftNonFixedCell();
      const int32_t moved = before.row - after.row;
      // This mirrors page down, floored at the first scrollable row.
      next.row = moved != 0 ? std::max(focus.row - moved, m_nFixedRowCount) : m_nFixedRowCount;
      break;
    }
    case VK_HOME:
      if (ctrl) {
        OnVScroll(SB_TOP);
        OnHScroll(SB_LEFT);
        // Ctrl+Home goes to the first scrollable cell, while Home alone keeps the row. Either way,
        // zero-size columns and rows are then stepped over forwards.
        next = CellId(m_nFixedRowCount, m_nFixedColumnCount);
      } else {
        OnHScroll(SB_LEFT);
        next.col = m_nFixedColumnCount;
      }
      while (next.col < m_nColumnCount - 1 && GetColumnWidth(next.col) == 0) ++next.col;
      while (next.row < m_nRowCount - 1 && GetRowHeight(next.row) == 0) ++next.row;
      break;
    case VK_END:
      if (ctrl) {
        OnVScroll(SB_BOTTOM);
        OnHScroll(SB_RIGHT);
        // Ctrl+End goes to the last cell, while End alone keeps the row. Zero-size columns and
        // rows are then stepped over backwards.
        next = CellId(m_nRowCount - 1, m_nColumnCount - 1);
      } else {
        OnHScroll(SB_RIGHT);
        next.col = m_nColumnCount - 1;
      }
      while (next.col > m_nFixedColumnCount + 1 && GetColumnWidth(next.col) == 0) --next.col;
      while (next.row > m_nFixedRowCount + 1 && GetRowHeight(next.row) == 0) --next.row;
      break;
    case VK_F2:
      // F2 opens the editor with no tap point and the value 1 in place of a typed character.
      StartCellEdit(focus.row, focus.col, {-1, -1}, 1);
      return;
    default:
      return;
  }
  // Shift+Tab is passed as -VK_TAB so MoveFocusByKey can tell the direction and scroll the right
  // way after a wrap.
  if (next != focus) MoveFocusByKey(shift && vk == VK_TAB ? -VK_TAB : vk, next, wrapped);
  if (m_bHScrolledByKey) OnHScroll(SB_ENDSCROLL);
  if (m_bVScrolledByKey) OnVScroll(SB_ENDSCROLL);
}

void GridCore::MoveFocusByKey(int vk, CellId next, bool wrapped) {
  if (m_nStylusMode == kStylusIdle) {
    // The selection changes only when no stylus gesture runs, so auto-scroll steps leave it alone.
    // Without Shift, and always for Tab, the anchor restarts at the new cell. Shift with other
    // keys extends from the old anchor.
    if (!IsShiftHeld() || vk == VK_TAB || vk == -VK_TAB) m_cellSelectionAnchor = next;
    ExtendSelectionTo(next);
  }
  SetFocusCellId(next);
  NotifyOwner(next.row, next.col, GRIDN_SELCHANGED);
  // For a cell out of view, one line is first scrolled in the key's direction. A wrapped Tab
  // scrolls down a line and back to the far left. A wrapped Shift+Tab scrolls up a line and to the
  // horizontal limit. EnsureVisible then finishes the scroll, and the whole grid is repainted.
  if (!IsCellOnScreen(next.row, next.col)) {
    switch (vk) {
      case VK_RIGHT:
        OnHScroll(SB_LINERIGHT);
        break;
      case VK_LEFT:
        OnHScroll(SB_LINELEFT);
        break;
      case VK_DOWN:
        OnVScroll(SB_LINEDOWN);
        break;
      case VK_UP:
      case VK_PRIVATE_UP:
        OnVScroll(SB_LINEUP);
        break;
      case VK_TAB:
        if (wrapped) {
          OnVScroll(SB_LINEDOWN);
          SetScrollPosition(kHorzBar, 0);
        } else {
          OnHScroll(SB_LINERIGHT);
        }
        break;
      case -VK_TAB:
        if (wrapped) {
          OnVScroll(SB_LINEUP);
          SetScrollPosition(kHorzBar, m_nHorzScrollLimit);
        } else {
          OnHScroll(SB_LINELEFT);
        }
        break;
      default:
        break;
    }
    EnsureVisible(next.row, next.col);
    InvalidateGrid();
  }
  EnsureVisible(next.row, next.col);
}

void GridCore::CharTyped(uint32_t ch) {
  // Characters are ignored while Ctrl is held or a stylus gesture runs.
  if (IsCtrlHeld() || m_nStylusMode != kStylusIdle) return;
  if (ch == 27) {
    NotifyOwner(m_focusCell.row, m_focusCell.col, GRIDN_ESCAPE);
  } else if (ch == 13) {
    NotifyOwner(m_focusCell.row, m_focusCell.col, GRIDN_ACTIVATE);
  } else if (!(ch == 9 && m_bGridTakesTab)) {
    StartCellEdit(m_focusCell.row, m_focusCell.col, {-1, -1}, ch);
  }
}

void GridCore::ImeCharTyped(uint32_t ch) {
  // Unlike CharTyped, Enter and Tab from the input method also go to the editor, and only Escape
  // is dropped.
  if (IsCtrlHeld() || m_nStylusMode != kStylusIdle || ch == 27) return;
  StartCellEdit(m_focusCell.row, m_focusCell.col, {-1, -1}, ch);
}

uint32_t GridCore::DlgCode() const {
  uint32_t code = DLGC_WANTARROWS | DLGC_WANTCHARS;
  // Ctrl held gives up Tab, so Ctrl+Tab goes to the dialog.
  if (m_bGridTakesTab && !IsCtrlHeld()) code |= DLGC_WANTTAB;
  return code;
}

void GridCore::SelectAllCommand() {
  // Sends only the two notifications, with the tap-down cell for the first and the focus cell for
  // the second, and changes no cell state itself.
  NotifyOwner(m_cellTapDown.row, m_cellTapDown.col, GRIDN_SELCHANGING);
  NotifyOwner(m_focusCell.row, m_focusCell.col, GRIDN_SELCHANGED);
}

// --- stylus ---

bool GridCore::IsTapOnText(CellId cell, GridPoint point) {
  GridRect rect;
  // A cell whose text bounds cannot be had counts as not tapped on text.
  if (!GetCellTextBounds(cell.row, cell.col, &rect)) return false;
  return rect.Contains(point);
}

void GridCore::StylusDown(uint32_t flags, GridPoint point) {
  m_bDropStylusUp = false;
  // When the open edit cannot be finished, the whole tap is dropped. The flag makes the matching
  // StylusUp return without acting.
  if (!FinishOpenEdit()) {
    m_bDropStylusUp = true;
    return;
  }
  SetKeyboardFocusToGrid();
  m_bStylusDown = true;
  m_ptTapDown = point;
  m_cellTapDown = GetCellAtPoint(point, true);
  // A tap outside every cell stops here, after the grid has taken the keyboard focus.
  if (!IsCellInGrid(m_cellTapDown)) return;
  RecognizeHold(point);
  // If a hold gesture is flagged after RecognizeHold, the tap ends here and the flag is cleared.
  if (m_bHoldGesture) {
    m_bHoldGesture = 0;
    return;
  }
  const CellId tapped = m_cellTapDown;
  // Without Shift the anchor restarts at the tapped cell. With Shift it stays, falling back to the
  // focus cell when no anchor is in the grid.
  if (!(flags & MK_SHIFT)) {
    m_cellSelectionAnchor = tapped;
  } else if (!IsCellInGrid(m_cellSelectionAnchor)) {
    m_cellSelectionAnchor = m_focusCell;
  }
  if (CGridCellBase* cell = GetCell(tapped.row, tapped.col)) {
    cell->TapDown(ToCellPoint(tapped.row, tapped.col, point));
  }
  const bool onText = IsTapOnText(tapped, point);
  // A tap on the text of the cell that already has the focus, without Ctrl, only prepares an edit
  // that StylusUp starts. No capture is taken and the selection is untouched.
  if (tapped == m_focusCell && !(flags & MK_CONTROL) && onText && CanEditCell(tapped.row, tapped.col)) {
    m_nStylusMode = kStylusPrepareEdit;
    return;
  }
  // The focus is cleared, then set on the tapped cell clamped into the scrollable area, but only
  // when scrollable rows and columns exist. Example: with one fixed row, a tap on (0,3) focuses
  // (1,3).
  SetFocusCell(-1, -1);
  if (m_nRowCount > m_nFixedRowCount && m_nColumnCount > m_nFixedColumnCount) {
    SetFocusCell(std::max(tapped.row, m_nFixedRowCount), std::max(tapped.col, m_nFixedColumnCount));
  }
  // Capture keeps moves and the lift coming to the grid when the stylus leaves the window.
  SetCapture();
  NotifyOwner(tapped.row, tapped.col, GRIDN_SELCHANGING);
  // A header row tap sorts or selects columns, and a header column tap selects rows. A scrollable
  // cell starts a drag selection with the auto-scroll timer.
  if (tapped.row < m_nFixedRowCount) {
    OnHeaderRowTap(tapped);
  } else if (tapped.col < m_nFixedColumnCount) {
    OnHeaderColumnTap(tapped);
  } else {
    m_nStylusMode = m_bWholeRowMode ? kStylusRow : kStylusCells;
    ExtendSelectionTo(tapped);
    StartTimer(kAutoScrollTimerId, m_nAutoScrollInterval);
    // The id is kept so StopAutoScroll knows a timer is running.
    m_nAutoScrollTimer = kAutoScrollTimerId;
  }
  m_ptLastStylus = point;
}

void GridCore::OnHeaderRowTap(CellId cell) {
  if (m_bSortOnHeaderTap) {
    // Tapping the column already sorted flips the order, while any other column sorts ascending.
    const bool ascending = cell.col == GetSortedColumn() ? !IsSortAscending() : true;
    SortRowsByColumn(cell.col, ascending);
    InvalidateGrid();
  }
  if (m_bFixedRowSelects) {
    // The corner mode is used when the tapped header also lies in a fixed column.
    m_nStylusMode = cell.col < m_nFixedColumnCount ? kStylusHeaderCorner : kStylusColumnHeader;
  }
  ExtendSelectionTo(cell);
}

void GridCore::OnHeaderColumnTap(CellId cell) {
  if (m_bFixedColumnSelects) {
    // The corner mode is used when the tapped cell also lies in a header row.
    m_nStylusMode = cell.row < m_nFixedRowCount ? kStylusHeaderCorner : kStylusRow;
  }
  ExtendSelectionTo(cell);
}

void GridCore::HoldGesture() {
  // The flag makes StylusDown return early and stops StylusUp from opening the editor. The
  // tap-down cell then gets the focus and is activated.
  m_bHoldGesture = 1;
  SetFocusCellId(m_cellTapDown);
  NotifyOwner(m_cellTapDown.row, m_cellTapDown.col, GRIDN_ACTIVATE);
}

void GridCore::StylusMove(uint32_t, GridPoint point) {
  // With no gesture running, only hover is passed on, to a stored cell under the stylus.
  if (!m_bStylusDown || m_nStylusMode == kStylusIdle) {
    // A virtual grid would ask its screen for the cell at every move.
    const CellId over = GetCellAtPoint(point, true);
    if (CGridCellBase* cell = StoredCell(over.row, over.col)) {
      cell->MouseOver(ToCellPoint(over.row, over.col, point));
    }
    m_ptLastStylus = point;
    return;
  }
  // A drag extends the selection only while the tap began on a cell and the mode is at most
  // kStylusCells.
  if (!IsCellInGrid(m_cellTapDown) || m_nStylusMode > kStylusCells) return;
  const CellId cell = GetCellAtPoint(point, true);
  if (!IsCellInGrid(cell)) return;
  // Nothing happens until the stylus reaches a cell other than the focus. The focus follows into
  // scrollable cells, and into header cells only in column-header or row mode.
  if (cell != m_focusCell) {
    ExtendSelectionTo(cell);
    const bool scrollable = cell.row >= m_nFixedRowCount && cell.col >= m_nFixedColumnCount;
    if (scrollable || m_nStylusMode == kStylusColumnHeader || m_nStylusMode == kStylusRow) {
      SetFocusCellId(cell);
    }
  }
  m_ptLastStylus = point;
}

void GridCore::TimerTick(uint32_t id) {
  // Each tick moves the focus one step toward any edge the stylus is past, vertically and
  // horizontally, through KeyDown, which also scrolls. VK_PRIVATE_UP avoids GRIDN_UPFROMTOP at the
  // first row. Because a gesture is running, these steps leave the selection alone.
  if (id != kAutoScrollTimerId || m_nStylusMode == kStylusIdle) return;
  const GridPoint p = StylusPosition();
  const GridRect client = GetClientRect();
  if (p.y >= client.bottom) {
    KeyDown(VK_DOWN);
  } else if (p.y < GetFixedRowsHeight()) {
    KeyDown(VK_PRIVATE_UP);
  }
  if (p.x >= client.right) {
    KeyDown(VK_RIGHT);
  } else if (p.x < GetFixedColumnsWidth()) {
    KeyDown(VK_LEFT);
  }
}

void GridCore::StopAutoScroll() {
  // Zero means no timer is running.
  if (m_nAutoScrollTimer != 0) StopTimer(m_nAutoScrollTimer);
  m_nAutoScrollTimer = 0;
}

void GridCore::OnCaptureLost() {
  m_bCaptured = false;
  StopAutoScroll();
}

void GridCore::StylusUp(uint32_t, GridPoint point) {
  // This lift belongs to a tap that StylusDown dropped.
  if (m_bDropStylusUp) {
    m_bDropStylusUp = false;
    return;
  }
  m_bStylusDown = false;
  if (HasCapture()) {
    ReleaseCapture();
    StopAutoScroll();
  }
  // A prepared edit opens at the lift point unless a hold gesture happened. Otherwise the owner is
  // told of the selection, the focus cell gets the tap, and NM_CLICK names the tap-down cell.
  if (m_nStylusMode == kStylusPrepareEdit) {
    if (!m_bHoldGesture) {
      StartCellEdit(m_focusCell.row, m_focusCell.col,
                    ToCellPoint(m_focusCell.row, m_focusCell.col, point), 1);
    }
    m_bHoldGesture = 0;
  } else {
    NotifyOwner(m_focusCell.row, m_focusCell.col, GRIDN_SELCHANGED);
    if (CGridCellBase* cell = GetCell(m_focusCell.row, m_focusCell.col)) {
      cell->Tapped(ToCellPoint(m_focusCell.row, m_focusCell.col, point));
    }
    NotifyOwner(m_cellTapDown.row, m_cellTapDown.col, NM_CLICK);
  }
  // Every lift that is not dropped ends the gesture here.
  m_nStylusMode = kStylusIdle;
  // The click command is posted only when the tap began on a cell.
  if (IsCellInGrid(m_cellTapDown)) PostClickCommand();
}

void GridCore::StylusDoubleTap(uint32_t, GridPoint point) {
  const CellId cell = GetCellAtPoint(point, true);
  if (!IsCellInGrid(cell)) return;
  GridPoint start;
  if (IsOverColumnDivider(point)) {
    GetCellTopLeft(cell.row, cell.col, &start);
    int32_t col = cell.col;
    // A tap within m_nDividerSlack of the cell's left edge fits the column to its left, skipping
    // hidden columns. Example: a tap 2 px into column 3 with slack 4 fits column 2, or column 1 if
    // column 2 is hidden.
    if (point.x - start.x < m_nDividerSlack) --col;
    while (col >= 0 && GetColumnWidth(col) <= 0) --col;
    if (col < 0) return;
    FitColumnWidth(col, 0, true);
    InvalidateGrid();
    return;
  }
  if (IsOverRowDivider(point)) {
    GetCellTopLeft(cell.row, cell.col, &start);
    int32_t row = cell.row;
    // This works the same as columns: near the top edge the row above is fitted, and hidden rows
    // are skipped.
    if (point.y - start.y < m_nDividerSlack) --row;
    while (row >= 0 && GetRowHeight(row) <= 0) --row;
    if (row < 0) return;
    FitRowHeight(row, true);
    InvalidateGrid();
    return;
  }
  // Divider double taps work even during a gesture, but cell double taps only when idle.
  if (m_nStylusMode != kStylusIdle) return;
  const bool onText = IsTapOnText(cell, point);
  const bool scrollable = cell.row >= m_nFixedRowCount && cell.col >= m_nFixedColumnCount;
  // On the text of a scrollable cell whose tap began on a cell, a focused cell is edited, and any
  // other cell first gets the focus. Whole-row mode edits directly.
  if (scrollable && IsCellInGrid(m_cellTapDown) && onText) {
    if (cell == m_focusCell) {
      StartCellEdit(cell.row, cell.col, ToCellPoint(cell.row, cell.col, point), 1);
    } else {
      SetFocusCell(-1, -1);
      SetFocusCellId(cell);
    }
  } else if (m_bWholeRowMode && scrollable && onText) {
    StartCellEdit(cell.row, cell.col, ToCellPoint(cell.row, cell.col, point), 1);
  }
  // The cell and the owner hear of every double tap that is not on a divider.
  if (CGridCellBase* tapped = GetCell(cell.row, cell.col)) {
    tapped->DoubleTapped(ToCellPoint(cell.row, cell.col, point));
  }
  NotifyOwner(cell.row, cell.col, NM_DBLCLK);
}

}  // namespace veltrano::trugo::grid
