/*
 * Implements the combo cell: BeginEdit has the owner grid open a list over a slightly enlarged
 * cell rectangle, and FinishEdit closes whatever list is open.
 */
#include "handheld/grid/GridCellCombo.h"

#include "handheld/grid/GridCore.h"
#include "handheld/grid/GridEditorWindow.h"

namespace veltrano::trugo::grid {

const GridCellClass CGridCellCombo::kClass = {
    "CGridCellCombo",
    []() -> std::unique_ptr<CGridCellBase> { return std::make_unique<CGridCellCombo>(); }};

int32_t CGridCellCombo::SetChoices(const std::vector<std::string>& choices) {
  m_choices = choices;
  return static_cast<int32_t>(m_choices.size());
}

QSize CGridCellCombo::MeasureCell() const {
  return CGridCell::MeasureCell() + QSize(kScrollBarWidth, kScrollBarHeight);
}

GridEditorWindow* CGridCellCombo::GetEditorWindow() const {
  // A list-only style has no edit part, so the grid gets no editor window from it.
  return m_style != CBS_DROPDOWNLIST ? CGridCell::GetEditorWindow() : nullptr;
}

bool CGridCellCombo::BeginEdit(int32_t row, int32_t col, GridRect rect, GridPoint, int32_t,
                               uint32_t key) {
  GridCore* grid = GetOwnerGrid();
  // Without an owner grid nothing is opened, yet the edit still counts as begun.
  if (!grid) return true;
  grid->RaiseInputPanel();
  rect = {rect.left - 2, rect.top - 2, rect.right + 2, rect.bottom + 2};
  // The cell is marked as editing before the list is built, so it counts as edited while the grid
  // creates the list.
  SetEditing(true);
  GridEditorWindow* list = grid->CreateComboList(rect, m_style, row, col, GetForeColour(),
                                                 GetBackColour(), m_choices, GetTextValue(), key);
  SetEditor(list);
  // Without a list there is nothing that could end the edit.
  if (!list) SetEditing(false);
  return true;
}

void CGridCellCombo::FinishEdit() {
  GridEditorWindow* list = GetList();
  if (list) list->CloseEditor();
}

}  // namespace veltrano::trugo::grid
