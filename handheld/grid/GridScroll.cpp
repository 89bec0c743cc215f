// Scroll bars: their arithmetic, the scroll requests, and scrolling a cell
// into view. Scrolling never moves window contents; it changes the position
// and the next paint starts from the new top-left cell.
#include <algorithm>

#include "handheld/grid/GridCore.h"
#include "platform/ui/window_messages.h"

namespace veltrano::trugo::grid {

using namespace veltrano::ui;

namespace {

// The largest position a bar takes: a page before the end of its range.
int32_t MaxPosition(const GridScrollBar& bar) {
  if (bar.page <= 0) return bar.max;
  return std::max(0, bar.max - bar.page + 1);
}

}  // namespace

void GridCore::UpdateScrollBars() {
  InvalidateTopLeft();
  if (!m_bRedrawAllowed || !HasWindow()) return;
  GridRect client = GetClientRect();
  if (client.Width() == 0 || client.Height() == 0) return;
  // The whole window, without the bars: exactly the room GetClientRect takes
  // for a shown bar goes back.
  if (IsVertBarShown()) client.right += kScrollBarWidth;
  if (IsHorzBarShown()) client.bottom += kScrollBarHeight;
  client.left += GetFixedColumnsWidth();
  client.top += GetFixedRowsHeight();
  if (client.left >= client.right || client.top >= client.bottom) {
    ShowScrollBars(kBothBars, false);
    OnScrollBarsChanged();
    return;
  }
  const int32_t totalWidth = GetTotalWidth() - GetFixedColumnsWidth();
  const int32_t totalHeight = GetTotalHeight() - GetFixedRowsHeight();
  // Each bar takes room from the other direction: a horizontal bar needed
  // only because of the vertical one, and a vertical bar needed only because
  // of the horizontal one, both count, so that the page is the area really
  // shown and the scroll range reaches the last row and column.
  bool vertical = client.Height() < totalHeight;
  const bool horizontal = client.Width() - (vertical ? kScrollBarWidth : 0) < totalWidth;
  if (horizontal && !vertical) vertical = client.Height() - kScrollBarHeight < totalHeight;
  GridRect visible = client;
  if (vertical) visible.right -= kScrollBarWidth;
  if (horizontal) visible.bottom -= kScrollBarHeight;

  if (vertical) {
    ShowScrollBars(kVertBar, true);
    m_nVertScrollLimit = totalHeight - 1;
  } else {
    ShowScrollBars(kVertBar, false);
    m_nVertScrollLimit = 0;
  }
  if (horizontal) {
    ShowScrollBars(kHorzBar, true);
    m_nHorzScrollLimit = totalWidth - 1;
  } else {
    ShowScrollBars(kHorzBar, false);
    m_nHorzScrollLimit = 0;
  }
  m_hBar.max = m_nHorzScrollLimit;
  m_hBar.page = m_nHorzScrollLimit > 0 ? visible.Width() : 0;
  m_hBar.pos = std::clamp(m_hBar.pos, 0, MaxPosition(m_hBar));
  m_hBar.trackPos = m_hBar.pos;
  m_vBar.max = m_nVertScrollLimit;
  m_vBar.page = m_nVertScrollLimit > 0 ? visible.Height() : 0;
  m_vBar.pos = std::clamp(m_vBar.pos, 0, MaxPosition(m_vBar));
  m_vBar.trackPos = m_vBar.pos;
  // A vertical bar that cannot scroll shows disabled rather than vanishing.
  m_vBar.enabled = m_nVertScrollLimit > 0;
  InvalidateTopLeft();
  OnScrollBarsChanged();
}

void GridCore::ShowScrollBars(int32_t bar, bool show) {
  if (bar == kHorzBar || bar == kBothBars) {
    if (IsHorzBarShown() != show) {
      m_nScrollBarsShown ^= 1;
      m_hBar.shown = show;
    }
  }
  if (bar == kVertBar || bar == kBothBars) {
    if (IsVertBarShown() != show) {
      m_nScrollBarsShown ^= 2;
      m_vBar.shown = show;
    }
  }
}

int32_t GridCore::GetScrollPosition(int32_t bar, bool trackPosition) const {
  const GridScrollBar& b = ScrollBar(bar);
  return trackPosition ? b.trackPos : b.pos;
}

void GridCore::SetScrollPosition(int32_t bar, int32_t position, bool) {
  InvalidateTopLeft();
  GridScrollBar& b = bar == kVertBar ? m_vBar : m_hBar;
  b.pos = std::clamp(position, 0, MaxPosition(b));
  b.trackPos = b.pos;
  OnScrollBarsChanged();
}

void GridCore::OnThumbTrack(int32_t bar, int32_t pos) {
  GridScrollBar& b = bar == kVertBar ? m_vBar : m_hBar;
  b.trackPos = pos;
  InvalidateTopLeft();
  if (bar == kVertBar) {
    OnVScroll(SB_THUMBTRACK);
  } else {
    OnHScroll(SB_THUMBTRACK);
  }
}

void GridCore::InvalidateScrollableArea(bool vertical) {
  GridRect area = GetClientRect();
  if (vertical) {
    area.top = GetFixedRowsHeight();
  } else {
    area.left = GetFixedColumnsWidth();
  }
  if (HasWindow() && m_bRedrawAllowed) InvalidateArea(&area);
}

void GridCore::OnVScroll(uint16_t request) { ScrollAxis(true, request); }

void GridCore::OnHScroll(uint16_t request) { ScrollAxis(false, request); }

// Both bars work alike: rows, heights, the fixed rows' height and the
// vertical limit for one; columns, widths, the fixed columns' width and the
// horizontal limit for the other.
void GridCore::ScrollAxis(bool vertical, uint16_t request) {
  if (m_bEditInProgress) return;
  (vertical ? m_bVScrolledByKey : m_bHScrolledByKey) = true;
  const int32_t bar = vertical ? kVertBar : kHorzBar;
  const int32_t pos = GetScrollPosition(bar);
  const CellId topLeft = GetTopLeftNonFixedCell();
  const int32_t first = vertical ? topLeft.row : topLeft.col;
  const int32_t fixedCount = vertical ? m_nFixedRowCount : m_nFixedColumnCount;
  const int32_t count = vertical ? m_nRowCount : m_nColumnCount;
  auto size = [&](int32_t i) { return vertical ? GetRowHeight(i) : GetColumnWidth(i); };
  const GridRect client = GetClientRect();
  const int32_t limit = vertical ? m_nVertScrollLimit : m_nHorzScrollLimit;
  const int32_t page = vertical ? client.Height() - GetFixedRowsHeight()
                                : client.Width() - GetFixedColumnsWidth();
  switch (request) {
    case SB_LINEDOWN: {
      if (pos >= limit) break;
      int32_t i = first;
      while (i < count - 1 && size(i) == 0) ++i;
      SetScrollPosition(bar, pos + std::max(size(i), 0));
      if (GetScrollPosition(bar) == pos) return;
      break;
    }
    case SB_LINEUP: {
      if (pos <= 0 || first <= fixedCount) break;
      int32_t i = first - 1;
      while (i > fixedCount && size(i) == 0) --i;
      SetScrollPosition(bar, std::max(pos - size(i), 0));
      break;
    }
    case SB_PAGEDOWN:
      if (pos < limit) SetScrollPosition(bar, std::min(pos + page, limit));
      break;
    case SB_PAGEUP:
      if (pos > 0) SetScrollPosition(bar, std::max(pos - page, 0));
      break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
      SetScrollPosition(bar, ScrollBar(bar).trackPos);
      if (GetTopLeftNonFixedCell() == topLeft) return;
      break;
    case SB_TOP:
      if (pos > 0) {
        SetScrollPosition(bar, 0);
        InvalidateGrid();
      }
      return;
    case SB_BOTTOM:
      if (pos < limit) {
        SetScrollPosition(bar, limit);
        InvalidateGrid();
      }
      return;
    default:
      return;
  }
  InvalidateScrollableArea(vertical);
}

void GridCore::ScrollLines(bool vertical, int32_t lines) {
  if (m_bEditInProgress || lines == 0) return;
  (vertical ? m_bVScrolledByKey : m_bHScrolledByKey) = true;
  const int32_t bar = vertical ? kVertBar : kHorzBar;
  const int32_t fixedCount = vertical ? m_nFixedRowCount : m_nFixedColumnCount;
  const int32_t count = vertical ? m_nRowCount : m_nColumnCount;
  const int32_t limit = vertical ? m_nVertScrollLimit : m_nHorzScrollLimit;
  const int32_t maxPos = MaxPosition(ScrollBar(bar));
  auto size = [&](int32_t i) { return vertical ? GetRowHeight(i) : GetColumnWidth(i); };
  // The top-left row (column) of a position and the offset where it starts,
  // carried along from step to step rather than summed from the top.
  int32_t pos = GetScrollPosition(bar);
  int32_t first = fixedCount;
  int32_t start = 0;
  auto follow = [&] {
    while (start < pos && first < count - 1) start += size(first++);
    while (first > fixedCount && start - size(first - 1) >= pos) start -= size(--first);
  };
  follow();
  const int32_t before = pos;
  for (int32_t done = 0; done < (lines > 0 ? lines : -lines); ++done) {
    int32_t next = pos;
    if (lines > 0) {
      if (pos >= limit) break;
      int32_t i = first;
      while (i < count - 1 && size(i) == 0) ++i;
      next = pos + std::max(size(i), 0);
    } else {
      if (pos <= 0 || first <= fixedCount) break;
      int32_t i = first - 1;
      while (i > fixedCount && size(i) == 0) --i;
      next = pos - size(i);
    }
    next = std::clamp(next, 0, maxPos);
    if (next == pos) break;
    pos = next;
    follow();
  }
  if (pos == before) return;
  SetScrollPosition(bar, pos);
  InvalidateScrollableArea(vertical);
}

void GridCore::EnsureVisible(int32_t row, int32_t col) {
  if (!m_bRedrawAllowed) return;
  const CellRange range = GetVisibleCellRange(nullptr, true);
  // One line per shown column (row) between the view and the target, all
  // taken in one pass: stepping message by message would sum the sizes from
  // the top again at every step.
  auto shownBetween = [](int32_t from, int32_t to, auto&& size) {
    int32_t n = 0;
    for (int32_t i = from; i <= to; ++i) {
      if (size(i) > 0) ++n;
    }
    return n;
  };
  auto width = [&](int32_t c) { return GetColumnWidth(c); };
  auto height = [&](int32_t r) { return GetRowHeight(r); };
  ScrollLines(false, shownBetween(range.maxCol + 1, col, width));
  ScrollLines(false, -shownBetween(std::max(col, 0), range.minCol - 1, width));
  ScrollLines(true, shownBetween(range.maxRow + 1, row, height));
  ScrollLines(true, -shownBetween(std::max(row, 0), range.minRow - 1, height));
  // Then step on while the cell still reaches past the edge; a step that
  // does not move (an edit is open, or the end is reached) ends it.
  const GridRect client = GetClientRect();
  GridRect rect;
  while (GetCellBounds(row, col, &rect) && rect.right > client.right &&
         rect.left > GetFixedColumnsWidth()) {
    const int32_t before = GetScrollPosition(kHorzBar);
    OnHScroll(SB_LINERIGHT);
    if (GetScrollPosition(kHorzBar) == before) break;
  }
  while (GetCellBounds(row, col, &rect) && rect.bottom > client.bottom &&
         rect.top > GetFixedRowsHeight()) {
    const int32_t before = GetScrollPosition(kVertBar);
    OnVScroll(SB_LINEDOWN);
    if (GetScrollPosition(kVertBar) == before) break;
  }
}

}  // namespace veltrano::trugo::grid
