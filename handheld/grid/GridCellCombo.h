// A cell whose in-place editor is a drop-down list of choices. The chosen
// text arrives as the cell's text with GRIDN_ENDEDIT.
#pragma once

#include <string>
#include <vector>

#include "handheld/grid/GridCell.h"

namespace veltrano::trugo::grid {

inline constexpr int32_t CBS_DROPDOWN = 2;      // list with an edit field
inline constexpr int32_t CBS_DROPDOWNLIST = 3;  // list only (what the screens use)

class CGridCellCombo : public CGridCell {
 public:
  static const GridCellClass kClass;

  const GridCellClass& CellClass() const override { return kClass; }

  // Replaces the choices; returns how many were copied.
  int32_t SetChoices(const std::vector<std::string>& choices);
  const std::vector<std::string>& GetChoices() const { return m_choices; }
  void SetComboStyle(int32_t style) { m_style = style; }
  int32_t GetComboStyle() const { return m_style; }

  QSize MeasureCell() const override;
  // The edit part of an open list with an edit field; none otherwise.
  GridEditorWindow* GetEditorWindow() const override;
  bool BeginEdit(int32_t row, int32_t col, GridRect rect, GridPoint point, int32_t id,
                 uint32_t key) override;
  void FinishEdit() override;
  // The open list, whatever its style.
  GridEditorWindow* GetList() const { return CGridCell::GetEditorWindow(); }

 private:
  std::vector<std::string> m_choices;
  int32_t m_style = CBS_DROPDOWN;
};

}  // namespace veltrano::trugo::grid
