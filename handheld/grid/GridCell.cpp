/*
 * Implements the plain text cell. Format, margin and font each fall back to the grid's default
 * cell (for the cell's fixed or non-fixed position) while the field still holds its default
 * marker. BeginEdit asks the owning grid for a text editor and keeps a pointer to it without
 * owning it. FinishEdit closes that editor, and EditFinished clears the pointer and the editing
 * flag without touching the editor.
 */
#include "handheld/grid/GridCell.h"

#include <QGuiApplication>

#include "handheld/grid/GridCore.h"
#include "handheld/grid/GridDefaultCell.h"
#include "handheld/grid/GridEditorWindow.h"

namespace veltrano::trugo::grid {

const GridCellClass CGridCell::kClass = {
    "CGridCell", []() -> std::unique_ptr<CGridCellBase> { return std::make_unique<CGridCell>(); }};

CGridCell::CGridCell() {
  // In a constructor the virtual call runs CGridCell's own ResetProperties, never a subclass's.
  // ResetProperties does not clear m_data, so a reset keeps the data value.
  ResetProperties();
  m_data = 0;
}

CGridCell::~CGridCell() = default;

void CGridCell::ResetProperties() {
  CGridCellBase::ResetProperties();
  m_text.clear();
  m_image = -1;
  m_format = kDefaultFormat;
  m_textColour = kDefaultColour;
  m_backColour = kDefaultColour;
  m_margin = kDefaultMargin;
  m_editLimit = 0;
  m_editing = false;
  // Reset also drops the owner grid. Afterwards each getter finds no defaults and returns its zero
  // value, and BeginEdit opens nothing.
  m_grid = nullptr;
  m_editor = nullptr;
  m_font.reset();
}

void CGridCell::SetFontDesc(const GridLogFont* font) {
  if (!font) {
    m_font.reset();
    return;
  }
  // The description is copied into storage the cell owns, so the caller's struct need not outlive
  // the call.
  if (!m_font) m_font = std::make_unique<GridLogFont>();
  *m_font = *font;
}

uint32_t CGridCell::GetTextFormat() const {
  if (m_format != kDefaultFormat) return m_format;
  const CGridDefaultCell* defaults = GetDefaults();
  return defaults ? defaults->GetTextFormat() : 0;
}

const GridLogFont* CGridCell::GetFontDesc() const {
  if (m_font) return m_font.get();
  const CGridDefaultCell* defaults = GetDefaults();
  return defaults ? defaults->GetFontDesc() : nullptr;
}

bool CGridCell::GetFontHandle(QFont* font) const {
  if (m_font) {
    // Without a running GUI application no QFont is built, even for the cell's own font.
    if (!qGuiApp) return false;
    *font = FontFromDesc(*m_font);
    return true;
  }
  const CGridDefaultCell* defaults = GetDefaults();
  return defaults ? defaults->GetFontHandle(font) : false;
}

uint32_t CGridCell::GetTextMargin() const {
  if (m_margin != kDefaultMargin) return m_margin;
  const CGridDefaultCell* defaults = GetDefaults();
  return defaults ? defaults->GetTextMargin() : 0;
}

bool CGridCell::BeginEdit(int32_t row, int32_t col, GridRect rect, GridPoint, int32_t,
                          uint32_t key) {
  // While an edit is open, a further key is passed to the open editor instead of opening a second
  // one.
  if (m_editing) {
    if (m_editor) m_editor->TypeChar(key);
    return true;
  }
  const uint32_t format = GetTextFormat();
  uint32_t align = 0;
  if (format & fmt::kRight) {
    align = 2;
  } else if (format & fmt::kCenter) {
    align = 1;
  }
  // The editor rectangle reaches two pixels beyond the cell on every side.
  rect = {rect.left - 2, rect.top - 2, rect.right + 2, rect.bottom + 2};
  // With no owner grid nothing opens, yet the call still reports true.
  if (!m_grid) return true;
  m_grid->RaiseInputPanel();
  m_editing = true;
  m_editor = m_grid->CreateTextEditor(rect, align, row, col, m_text, key, m_editLimit);
  // A cell never stays editing without an editor that could end the edit.
  if (!m_editor) m_editing = false;
  return true;
}

void CGridCell::FinishEdit() {
  // With no editor open, the editing flag is left unchanged.
  if (!m_editor) return;
  m_editor->CloseEditor();
  EditFinished();
}

void CGridCell::EditFinished() {
  m_editing = false;
  m_editor = nullptr;
}

}  // namespace veltrano::trugo::grid
