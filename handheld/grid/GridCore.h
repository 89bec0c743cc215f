// The grid's rules without a window: storage of rows, columns and cells,
// the default cells, the item interface, sorting, geometry and scroll-bar
// arithmetic, focus, keys, stylus and in-place editing, and the order of the
// notifications to the screen. Everything that needs a real window (editor
// widgets, capture, timers, repainting, the soft input panel, where the
// notifications go) is a virtual hook that CGridCtrl implements; the defaults
// let tests drive a grid with no window at all.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "handheld/grid/CellTextFormat.h"
#include "handheld/grid/GridCellBase.h"
#include "handheld/grid/GridDefaultCell.h"
#include "handheld/grid/GridNotify.h"
#include "handheld/grid/GridSysColours.h"
#include "handheld/grid/GridText.h"
#include "handheld/grid/GridTypes.h"

class QPainter;

namespace veltrano::ui {
class ImageList;
}

namespace veltrano::trugo::grid {

// Stylus operations in progress.
enum StylusMode : int32_t {
  kStylusIdle = 0,
  kStylusHeaderCorner = 1,
  kStylusColumnHeader = 2,
  kStylusRow = 3,
  kStylusCells = 4,
  kStylusPrepareEdit = 10,
};

// Scroll-bar ids (as the handheld's SB_HORZ, SB_VERT, SB_BOTH).
inline constexpr int32_t kHorzBar = 0;
inline constexpr int32_t kVertBar = 1;
inline constexpr int32_t kBothBars = 3;

// Sizes of the device's scroll bars, in pixels.
inline constexpr int32_t kScrollBarWidth = 13;   // vertical bar width
inline constexpr int32_t kScrollBarHeight = 13;  // horizontal bar height

// Id and period of the automatic scrolling while the stylus is dragged.
inline constexpr uint32_t kAutoScrollTimerId = 513;

// The state of one scroll bar.
struct GridScrollBar {
  int32_t pos = 0;
  int32_t trackPos = 0;
  int32_t max = 0;
  int32_t page = 0;
  bool shown = false;
  bool enabled = true;
};

using GridCompareFn = int (*)(const CGridCellBase*, const CGridCellBase*, int32_t data);

// Fills the display record of a cell in virtual mode; the second argument is
// the value given with the callback.
using GridCellCallback = bool (*)(GridDispInfo* info, int32_t param);

// Shorter text first, then code-point order; two empty check cells by
// their check state. Missing cells compare equal.
int CompareCellTexts(const CGridCellBase* a, const CGridCellBase* b, int32_t data);
// The two texts as whole numbers (leading blanks and sign allowed, the
// number ends at the first other character, no digits = 0). Missing cells
// compare equal.
int CompareCellNumbers(const CGridCellBase* a, const CGridCellBase* b, int32_t data = 0);

class GridCore {
 public:
  GridCore(int32_t rows = 0, int32_t cols = 0, int32_t fixedRows = 0, int32_t fixedCols = 0);
  GridCore(const GridCore&) = delete;
  GridCore& operator=(const GridCore&) = delete;
  virtual ~GridCore();

  // Public flags the screens read directly.
  uint8_t m_bLastEditAccepted = 1;  // false when the last editor close was Escape
  uint8_t m_bEditInProgress = 0;    // an in-place edit is open
  uint8_t m_bHoldGesture = 0;       // a tap-and-hold was recognised on this stylus-down

  // Appearance, read when drawing.
  COLORREF m_crGridBack;
  COLORREF m_crGridLines = 0xC0C0C0;
  int32_t m_nGridLineMode = 3;     // 0 none, 1 horizontal, 2 vertical, 3 both
  bool m_bHeaderFollowsFocus = true;
  bool m_bFocusFrame = true;       // the focus cell gets a frame
  const veltrano::ui::ImageList* m_pCellImages = nullptr;  // not owned

  // --- counts and rows ---
  bool SetRowCount(int32_t n);
  bool SetColumnCount(int32_t n);
  bool SetFixedRowCount(int32_t n);
  bool SetFixedColumnCount(int32_t n);
  int32_t GetRowCount() const { return m_nRowCount; }
  int32_t GetColumnCount() const { return m_nColumnCount; }
  int32_t GetHeaderRowCount() const { return m_nFixedRowCount; }
  int32_t GetHeaderColumnCount() const { return m_nFixedColumnCount; }
  int32_t GetFixedRowCount() const { return m_nFixedRowCount; }
  int32_t GetFixedColumnCount() const { return m_nFixedColumnCount; }
  bool DeleteRow(int32_t row);
  void RemoveScrollableRows();
  bool ClearGrid();
  // Inserts a row before `row` (-1 appends) with `heading` in column 0; the
  // new row's index, or -1 for a fixed row, one past the end, or when memory
  // ran out (then nothing is added).
  int32_t AddRowAt(const std::string& heading, int32_t row = -1);
  // Inserts a column before `col` (-1 or the count appends) with `heading`
  // in row 0 and `format` in every cell; the index, or -1 as AddRowAt.
  int32_t AddColumnAt(const std::string& heading, uint32_t format = fmt::kCenter, int32_t col = -1);
  bool RemoveColumn(int32_t col);
  // Covers the window with default-sized cells, one fixed row and column.
  void FillGridWithDefaultCells();

  // --- cells ---
  CGridCellBase* GetCell(int32_t row, int32_t col) const;
  CGridDefaultCell* GetDefaultCell(bool fixedRow, bool fixedCol) const;
  bool SetCellType(int32_t row, int32_t col, const GridCellClass& cls);
  template <class Cell>
  bool SetCellType(int32_t row, int32_t col) { return SetCellType(row, col, Cell::kClass); }
  void SetDefaultCellMargin(uint32_t margin);
  bool SetDefaultCellClass(const GridCellClass& cls);
  // Gives all four default cells a font (as WM_SETFONT does).
  void SetDefaultFont(const GridLogFont& font);
  virtual std::unique_ptr<CGridCellBase> CreateCell(int32_t row, int32_t col);
  virtual void DestroyCell(int32_t row, int32_t col);

  // --- item interface (no setter repaints) ---
  bool SetCellFromItem(const GridItem* item);
  bool FillItemFromCell(GridItem* item) const;
  bool SetCellText(int32_t row, int32_t col, const std::string& text);
  // printf-style text, then as SetCellText. The arguments keep their types
  // (see CellTextFormat.h): a conversion that does not fit its argument, or
  // a missing or extra argument, leaves the cell alone and gives false.
  template <class... Args>
  bool FormatCellText(int32_t row, int32_t col, std::string_view format, const Args&... args) {
    return SetFormattedText(row, col, format, {FormatArg(args)...});
  }
  // The same with the format taken from the string table (SetGridStringTable);
  // false for an id the table does not hold.
  template <class... Args>
  bool FormatCellTextRes(int32_t row, int32_t col, uint32_t resourceId, const Args&... args) {
    std::string format;
    if (!LoadGridString(resourceId, &format)) return false;
    return SetFormattedText(row, col, format, {FormatArg(args)...});
  }
  std::string GetCellText(int32_t row, int32_t col) const;
  bool SetCellData(int32_t row, int32_t col, int32_t data);
  int32_t GetCellData(int32_t row, int32_t col) const;
  bool SetCellState(int32_t row, int32_t col, uint32_t state);
  uint32_t GetCellState(int32_t row, int32_t col) const;
  bool SetCellFormat(int32_t row, int32_t col, uint32_t format);
  uint32_t GetCellFormat(int32_t row, int32_t col) const;
  bool SetCellBackColour(int32_t row, int32_t col, COLORREF colour);
  COLORREF GetCellBackColour(int32_t row, int32_t col) const;
  bool SetCellTextColour(int32_t row, int32_t col, COLORREF colour);
  COLORREF GetCellTextColour(int32_t row, int32_t col) const;
  bool SetCellFont(int32_t row, int32_t col, const GridLogFont* font);
  bool SetCellImage(int32_t row, int32_t col, int32_t image);
  int32_t GetCellImage(int32_t row, int32_t col) const;
  bool IsCellEditing(int32_t row, int32_t col) const;
  void MarkModified(bool modified, int32_t row, int32_t col);
  bool IsMarkedModified(int32_t row, int32_t col) const;
  CellId GetFocusCell() const { return m_focusCell; }
  void EnsureCellVisible(CellId cell) { EnsureVisible(cell.row, cell.col); }
  bool IsHeaderCell(int32_t row, int32_t col) const {
    return row < m_nFixedRowCount || col < m_nFixedColumnCount;
  }

  // --- sorting and modes ---
  void SetSortOnHeaderClick(bool on) { m_bSortOnHeaderTap = on; }
  bool GetSortOnHeaderClick() const { return m_bSortOnHeaderTap; }
  bool SortRowsByColumn(int32_t col, bool ascending, int32_t data = 0);
  bool SortRowsByText(int32_t col, bool ascending, int32_t data = 0);
  void SetSortCompare(GridCompareFn fn) { m_pfnSortCompare = fn; }
  int32_t GetSortedColumn() const { return m_nSortedColumn; }
  bool IsSortAscending() const { return m_bSortAscending; }
  void SetSortedColumn(int32_t col);
  void SetListMode(bool on);
  bool IsListMode() const { return m_bWholeRowMode; }
  void SetGridLineMode(int32_t mode);
  void SetFocusFrame(bool on) { m_bFocusFrame = on; }
  void SetEditable(bool on) { m_bCellsEditable = on; }
  bool IsEditable() const { return m_bCellsEditable; }
  // The selection switch; off except while a screen shows rows selected.
  void EnableSelection(bool on);
  bool IsSelectable() const { return m_bSelectionAllowed; }
  // Virtual mode: the grid keeps sizes only and asks for every cell it
  // reads (the callback, else GRIDN_GETDISPINFO to the screen). Switching
  // either way clears the grid.
  void SwitchVirtualMode(bool on);
  bool IsVirtualMode() const { return m_bVirtualMode; }
  void SetCallbackFunc(GridCellCallback callback, int32_t param) {
    m_pfnCellCallback = callback;
    m_lCallbackParam = param;
  }
  GridCellCallback GetCallbackFunc() const { return m_pfnCellCallback; }
  // GRIDN_GETDISPINFO with `info` to the screen (nothing without a window).
  void SendDispInfoRequest(GridDispInfo* info);
  // GRIDN_CACHEHINT with the range about to be drawn (nothing without a
  // window).
  void SendCacheHint(const CellRange& range);

  // --- geometry ---
  int32_t GetRowHeight(int32_t row) const;
  int32_t GetColumnWidth(int32_t col) const;
  bool SetRowHeight(int32_t row, int32_t height);
  bool SetColumnWidth(int32_t col, int32_t width);
  int32_t GetFixedRowsHeight() const;
  int32_t GetFixedColumnsWidth() const;
  int32_t GetTotalHeight() const;
  int32_t GetTotalWidth() const;
  bool GetCellTopLeft(int32_t row, int32_t col, GridPoint* p);
  bool GetCellBounds(int32_t row, int32_t col, GridRect* rect);
  bool GetCellTextBounds(int32_t row, int32_t col, GridRect* rect);
  CellId GetCellAtPoint(GridPoint p, bool allowFixed = true);
  GridPoint ToCellPoint(int32_t row, int32_t col, GridPoint p);
  CellId GetTopLeftNonFixedCell(bool recalculate = false);
  CellRange GetVisibleCellRange(GridRect* covered = nullptr, bool recalculate = false);
  // As GetVisibleCellRange, without a last row or column that is only partly
  // in view (unless it is row or column 0).
  CellRange GetWhollyVisibleCellRange(bool recalculate = false);
  CellRange GetWholeGridRange() const {
    return CellRange(0, 0, m_nRowCount - 1, m_nColumnCount - 1);
  }
  bool IsRangeInGrid(const CellRange& range) const {
    return range.IsValid() && range.maxRow < m_nRowCount && range.maxCol < m_nColumnCount;
  }
  // From the top-left of the range's first cell to the bottom-right of its
  // last (inclusive); false when either is not in view.
  bool GetRangeBounds(const CellRange& range, GridRect* rect);
  bool IsCellInGrid(int32_t row, int32_t col) const {
    return row >= 0 && col >= 0 && row < m_nRowCount && col < m_nColumnCount;
  }
  bool IsCellInGrid(CellId c) const { return IsCellInGrid(c.row, c.col); }
  bool IsCellOnScreen(int32_t row, int32_t col);
  bool IsOverColumnDivider(GridPoint p);
  bool IsOverRowDivider(GridPoint p);
  bool FitColumnWidth(int32_t col, int32_t style = 0, bool resetScrollBars = true);
  bool FitRowHeight(int32_t row, bool resetScrollBars = true);
  void FitAllColumnWidths(int32_t style = 0);
  void FitAllRowHeights();
  void FitAllCells(int32_t style = 0);
  // Spread the free client width (height) over the shown columns (rows).
  void StretchColumnsToWidth(bool includeFixed = false) { StretchAxis(false, includeFixed); }
  void StretchRowsToHeight(bool includeFixed = false) { StretchAxis(true, includeFixed); }
  void StretchLastColumn();
  void StretchToClient(bool includeFixed = false);
  QSize MeasureCellText(int32_t row, int32_t col, const std::string& text) const;

  // The client area (exclusive right and bottom), without the shown bars.
  GridRect GetClientRect() const;
  // Size of the window's inside; the scroll bars take their room from it.
  void SetWindowSize(int32_t width, int32_t height);
  bool HasWindow() const { return m_bHasWindow; }

  // --- scrolling ---
  void UpdateScrollBars();
  void ShowScrollBars(int32_t bar, bool show);
  bool IsHorzBarShown() const { return (m_nScrollBarsShown & 1) != 0; }
  bool IsVertBarShown() const { return (m_nScrollBarsShown & 2) != 0; }
  int32_t GetScrollPosition(int32_t bar, bool trackPosition = false) const;
  void SetScrollPosition(int32_t bar, int32_t position, bool redraw = true);
  const GridScrollBar& ScrollBar(int32_t bar) const { return bar == kVertBar ? m_vBar : m_hBar; }
  int32_t GetVertScrollLimit() const { return m_nVertScrollLimit; }
  int32_t GetHorzScrollLimit() const { return m_nHorzScrollLimit; }
  // WM_VSCROLL / WM_HSCROLL with a request code (SB_...).
  void OnVScroll(uint16_t request);
  void OnHScroll(uint16_t request);
  // The user moved a thumb to `pos` (tracking).
  void OnThumbTrack(int32_t bar, int32_t pos);
  void EnsureVisible(int32_t row, int32_t col);

  // --- drawing ---
  void SetRedraw(bool allow, bool resetScrollBars = false);
  bool IsRedrawAllowed() const { return m_bRedrawAllowed; }
  void InvalidateGrid();
  bool InvalidateCell(int32_t row, int32_t col);
  bool RedrawRow(int32_t row);
  bool RedrawCell(int32_t row, int32_t col) { return InvalidateCell(row, col); }
  bool InvalidateCells(const CellRange& range);
  // Draws one cell now on `painter`; without one the cell is invalidated.
  bool RepaintCell(int32_t row, int32_t col, QPainter* painter = nullptr);
  bool RepaintCell(CellId cell, QPainter* painter = nullptr) {
    return RepaintCell(cell.row, cell.col, painter);
  }
  bool RepaintColumn(int32_t col);
  // WM_SETTINGCHANGE: the default cells and the background that still show
  // the old system colours take the new ones.
  void OnSettingChange(const syscolour::SystemColours& now);
  // Paints the whole grid; `clip` is the area to repaint (exclusive).
  virtual void DrawGrid(QPainter* painter, GridRect clip);

  // --- focus, keys, stylus, editing ---
  CellId SetFocusCell(int32_t row, int32_t col) { return SetFocusCellId(CellId(row, col)); }
  CellId SetFocusCellId(CellId cell);
  void ResetSelectedRange();
  void SetSelectedRange(int32_t minRow, int32_t minCol, int32_t maxRow, int32_t maxCol,
                        bool forceRepaint = false, bool selectCells = true);
  void SetSelectedRange(const CellRange& range, bool forceRepaint = false, bool selectCells = true) {
    SetSelectedRange(range.minRow, range.minCol, range.maxRow, range.maxCol, forceRepaint,
                     selectCells);
  }
  bool IsCellInSelection(int32_t row, int32_t col) const;
  bool CanEditCell(int32_t row, int32_t col) const;
  virtual void StartCellEdit(int32_t row, int32_t col, GridPoint point, uint32_t key);
  virtual bool FinishOpenEdit();
  virtual bool StoreEditedText(int32_t row, int32_t col, const std::string& text);
  virtual bool AcceptsEditText(int32_t row, int32_t col, const std::string& text);
  void ClearCellText(int32_t row, int32_t col, const std::string& text);
  // Empties every shown cell of the range as the Delete key does, then
  // repaints.
  void ClearCellsInRange(const CellRange& range);
  // Selection (only while EnableSelection(true); otherwise they do nothing
  // and the bounds are the empty range).
  void SelectCellRange(const CellRange& range);
  void SelectRowRange(int32_t firstRow, int32_t lastRow);
  void SelectColumnRange(int32_t firstCol, int32_t lastCol);
  void SelectEverything();
  CellRange GetSelectionBounds() const;
  virtual void SelectAllCommand();
  virtual void OnHeaderRowTap(CellId cell);
  virtual void OnHeaderColumnTap(CellId cell);

  // Message handlers, with the handheld's key codes and stylus flags.
  void KeyDown(int vk);
  void CharTyped(uint32_t ch);
  void ImeCharTyped(uint32_t ch);
  uint32_t DlgCode() const;
  void StylusDown(uint32_t flags, GridPoint point);
  void StylusMove(uint32_t flags, GridPoint point);
  void StylusUp(uint32_t flags, GridPoint point);
  void StylusDoubleTap(uint32_t flags, GridPoint point);
  void TimerTick(uint32_t id);
  // The shell recognised a tap-and-hold during the stylus-down.
  void HoldGesture();
  // GRIDN_ENDEDIT from the editor or drop-down list (id 8); the answer.
  int32_t OnEditorEndEdit(const GridDispInfo& info);
  // The editor or list of (row, col) is gone; ends the cell's editing state.
  void OnEditorDestroyed(int32_t row, int32_t col, GridEditorWindow* editor);
  // WM_SIZE: ends an open edit, then recomputes the scroll bars.
  void OnSize(int32_t width, int32_t height);

  // Point of the last stylus-down, client coordinates.
  GridPoint GetTapDownPoint() const { return m_ptTapDown; }
  CellId GetTapDownCell() const { return m_cellTapDown; }
  int32_t GetStylusMode() const { return m_nStylusMode; }
  bool IsAutoScrollRunning() const { return m_nAutoScrollTimer != 0; }

  // A check cell was toggled by the user: GRIDN_ENDEDIT for its cell.
  void NotifyCheckToggled(int32_t row, int32_t col);
  // Sends a notification to the screen; 0 when nothing receives it.
  int32_t NotifyOwner(int32_t row, int32_t col, int32_t code);
  // The receiver of notifications of a grid without a window of its own.
  using NotifySink = std::function<int32_t(const GridNotify&)>;
  void SetNotifySink(NotifySink sink) { m_notifySink = std::move(sink); }
  // The receiver of the virtual-mode records (GridDispInfo, GridCacheHint),
  // which the screen may fill in.
  using RecordSink = std::function<int32_t(veltrano::ui::NotifyHeader&)>;
  void SetRecordSink(RecordSink sink) { m_recordSink = std::move(sink); }
  void SetControlId(uint32_t id) { m_nControlId = id; }
  uint32_t GetControlId() const { return m_nControlId; }

  // Hooks a window supplies; public so that cells and editors can reach them.
  virtual void InvalidateArea(const GridRect* rect);  // exclusive; null = everything
  virtual void RaiseInputPanel() {}
  virtual GridEditorWindow* CreateTextEditor(GridRect rect, uint32_t alignStyle, int32_t row,
                                             int32_t col, const std::string& text, uint32_t key,
                                             int16_t limit);
  virtual GridEditorWindow* CreateComboList(GridRect rect, int32_t style, int32_t row, int32_t col,
                                            COLORREF textColour, COLORREF backColour,
                                            const std::vector<std::string>& choices,
                                            const std::string& text, uint32_t key);

 protected:
  virtual int32_t DeliverNotify(GridNotify* notify);
  virtual int32_t DeliverRecord(veltrano::ui::NotifyHeader* record);
  virtual void PostClickCommand() {}
  virtual void SetKeyboardFocusToGrid() {}
  virtual void SetCapture() { m_bCaptured = true; }
  virtual void ReleaseCapture() { m_bCaptured = false; }
  virtual bool HasCapture() const { return m_bCaptured; }
  virtual void StartTimer(uint32_t, int32_t) {}
  virtual void StopTimer(uint32_t) {}
  virtual bool IsCtrlHeld() const { return m_bCtrlHeld; }
  virtual bool IsShiftHeld() const { return m_bShiftHeld; }
  virtual GridPoint StylusPosition() const { return m_ptLastStylus; }
  virtual void OnScrollBarsChanged() {}
  // The shell's tap-and-hold recognition inside the stylus-down.
  virtual void RecognizeHold(GridPoint) {}
  // The capture went elsewhere: stop the automatic scrolling.
  void OnCaptureLost();

 public:
  // For tests and hosts without a keyboard state of their own.
  void SetModifiers(bool ctrl, bool shift) { m_bCtrlHeld = ctrl; m_bShiftHeld = shift; }

 private:
  using GridRow = std::vector<std::unique_ptr<CGridCellBase>>;

  void InvalidateTopLeft() { m_cellTopLeftCache.row = -1; }
  // The visible range; `wholly` leaves out a last row or column cut off by
  // the edge.
  CellRange ShownCellRange(GridRect* covered, bool recalculate, bool wholly);
  bool SetFormattedText(int32_t row, int32_t col, std::string_view format,
                        std::initializer_list<FormatArg> args);
  // The cell object the grid holds; none in virtual mode. The setters go
  // through it, so that in virtual mode they all refuse.
  CGridCellBase* StoredCell(int32_t row, int32_t col) const;
  // The cell of virtual mode, filled anew for (row, col).
  CGridCellBase* VirtualCell(int32_t row, int32_t col) const;
  // Inserts an empty column of new cells before `col`; false when memory ran
  // out (nothing changed then).
  bool InsertColumnCells(int32_t col);
  // Adds `delta` to each of the shown columns (rows) from `first`, as the
  // stretch operations spread it.
  void SpreadOver(bool vertical, int32_t first, int32_t delta);
  void StretchAxis(bool vertical, bool includeFixed);
  bool QuickSortRows(GridCompareFn compare, int32_t col, bool ascending, int32_t data, int32_t low,
                     int32_t high);
  void SwapRows(int32_t a, int32_t b);
  void TellPositions(int32_t row);
  void RepaintFocusHeaders(CellId cell, CellId other);
  void ScrollAxis(bool vertical, uint16_t request);
  // As many line-down (lines > 0) or line-up requests, in one pass.
  void ScrollLines(bool vertical, int32_t lines);
  // The row (or column) under a coordinate; see GetCellAtPoint.
  int32_t IndexAt(bool vertical, int32_t coord, bool allowFixed, int32_t firstScrollable) const;
  void InvalidateScrollableArea(bool vertical);
  CellId NextTabCell(CellId from, bool backwards, bool* wrapped) const;
  void TabKey(bool backwards);
  void MoveFocusByKey(int vk, CellId candidate, bool wrapped);
  bool IsTapOnText(CellId cell, GridPoint point);
  // Selects from the anchor to `cell` as the current stylus mode says.
  void ExtendSelectionTo(CellId cell);
  void ClearSelection();
  void StopAutoScroll();
  void ApplySelectionState(int32_t row, int32_t col, uint32_t state);

  // Storage.
  int32_t m_nRowCount = 0;
  int32_t m_nColumnCount = 0;
  int32_t m_nFixedRowCount = 0;
  int32_t m_nFixedColumnCount = 0;
  std::vector<int32_t> m_arRowHeights;
  std::vector<int32_t> m_arColumnWidths;
  std::vector<GridRow> m_arRows;
  const GridCellClass* m_pDefaultCellClass;
  std::unique_ptr<CGridDefaultCell> m_cellDefault;
  std::unique_ptr<CGridDefaultCell> m_cellFixedColumnDefault;
  std::unique_ptr<CGridDefaultCell> m_cellFixedRowDefault;
  std::unique_ptr<CGridDefaultCell> m_cellCornerDefault;

  // Virtual mode.
  bool m_bVirtualMode = false;
  GridCellCallback m_pfnCellCallback = nullptr;
  int32_t m_lCallbackParam = 0;
  mutable std::unique_ptr<CGridCellBase> m_virtualCell;

  // System colours at construction (or the last settings change).
  COLORREF m_crWindowText;
  COLORREF m_crWindow;
  COLORREF m_crButtonFace;
  COLORREF m_crButtonShadow;

  // Behaviour switches.
  bool m_bCellsEditable = true;
  bool m_bAnyModified = false;
  bool m_bWholeRowMode = false;
  bool m_bRedrawAllowed = true;
  bool m_bSelectionAllowed = false;
  bool m_bFixedRowSelects = true;
  bool m_bFixedColumnSelects = true;
  bool m_bSortOnHeaderTap = false;
  bool m_bGridTakesTab = true;
  int32_t m_nFitStyle = 3;
  int32_t m_nDividerSlack = 3;
  int32_t m_nAutoScrollInterval = 25;

  // Sorting.
  bool m_bSortAscending = true;
  int32_t m_nSortedColumn = -1;
  GridCompareFn m_pfnSortCompare = nullptr;

  // Focus, selection and stylus.
  CellId m_focusCell;
  CellId m_cellTapDown;
  CellId m_cellSelectionAnchor;
  std::set<std::pair<int32_t, int32_t>> m_selectedCells;
  int32_t m_nStylusMode = kStylusIdle;
  bool m_bStylusDown = false;
  GridPoint m_ptTapDown;
  GridPoint m_ptLastStylus;
  GridPoint m_ptLastEdit;
  uint32_t m_nAutoScrollTimer = 0;
  // The stylus-down was dropped (the screen rejected the open edit), so its
  // stylus-up is dropped too.
  bool m_bDropStylusUp = false;
  // Inside the end of an edit (while the screen is asked about it).
  int32_t m_nEndingEdit = 0;

  // Scrolling and window.
  bool m_bHasWindow = false;
  int32_t m_nWindowWidth = 0;
  int32_t m_nWindowHeight = 0;
  int32_t m_nVertScrollLimit = 0;
  int32_t m_nHorzScrollLimit = 0;
  int32_t m_nScrollBarsShown = 0;
  GridScrollBar m_hBar;
  GridScrollBar m_vBar;
  CellId m_cellTopLeftCache;
  // Scroll messages sent during the current key, for the closing end-scroll.
  bool m_bHScrolledByKey = false;
  bool m_bVScrolledByKey = false;

  uint32_t m_nControlId = 0;
  NotifySink m_notifySink;
  RecordSink m_recordSink;
  bool m_bCaptured = false;
  bool m_bCtrlHeld = false;
  bool m_bShiftHeld = false;
};

}  // namespace veltrano::trugo::grid
