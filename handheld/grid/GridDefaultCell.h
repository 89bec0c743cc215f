// The four default cells every grid embeds: the fallback for the format,
// font and margin that a cell leaves unset, and the size of new rows and
// columns. A default cell is read-only and keeps no data.
#pragma once

#include <memory>

#include <QFont>

#include "handheld/grid/GridCell.h"

namespace veltrano::trugo::grid {

class CGridDefaultCell : public CGridCell {
 public:
  static const GridCellClass kClass;

  CGridDefaultCell();

  const GridCellClass& CellClass() const override { return kClass; }

  void SetDataValue(int32_t) override {}
  void SetStateBits(uint32_t) override {}
  uint32_t GetStateBits() const override { return CGridCellBase::GetStateBits() | state::kReadOnly; }
  // Also rebuilds the font, the margin and the default size.
  void SetFontDesc(const GridLogFont* font) override;
  const GridLogFont* GetFontDesc() const override;
  bool GetFontHandle(QFont* font) const override;

  uint32_t GetStyleWord() const { return m_style; }
  void SetStyleWord(uint32_t value) { m_style = value; }
  int32_t GetDefaultWidth() const { return m_width; }
  int32_t GetDefaultHeight() const { return m_height; }
  void SetDefaultWidth(int32_t value) { m_width = value; }
  void SetDefaultHeight(int32_t value) { m_height = value; }

 private:
  std::unique_ptr<QFont> m_fontObject;  // none until a screen context exists
  int32_t m_width = 40;
  int32_t m_height = 16;
  uint32_t m_style = 0;
};

// The handheld's system font, which default cells start with.
GridLogFont SystemFontDesc();

// Builds the drawing font of a description.
QFont FontFromDesc(const GridLogFont& desc);

}  // namespace veltrano::trugo::grid
