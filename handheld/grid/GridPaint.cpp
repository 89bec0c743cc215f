/*
 * Turns the grid's COLORREF colours and GridRect rectangles, whose right and bottom edges are
 * exclusive, into QPainter calls. Fills, one-pixel frames, sunken edges and horizontal or vertical
 * lines all end in FillSolid. Diagonal lines, triangles and the check mark use a zero-width pen
 * between save and restore, so the caller's pen, brush and hints come back unchanged.
 * DrawTextFormatted turns DrawText-style format bits into Qt alignment flags, and TextExtent
 * measures text with the same wrapping for sizing.
 */
#include "handheld/grid/GridPaint.h"

#include <algorithm>

#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>

#include "handheld/grid/GridSysColours.h"

namespace veltrano::trugo::grid {

QColor ToQColor(COLORREF colour) {
  // COLORREF keeps red in the low byte, green in the next and blue in the third; 0x00FF8040 gives
  // red 0x40, green 0x80, blue 0xFF.
  return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

void FillSolid(QPainter* painter, const GridRect& rect, COLORREF colour) {
  if (rect.IsEmpty()) return;
  // A width of right-left starting at left covers left..right-1, which gives the exclusive right
  // and bottom edges.
  painter->fillRect(rect.left, rect.top, rect.Width(), rect.Height(), ToQColor(colour));
}

void FrameRect(QPainter* painter, const GridRect& rect, COLORREF colour) {
  if (rect.IsEmpty()) return;
  // The four strips are one pixel thick. Top and bottom span the full width and the sides the full
  // height, so the corners are painted twice in the same colour.
  FillSolid(painter, {rect.left, rect.top, rect.right, rect.top + 1}, colour);
  FillSolid(painter, {rect.left, rect.bottom - 1, rect.right, rect.bottom}, colour);
  FillSolid(painter, {rect.left, rect.top, rect.left + 1, rect.bottom}, colour);
  FillSolid(painter, {rect.right - 1, rect.top, rect.right, rect.bottom}, colour);
}

void DrawLine(QPainter* painter, int x0, int y0, int x1, int y1, COLORREF colour) {
  if (x0 == x1 && y0 == y1) return;
  if (y0 == y1) {
    // The start pixel is kept and the end pixel left out in either direction: x0=2, x1=5 fills
    // 2..4, while x0=5, x1=2 gives min(5,3)=3 and max(6,2)=6, filling 3..5.
    FillSolid(painter, {std::min(x0, x1 + 1), y0, std::max(x0 + 1, x1), y0 + 1}, colour);
  } else if (x0 == x1) {
    FillSolid(painter, {x0, std::min(y0, y1 + 1), x0 + 1, std::max(y0 + 1, y1)}, colour);
  } else {
    painter->save();
    // A pen width of 0 draws a one-pixel line whatever the painter's transform.
    painter->setPen(QPen(ToQColor(colour), 0));
    painter->drawLine(x0, y0, x1, y1);
    painter->restore();
  }
}

void DrawTriangle(QPainter* painter, int x0, int y0, int x1, int y1, int x2, int y2,
                  COLORREF colour) {
  painter->save();
  painter->setPen(QPen(ToQColor(colour), 0));
  // With no brush only the outline is drawn and the inside keeps what is under it.
  painter->setBrush(Qt::NoBrush);
  painter->drawPolygon(QPolygon({QPoint(x0, y0), QPoint(x1, y1), QPoint(x2, y2)}));
  painter->restore();
}

void DrawSunkenEdge(QPainter* painter, const GridRect& rect) {
  if (rect.IsEmpty()) return;
  // Dark shadow goes on the left and top and light on the inner right column and bottom row.
  // Because DrawLine leaves out the end point, the left line stops short of the top row, which the
  // top line covers.
  DrawLine(painter, rect.left, rect.bottom - 1, rect.left, rect.top, syscolour::k3DDkShadow);
  DrawLine(painter, rect.left, rect.top, rect.right, rect.top, syscolour::k3DDkShadow);
  DrawLine(painter, rect.right - 1, rect.top, rect.right - 1, rect.bottom, syscolour::k3DLight);
  DrawLine(painter, rect.left, rect.bottom - 1, rect.right, rect.bottom - 1, syscolour::k3DLight);
}

void DrawCheckBox(QPainter* painter, const GridRect& rect, bool checked) {
  if (rect.IsEmpty()) return;
  FillSolid(painter, rect, syscolour::kWindow);
  // The outer frame is in button shadow and a second frame one pixel further in is in dark shadow,
  // on top of the window-coloured fill.
  FrameRect(painter, rect, syscolour::kButtonShadow);
  FrameRect(painter, {rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1},
            syscolour::k3DDkShadow);
  if (!checked) return;
  painter->save();
  // Antialiasing is off only for the tick; restore brings back the caller's setting.
  painter->setRenderHint(QPainter::Antialiasing, false);
  painter->setPen(QPen(ToQColor(syscolour::kWindowText), 2));
  const int w = rect.Width();
  const int h = rect.Height();
  // The tick's points are fractions of the box. A 16×16 box at (0,0) gives (4,8), (6,11), (12,4).
  painter->drawPolyline(QPolygon({QPoint(rect.left + w / 4, rect.top + h / 2),
                                  QPoint(rect.left + w * 2 / 5, rect.top + h * 7 / 10),
                                  QPoint(rect.left + w * 3 / 4, rect.top + h * 3 / 10)}));
  painter->restore();
}

void DrawTextFormatted(QPainter* painter, const QString& text, const GridRect& rect,
                       uint32_t format) {
  if (rect.IsEmpty() || text.isEmpty()) return;
  int flags = 0;
  // Centre wins over right, and neither bit means left.
  if (format & fmt::kCenter) {
    flags |= Qt::AlignHCenter;
  } else if (format & fmt::kRight) {
    flags |= Qt::AlignRight;
  } else {
    flags |= Qt::AlignLeft;
  }
  const bool singleLine = (format & fmt::kSingleLine) != 0;
  // Vertical centring or bottom alignment is honoured only for single-line text; multi-line text
  // is always top-aligned.
  if (singleLine && (format & fmt::kVCenter)) {
    flags |= Qt::AlignVCenter;
  } else if (singleLine && (format & fmt::kBottom)) {
    flags |= Qt::AlignBottom;
  } else {
    flags |= Qt::AlignTop;
  }
  // Word wrapping applies only when the text is not forced onto one line.
  if (!singleLine && (format & fmt::kWordBreak)) flags |= Qt::TextWordWrap;
  QString shown = text;
  // Line breaks become spaces so single-line text stays on one line.
  if (singleLine) shown.replace(QLatin1Char('\n'), QLatin1Char(' '));
  const QRect r(rect.left, rect.top, rect.Width(), rect.Height());
  if (format & fmt::kEndEllipsis) {
    // The text is shortened with the painter's current font to fit the rectangle's width.
    shown = painter->fontMetrics().elidedText(shown, Qt::ElideRight, r.width());
  }
  painter->save();
  // Intersecting with any existing clip keeps overflowing text inside the cell.
  painter->setClipRect(r, Qt::IntersectClip);
  painter->drawText(r, flags, shown);
  painter->restore();
}

QSize TextExtent(const QFont& font, const QString& text, int wrapWidth) {
  const QFontMetrics metrics(font);
  // With no wrap width the size is one line: the text's advance by the font height, and line
  // breaks are not counted as new lines.
  if (wrapWidth <= 0) {
    return QSize(metrics.horizontalAdvance(text), metrics.height());
  }
  // The very tall box keeps the height from limiting the result, so the returned height covers
  // every wrapped line.
  const QRect r = metrics.boundingRect(QRect(0, 0, wrapWidth, 100000),
                                       Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
  return r.size();
}

}  // namespace veltrano::trugo::grid
