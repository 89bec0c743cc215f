// The plain text cell, the class a grid creates by default.
#pragma once

#include <memory>
#include <string>

#include "handheld/grid/GridCellBase.h"

namespace veltrano::trugo::grid {

// Format, margin and font fall back to the default cell in their getters when they hold
// kDefaultFormat, kDefaultMargin or no font. The colours are returned as stored and are resolved
// only when drawing.
class CGridCell : public CGridCellBase {
 public:
  // The same record is returned by CellClass for every CGridCell; its factory makes a new
  // CGridCell.
  static const GridCellClass kClass;

  CGridCell();
  ~CGridCell() override;

  const GridCellClass& CellClass() const override { return kClass; }

  void SetTextValue(const std::string& text) override { m_text = text; }
  void SetImageIndex(int32_t image) override { m_image = image; }
  void SetDataValue(int32_t data) override { m_data = data; }
  void SetTextFormat(uint32_t format) override { m_format = format; }
  void SetForeColour(COLORREF colour) override { m_textColour = colour; }
  void SetBackColour(COLORREF colour) override { m_backColour = colour; }
  void SetFontDesc(const GridLogFont* font) override;
  void SetTextMargin(uint32_t margin) override { m_margin = margin; }
  void SetEditLimit(int16_t limit) override { m_editLimit = limit; }
  void SetOwnerGrid(GridCore* grid) override { m_grid = grid; }

  std::string GetTextValue() const override { return m_text; }
  int32_t GetImageIndex() const override { return m_image; }
  int32_t GetDataValue() const override { return m_data; }
  uint32_t GetTextFormat() const override;
  // May return kDefaultColour unresolved; DrawCell substitutes the default cell's colour.
  COLORREF GetForeColour() const override { return m_textColour; }
  COLORREF GetBackColour() const override { return m_backColour; }
  const GridLogFont* GetFontDesc() const override;
  bool GetFontHandle(QFont* font) const override;
  GridCore* GetOwnerGrid() const override { return m_grid; }
  GridEditorWindow* GetEditorWindow() const override { return m_editor; }
  uint32_t GetTextMargin() const override;
  // True whenever the cell has no font of its own, whether or not the default cell has one.
  bool UsesDefaultFont() const override { return !m_font; }
  bool IsBeingEdited() const override { return m_editing; }
  int16_t GetEditLimit() const { return m_editLimit; }
  // Both return the cell's own stored limit; CopyFrom copies this one.
  int16_t GetBaseEditLimit() const override { return m_editLimit; }

  void ResetProperties() override;

  // Opens the in-place text editor over `rect` (a second call while it is
  // open only types `key` into it).
  bool BeginEdit(int32_t row, int32_t col, GridRect rect, GridPoint point, int32_t id,
                 uint32_t key) override;
  void FinishEdit() override;
  void EditFinished() override;

 protected:
  // For cells whose editor is made elsewhere (the combo cell).
  void SetEditing(bool editing) { m_editing = editing; }
  // The editor is not owned; the cell only keeps it to pass keys to it and to close it.
  void SetEditor(GridEditorWindow* editor) { m_editor = editor; }
  const GridLogFont* OwnFontDesc() const { return m_font.get(); }

 private:
  std::string m_text;
  int32_t m_data = 0;
  int32_t m_image = -1;
  uint32_t m_format = kDefaultFormat;
  COLORREF m_textColour = kDefaultColour;
  COLORREF m_backColour = kDefaultColour;
  std::unique_ptr<GridLogFont> m_font;
  uint32_t m_margin = kDefaultMargin;
  // 0 means the editor gets no length limit.
  int16_t m_editLimit = 0;
  bool m_editing = false;
  // Not owned. Null means there are no defaults to fall back on and BeginEdit creates no editor.
  GridCore* m_grid = nullptr;
  // Non-null only between a BeginEdit that got an editor (or SetEditor) and FinishEdit,
  // EditFinished or a reset.
  GridEditorWindow* m_editor = nullptr;
};

}  // namespace veltrano::trugo::grid
