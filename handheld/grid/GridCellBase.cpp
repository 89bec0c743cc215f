/*
 * Holds behaviour common to every cell kind, built only on the virtual getters and setters. That
 * covers finding the grid's default cell, notifying the owner, copying properties, measuring text
 * and images, and painting. DrawCell resolves default colours, then draws the background, the
 * focus frame or selection, and a raised or sunken edge for fixed cells. After that come the
 * image, the sort arrow and the text, and each step shrinks the rectangle the next step gets. The
 * painter's state is saved at the start and restored at the end.
 */
#include "handheld/grid/GridCellBase.h"

#include <algorithm>

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>

#include "handheld/grid/GridCore.h"
#include "handheld/grid/GridDefaultCell.h"
#include "platform/ui/image_list.h"
#include "handheld/grid/GridPaint.h"
#include "handheld/grid/GridSysColours.h"
#include "handheld/grid/GridText.h"

namespace veltrano::trugo::grid {

// The base cell has no font. Returning false makes MeasureText fall back to the default size and
// leaves the painter's font in DrawCell unchanged.
bool CGridCellBase::GetFontHandle(QFont*) const { return false; }

CGridDefaultCell* CGridCellBase::GetDefaults() const {
  GridCore* grid = GetOwnerGrid();
  if (!grid) return nullptr;
  // Fixed rows and fixed columns each get their own default cell from the grid.
  return grid->GetDefaultCell(IsFixedRowCell(), IsFixedColumnCell());
}

int32_t CGridCellBase::SendToParent(int32_t row, int32_t col, int32_t code) {
  GridCore* grid = GetOwnerGrid();
  // Without an owner grid nothing is sent and 0 is returned.
  return grid ? grid->NotifyOwner(row, col, code) : 0;
}

void CGridCellBase::CopyFrom(const CGridCellBase& source) {
  SetOwnerGrid(source.GetOwnerGrid());
  SetTextValue(source.GetTextValue());
  SetImageIndex(source.GetImageIndex());
  SetDataValue(source.GetDataValue());
  SetStateBits(source.GetStateBits());
  // For a CGridCell source, format and margin come back already resolved, so the copy keeps
  // today's defaults rather than following later changes to the default cell.
  SetTextFormat(source.GetTextFormat());
  SetForeColour(source.GetForeColour());
  SetBackColour(source.GetBackColour());
  // A source that uses the default font passes null, so the copy goes on following the default
  // font.
  SetFontDesc(source.UsesDefaultFont() ? nullptr : source.GetFontDesc());
  SetTextMargin(source.GetTextMargin());
  SetEditLimit(source.GetBaseEditLimit());
}

bool CGridCellBase::ImageSize(QSize* size) const {
  const GridCore* grid = GetOwnerGrid();
  const int32_t image = GetImageIndex();
  // An image needs an owner grid with an image list, a non-negative index and a GUI application; a
  // null pixmap also counts as no image.
  if (!grid || image < 0 || !grid->m_pCellImages || !qGuiApp) return false;
  const QPixmap pixmap = grid->m_pCellImages->image(image);
  if (pixmap.isNull()) return false;
  *size = pixmap.size();
  return true;
}

bool CGridCellBase::GetTextArea(GridRect* rect) const {
  QSize size;
  if (ImageSize(&size)) {
    // Text starts after the image plus one pixel and one margin: a 16-pixel image with margin 2
    // moves the left edge by 19. The result is always true.
    rect->left += size.width() + 1 + static_cast<int32_t>(GetTextMargin());
  }
  return true;
}

QSize CGridCellBase::MeasureText(const std::string& text) const {
  const CGridDefaultCell* defaults = GetDefaults();
  const QSize fallback = defaults ? QSize(defaults->GetDefaultWidth(), defaults->GetDefaultHeight())
                                  : QSize(0, 0);
  QFont font;
  // Empty text, no GUI or no font returns the default cell's default size, or 0×0 without a
  // default cell, instead of a measurement.
  if (text.empty() || !qGuiApp || !GetFontHandle(&font)) return fallback;
  const QString shown = ToDisplayText(text);
  const uint32_t format = GetTextFormat();
  QSize size;
  // Text is measured on one line unless word breaking is on and single-line is off. Wrapped text
  // is measured against the width of its widest newline-separated line plus one pixel.
  if (!(format & fmt::kWordBreak) || (format & fmt::kSingleLine)) {
    size = TextExtent(font, shown, 0);
  } else {
    int widest = 0;
    for (const QString& line : shown.split(QLatin1Char('\n'))) {
      widest = std::max(widest, TextExtent(font, line, 0).width());
    }
    size = TextExtent(font, shown, widest + 1);
  }
  const int margin = static_cast<int>(GetTextMargin());
  // Adds four margins across and two down: a 40×12 text with margin 3 measures 52×18.
  size.rwidth() += 4 * margin;
  size.rheight() += 2 * margin;
  const GridLogFont* desc = GetFontDesc();
  // An escapement of 900 or -900 swaps width and height and then adds four more margins to the new
  // height: the 52×18 above becomes 18×64.
  if (desc && (desc->escapement == 900 || desc->escapement == -900)) {
    size.transpose();
    size.rheight() += 4 * margin;
  }
  return size;
}

QSize CGridCellBase::MeasureCell() const {
  const QSize text = MeasureText(GetTextValue());
  QSize image(0, 0);
  // An image adds its width plus one pixel beside the text, and the taller of the two sets the
  // height.
  if (ImageSize(&image)) image += QSize(1, 1);
  return QSize(text.width() + image.width(), std::max(text.height(), image.height()));
}

namespace {

// The small triangle in row 0 of the sorted column.
void DrawSortArrow(QPainter* painter, const GridRect& rect, uint32_t margin, bool ascending,
                   bool vertical) {
  // The arrow's side is the font height less four, capped at four less than the cell height: a
  // font height of 14 gives 10, and a cell 8 high cuts that to 4. If the arrow would reach past
  // the right edge plus two margins, it is not drawn.
  int s = painter->fontMetrics().height() - 4;
  if (s >= rect.Height()) s = rect.Height() - 4;
  if (!(rect.left + s < rect.right + 2 * static_cast<int>(margin))) return;
  const int y = rect.bottom - 2 - s;
  // Vertical text centres the arrow across the cell; otherwise it sits at the right edge. Either
  // way it ends two pixels above the bottom.
  const int x = vertical ? (rect.left + rect.right - s) / 2 : rect.right - s;
  if (ascending) {
    // Each triangle is drawn twice: a highlight copy one pixel down and right, then a shadow copy
    // on top of it.
    DrawTriangle(painter, x + 1, y + s + 1, x + s / 2 + 1, y + 1, x + s + 1, y + s + 1,
                 syscolour::k3DHilight);
    DrawTriangle(painter, x, y + s, x + s / 2, y, x + s, y + s, syscolour::kButtonShadow);
  } else {
    DrawTriangle(painter, x + 1, y + 1, x + s / 2 + 1, y + s + 1, x + s + 1, y + 1,
                 syscolour::k3DHilight);
    DrawTriangle(painter, x, y, x + s / 2, y + s, x + s, y, syscolour::kButtonShadow);
  }
}

// Extends the rectangle one pixel to the right and one down.
GridRect Grown(GridRect r) { return {r.left, r.top, r.right + 1, r.bottom + 1}; }

}  // namespace

// Only left and right are inset; no vertical margin is applied.
void CGridCellBase::InsetByMargin(GridRect* rect) const {
  const auto margin = static_cast<int32_t>(GetTextMargin());
  rect->left += margin;
  rect->right -= margin;
}

GridRect CGridCellBase::TextRect(GridRect rect, bool focused) const {
  const GridCore* grid = GetOwnerGrid();
  // The focus frame and a fixed cell's raised edge each take a pixel a side.
  if (focused || (IsFixedCell() && grid && grid->m_nGridLineMode != 0)) {
    rect = {rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1};
  }
  InsetByMargin(&rect);
  GetTextArea(&rect);
  return rect;
}

bool CGridCellBase::DrawCell(QPainter* painter, int32_t row, int32_t col, GridRect rect,
                             bool erase) {
  GridCore* grid = GetOwnerGrid();
  if (!grid || !painter) return false;
  // Cells less than one pixel wide or high are not drawn, and false is returned.
  if (rect.right - rect.left < 1 || rect.bottom - rect.top < 1) return false;
  CGridDefaultCell* defaults = GetDefaults();
  if (!defaults) return false;

  painter->save();
  COLORREF textColour = GetForeColour();
  if (textColour == kDefaultColour) textColour = defaults->GetForeColour();
  COLORREF backColour = GetBackColour();
  if (backColour == kDefaultColour) {
    backColour = defaults->GetBackColour();
  } else {
    // An explicit back colour forces a fill even when the caller did not ask for one.
    erase = true;
  }

  const uint32_t bits = GetStateBits();
  // Focused or drop-highlighted cells that are also selected switch to highlight colours and
  // always fill.
  if (bits & (state::kFocused | state::kDropHighlighted)) {
    if (bits & state::kSelected) {
      backColour = syscolour::kHighlight;
      textColour = syscolour::kHighlightText;
      erase = true;
    }
    // The fill covers one extra pixel right and down. With grid lines the frame goes back inside
    // that pixel; without them the frame covers it and the rectangle shrinks afterwards. Either
    // way the text area ends up as the original rectangle inset by one.
    rect.right += 1;
    rect.bottom += 1;
    if (erase) FillSolid(painter, rect, backColour);
    if (grid->m_nGridLineMode != 0) {
      rect.right -= 1;
      rect.bottom -= 1;
    }
    if (grid->m_bFocusFrame) FrameRect(painter, rect, textColour);
    if (grid->m_nGridLineMode == 0) {
      rect.right -= 1;
      rect.bottom -= 1;
    }
    rect = {rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1};
  } else if (bits & state::kSelected) {
    FillSolid(painter, Grown(rect), syscolour::kHighlight);
    textColour = syscolour::kHighlightText;
  } else if (erase) {
    FillSolid(painter, Grown(rect), backColour);
  }

  if ((bits & state::kFixed) && grid->m_nGridLineMode != 0) {
    const CellId focus = grid->GetFocusCell();
    // When the header follows the focus, the fixed cells in the focus cell's row or column are
    // drawn sunken. Other fixed cells get a raised edge, light on top and left and dark on the
    // right and bottom.
    if (grid->m_bHeaderFollowsFocus && grid->IsCellInGrid(focus) &&
        (focus.row == row || focus.col == col)) {
      DrawSunkenEdge(painter, Grown(rect));
    } else {
      DrawLine(painter, rect.right, rect.top, rect.left, rect.top, syscolour::k3DHilight);
      DrawLine(painter, rect.left, rect.top, rect.left, rect.bottom, syscolour::k3DHilight);
      DrawLine(painter, rect.right, rect.top, rect.right, rect.bottom, syscolour::k3DDkShadow);
      DrawLine(painter, rect.right, rect.bottom, rect.left, rect.bottom, syscolour::k3DDkShadow);
    }
    rect = {rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1};
  }

  QFont font;
  if (GetFontHandle(&font)) painter->setFont(font);

  QSize imageSize;
  if (ImageSize(&imageSize)) {
    const int w = rect.Width();
    const int h = rect.Height();
    // An image is drawn only if it fits, centred with one extra pixel to the right. Moving the
    // text past it is left to GetTextArea below.
    if (imageSize.width() <= w && imageSize.height() <= h) {
      painter->drawPixmap(rect.left + (w - imageSize.width()) / 2 + 1,
                          rect.top + (h - imageSize.height()) / 2,
                          grid->m_pCellImages->image(GetImageIndex()));
    }
  }

  const uint32_t margin = GetTextMargin();
  InsetByMargin(&rect);

  // Only row 0 of the sorted column gets the arrow. It is placed inside the margins, before
  // GetTextArea shifts the rectangle past the image.
  if (row == 0 && col == grid->GetSortedColumn()) {
    const GridLogFont* desc = GetFontDesc();
    DrawSortArrow(painter, rect, margin, grid->IsSortAscending(),
                  desc && desc->escapement == 900);
  }

  GetTextArea(&rect);
  painter->setPen(ToQColor(textColour));
  DrawTextFormatted(painter, ToDisplayText(GetTextValue()), rect,
                    GetTextFormat() | fmt::kNoPrefix);
  // Undoes the font, pen and any other painter state changed since save().
  painter->restore();
  return true;
}

}  // namespace veltrano::trugo::grid
