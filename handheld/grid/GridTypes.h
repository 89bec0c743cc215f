// Plain records shared by the grid control, its cells and the screens that
// use it: cell ids and ranges, the item record that sets a cell in one call,
// colours, the font description, the text-format flags and the cell state bits.
#pragma once

#include <cstdint>
#include <string>

namespace veltrano::trugo::grid {

// 0x00BBGGRR, as the screens and the data files give colours.
using COLORREF = uint32_t;

// "Use the default cell's colour".
inline constexpr COLORREF kDefaultColour = 0xFF000000;
// "Use the default cell's format / margin".
inline constexpr uint32_t kDefaultFormat = 0xFFFFFFFF;
inline constexpr uint32_t kDefaultMargin = 0xFFFFFFFF;

// Background the screens give cells that the user may not change; a check
// cell with it ignores taps.
inline constexpr COLORREF kLockedBackColour = 0xBFBFBF;

constexpr COLORREF Rgb(int r, int g, int b) {
  return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}

// Text-format flags of a cell (the values of the handheld's DrawText).
namespace fmt {
inline constexpr uint32_t kLeft = 0x000;
inline constexpr uint32_t kCenter = 0x001;
inline constexpr uint32_t kRight = 0x002;
inline constexpr uint32_t kVCenter = 0x004;
inline constexpr uint32_t kBottom = 0x008;
inline constexpr uint32_t kWordBreak = 0x010;
inline constexpr uint32_t kSingleLine = 0x020;
inline constexpr uint32_t kCalcRect = 0x400;
inline constexpr uint32_t kNoPrefix = 0x800;
inline constexpr uint32_t kEndEllipsis = 0x8000;
}  // namespace fmt

// Cell state bits.
namespace state {
inline constexpr uint32_t kFocused = 0x01;
inline constexpr uint32_t kSelected = 0x02;
inline constexpr uint32_t kDropHighlighted = 0x04;
inline constexpr uint32_t kReadOnly = 0x08;
inline constexpr uint32_t kFixed = 0x10;
inline constexpr uint32_t kFixedRow = 0x20;
inline constexpr uint32_t kFixedColumn = 0x40;
inline constexpr uint32_t kModified = 0x80;
}  // namespace state

// Mask bits of GridItem.
namespace mask {
inline constexpr uint32_t kText = 0x001;
inline constexpr uint32_t kImage = 0x002;
inline constexpr uint32_t kData = 0x004;
inline constexpr uint32_t kState = 0x008;
inline constexpr uint32_t kBackColour = 0x010;
inline constexpr uint32_t kTextColour = 0x020;
inline constexpr uint32_t kFormat = 0x040;
inline constexpr uint32_t kFont = 0x080;
inline constexpr uint32_t kMargin = 0x100;
inline constexpr uint32_t kEditLimit = 0x200;
}  // namespace mask

// A font description in the shape of the handheld's LOGFONT (92 bytes:
// five 32-bit values, eight bytes, a face name of 32 UTF-16 units). Heights
// are in pixels; a negative height is the character height.
struct GridLogFont {
  int32_t height = 0;
  int32_t width = 0;
  int32_t escapement = 0;  // tenths of a degree; 900 = vertical text
  int32_t orientation = 0;
  int32_t weight = 400;
  uint8_t italic = 0;
  uint8_t underline = 0;
  uint8_t strikeOut = 0;
  uint8_t charSet = 0;
  uint8_t outPrecision = 0;
  uint8_t clipPrecision = 0;
  uint8_t quality = 0;
  uint8_t pitchAndFamily = 0;
  char16_t faceName[32] = {};

  bool operator==(const GridLogFont&) const = default;
};
static_assert(sizeof(GridLogFont) == 92);

// A point in grid client pixels.
struct GridPoint {
  int32_t x = 0;
  int32_t y = 0;
  bool operator==(const GridPoint&) const = default;
};

// A rectangle in the handheld's convention: left and top included, right and
// bottom as stored. Cell rectangles are inclusive (right = last pixel column);
// client and fill rectangles exclude their right and bottom edge. Which is
// which is said where a rectangle is used.
struct GridRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;

  int32_t Width() const { return right - left; }
  int32_t Height() const { return bottom - top; }
  bool IsEmpty() const { return right <= left || bottom <= top; }
  // Left and top edges included, right and bottom excluded.
  bool Contains(GridPoint p) const {
    return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
  }
  bool operator==(const GridRect&) const = default;
};

struct CellId {
  int32_t row = -1;
  int32_t col = -1;

  CellId() = default;
  CellId(int32_t r, int32_t c) : row(r), col(c) {}
  bool IsValid() const { return row >= 0 && col >= 0; }
  bool operator==(const CellId&) const = default;
};

struct CellRange {
  int32_t minRow = -1;
  int32_t minCol = -1;
  int32_t maxRow = -1;
  int32_t maxCol = -1;

  CellRange() = default;
  CellRange(int32_t r0, int32_t c0, int32_t r1, int32_t c1)
      : minRow(r0), minCol(c0), maxRow(r1), maxCol(c1) {}
  bool IsValid() const {
    return minRow >= 0 && minCol >= 0 && maxRow >= 0 && maxCol >= 0 &&
           maxRow >= minRow && maxCol >= minCol;
  }
  bool InRange(int32_t row, int32_t col) const {
    return row >= minRow && row <= maxRow && col >= minCol && col <= maxCol;
  }
  bool operator==(const CellRange&) const = default;
};

// Sets the properties of one cell in one call (SetCellFromItem). Only the
// fields named by `mask` are read; the others are left unset on purpose, as
// the screens fill exactly what their mask names.
struct GridItem {
  int32_t row = 0;
  int32_t col = 0;
  uint32_t mask = 0;
  uint32_t state = 0;
  uint32_t format = 0;
  int32_t image = -1;
  COLORREF backColour = kDefaultColour;
  COLORREF textColour = kDefaultColour;
  int32_t data = 0;  // a value the screen keeps with the cell
  GridLogFont font;
  uint32_t margin = 0;
  std::string text;  // 8-bit bytes in the device's code page
  int16_t editLimit = 0;
};

}  // namespace veltrano::trugo::grid
