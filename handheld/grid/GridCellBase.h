// The base of every grid cell: its state bits and the virtual operations the
// grid calls. A cell stores only what it sets itself; what it leaves unset
// comes from its default cell (GetDefaults), chosen by its fixed bits.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <QFont>
#include <QSize>

#include "handheld/grid/GridTypes.h"

class QPainter;

namespace veltrano::trugo::grid {

class GridCore;
class CGridCellBase;
class CGridDefaultCell;
class GridEditorWindow;

// A cell class the grid can create by itself (CreateCell, SetCellType): the
// stand-in for a runtime class record.
struct GridCellClass {
  const char* name;
  std::unique_ptr<CGridCellBase> (*create)();
};

class CGridCellBase {
 public:
  CGridCellBase() = default;
  CGridCellBase(const CGridCellBase&) = delete;
  CGridCellBase& operator=(const CGridCellBase&) = delete;
  virtual ~CGridCellBase() = default;

  virtual const GridCellClass& CellClass() const = 0;

  // Setters; the base keeps only the state.
  virtual void SetTextValue(const std::string&) {}
  virtual void SetImageIndex(int32_t) {}
  virtual void SetDataValue(int32_t) {}
  virtual void SetStateBits(uint32_t state) { m_state = state; }
  virtual void SetTextFormat(uint32_t) {}
  virtual void SetForeColour(COLORREF) {}
  virtual void SetBackColour(COLORREF) {}
  virtual void SetFontDesc(const GridLogFont*) {}
  virtual void SetTextMargin(uint32_t) {}
  virtual void SetEditLimit(int16_t) {}
  virtual void SetOwnerGrid(GridCore*) {}
  virtual void SetPosition(int32_t, int32_t) {}

  // Getters.
  virtual std::string GetTextValue() const { return {}; }
  virtual std::string GetHintText() const { return GetTextValue(); }
  virtual int32_t GetImageIndex() const { return -1; }
  virtual int32_t GetDataValue() const { return 0; }
  virtual uint32_t GetStateBits() const { return m_state; }
  virtual uint32_t GetTextFormat() const { return 0; }
  virtual COLORREF GetForeColour() const { return 0; }
  virtual COLORREF GetBackColour() const { return 0; }
  virtual const GridLogFont* GetFontDesc() const { return nullptr; }
  // The font the cell draws with; false when it has none.
  virtual bool GetFontHandle(QFont* font) const;
  virtual GridCore* GetOwnerGrid() const { return nullptr; }
  virtual GridEditorWindow* GetEditorWindow() const { return nullptr; }
  virtual uint32_t GetTextMargin() const { return 0; }
  virtual int16_t GetBaseEditLimit() const { return 0; }
  virtual CGridDefaultCell* GetDefaults() const;
  virtual bool UsesDefaultFont() const { return false; }
  virtual bool IsBeingEdited() const { return false; }

  bool HasFocusBit() const { return (GetStateBits() & state::kFocused) != 0; }
  bool IsFixedCell() const { return (GetStateBits() & state::kFixed) != 0; }
  bool IsFixedColumnCell() const { return (GetStateBits() & state::kFixedColumn) != 0; }
  bool IsFixedRowCell() const { return (GetStateBits() & state::kFixedRow) != 0; }
  bool IsSelectedCell() const { return (GetStateBits() & state::kSelected) != 0; }
  bool IsReadOnlyCell() const { return (GetStateBits() & state::kReadOnly) != 0; }
  bool IsModifiedCell() const { return (GetStateBits() & state::kModified) != 0; }
  bool IsDropTargetCell() const { return (GetStateBits() & state::kDropHighlighted) != 0; }

  // Takes over what `source` reports, through this cell's own setters.
  virtual void CopyFrom(const CGridCellBase& source);
  virtual void ResetProperties() { m_state = 0; }

  // Draws into `rect` (inclusive: right and bottom are the cell's last pixel
  // column and row, where the grid draws its lines).
  virtual bool DrawCell(QPainter* painter, int32_t row, int32_t col, GridRect rect, bool erase);
  // Narrows `rect` to where the text goes. Always true.
  virtual bool GetTextArea(GridRect* rect) const;
  // Where the text of this cell, drawn in `rect` (inclusive, as DrawCell
  // takes it), goes: inside a fixed cell's edges or the focus frame, the
  // margins and the image. The text is clipped to it.
  GridRect TextRect(GridRect rect, bool focused = false) const;
  virtual bool GetTipArea(GridRect* rect) const { return GetTextArea(rect); }
  // Size of `text` in this cell's font with its margins; without a text, the
  // default cell's default size.
  virtual QSize MeasureText(const std::string& text) const;
  virtual QSize MeasureCell() const;

  virtual bool BeginEdit(int32_t, int32_t, GridRect, GridPoint, int32_t, uint32_t) { return false; }
  virtual bool AcceptEdit(const std::string&) { return true; }
  virtual void FinishEdit() {}
  virtual void EditFinished() {}

  // Printing hook: the grid does not print, so no cell draws here.
  virtual bool PrintToDC(QPainter*, GridRect, int32_t /*row*/, int32_t /*col*/) { return false; }

  // Tells the screen through the owner grid (0 without one).
  int32_t SendToParent(int32_t row, int32_t col, int32_t code);

  // Stylus hooks; only the check cell reacts (to Tapped).
  virtual void Tapped(GridPoint) {}
  virtual void TapDown(GridPoint) {}
  virtual void DoubleTapped(GridPoint) {}
  virtual void MouseOver(GridPoint) {}
  virtual bool ShowCellCursor() { return true; }

 protected:
  // The grid's image list size of an image, false when there is none.
  bool ImageSize(QSize* size) const;
  // Moves the left and right edges of `rect` in by the text margin.
  void InsetByMargin(GridRect* rect) const;

 private:
  uint32_t m_state = 0;
};

}  // namespace veltrano::trugo::grid
