// Drawing with the handheld's rectangle conventions on a QPainter: fills and
// frames leave out the right and bottom edge, lines leave out their end
// point. Only what the grid and its cells draw.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include "handheld/grid/GridTypes.h"

class QPainter;

namespace veltrano::trugo::grid {

QColor ToQColor(COLORREF colour);

// Fills left..right-1 × top..bottom-1.
void FillSolid(QPainter* painter, const GridRect& rect, COLORREF colour);
// A one-pixel frame just inside the rectangle (exclusive edges).
void FrameRect(QPainter* painter, const GridRect& rect, COLORREF colour);
// A horizontal or vertical line from (x0, y0) up to, not including, (x1, y1).
void DrawLine(QPainter* painter, int x0, int y0, int x1, int y1, COLORREF colour);
// A closed outline through three points and back to the first.
void DrawTriangle(QPainter* painter, int x0, int y0, int x1, int y1, int x2, int y2,
                  COLORREF colour);
// The sunken inner edge of a pressed header (exclusive edges).
void DrawSunkenEdge(QPainter* painter, const GridRect& rect);
// A check box in the shape of the system's frame control.
void DrawCheckBox(QPainter* painter, const GridRect& rect, bool checked);
// Draws `text` into the rectangle (exclusive edges) with DrawText flags.
void DrawTextFormatted(QPainter* painter, const QString& text, const GridRect& rect,
                       uint32_t format);
// The size DrawText would give the text (one line unless word-wrapped in
// `wrapWidth`, 0 = no wrapping).
QSize TextExtent(const QFont& font, const QString& text, int wrapWidth);

}  // namespace veltrano::trugo::grid
