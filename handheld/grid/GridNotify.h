// What a grid tells its screen: the GridNotify record carried by WM_NOTIFY,
// the notification codes, and the record the in-place editors hand the grid
// when they close (GridDispInfo).
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "handheld/grid/GridTypes.h"
#include "platform/ui/notify.h"

namespace veltrano::trugo::grid {

inline constexpr int32_t GRIDN_ACTIVATE = -179;    // Enter, or tap-and-hold on a cell
inline constexpr int32_t GRIDN_ESCAPE = -102;      // Escape in the grid
inline constexpr int32_t GRIDN_UPFROMTOP = -115;   // Up in the first scrollable row
inline constexpr int32_t GRIDN_BEGINEDIT = -175;   // answer < 0 forbids the change
inline constexpr int32_t GRIDN_ENDEDIT = -176;     // answer < 0 rejects the new text
inline constexpr int32_t GRIDN_SELCHANGING = -100; // stylus down on a cell; select-all
inline constexpr int32_t GRIDN_SELCHANGED = -101;  // focus changed, or stylus lifted
inline constexpr int32_t GRIDN_GETDISPINFO = -177; // virtual mode: fill in a cell (GridDispInfo)
inline constexpr int32_t GRIDN_CACHEHINT = -113;   // virtual mode: cells about to be drawn
inline constexpr int32_t NM_CLICK = -2;            // a tap ended
inline constexpr int32_t NM_DBLCLK = -3;           // a double tap on a cell

// Control id of the in-place editor and of the combo cell's drop-down list.
inline constexpr int32_t kCellEditorId = 8;

// The record a screen receives with WM_NOTIFY from a grid. It lives on the
// grid's stack while the notification is sent: do not keep a pointer to it.
struct GridNotify : veltrano::ui::NotifyHeader {
  int32_t iRow = -1;
  int32_t iColumn = -1;
};

// Asks the screen for a cell's contents in virtual mode (GRIDN_GETDISPINFO;
// the screen fills in the item). Also sent by the in-place editor and the
// drop-down list to the grid when they close (code GRIDN_ENDEDIT, id 8): mask 5, the cell, the text and, as data,
// the key that ended the edit (13 Enter or pick, 9 Tab, 27 Escape, a page or
// arrow key left with Ctrl, 0 when the focus simply moved away).
struct GridDispInfo : veltrano::ui::NotifyHeader {
  GridItem item;
};

// Sent in virtual mode before a paint with the range of cells it will ask
// for, and after it with the empty range.
struct GridCacheHint : veltrano::ui::NotifyHeader {
  CellRange range;
};

// The record an editor of (row, col) sends when it ends with `text`.
inline GridDispInfo EndEditInfo(QWidget* editor, int32_t row, int32_t col, std::string text,
                                uint32_t endKey) {
  GridDispInfo info;
  info.hwndFrom = editor;
  info.idFrom = kCellEditorId;
  info.code = GRIDN_ENDEDIT;
  info.item.mask = mask::kText | mask::kData;
  info.item.row = row;
  info.item.col = col;
  info.item.text = std::move(text);
  info.item.data = static_cast<int32_t>(endKey);
  return info;
}

}  // namespace veltrano::trugo::grid
