// The document of the print control: pages in twips (1/1440 inch), each a
// list of drawn items, with the text and shape styles kept once in tables.
// The PDF writer paints it; tests read it directly.
#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "transfer/report_picture.h"

namespace veltrano::transfer {

// A Windows colour value: 0x00BBGGRR.
using ColorRef = uint32_t;
inline constexpr ColorRef kBlack = 0x000000;
inline constexpr ColorRef kWhite = 0xFFFFFF;

struct FontSpec {
  QString family;
  double size_pt = 10;
  bool bold = false;
  bool operator==(const FontSpec&) const = default;
};

struct FontSpecHash {
  size_t operator()(const FontSpec& font) const;
};

struct TextStyle {
  FontSpec font;
  ColorRef color = kBlack;
  bool operator==(const TextStyle&) const = default;
};

struct TextStyleHash {
  size_t operator()(const TextStyle& style) const;
};

// Pen styles 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot, 5 none,
// 6 solid; brush styles 0 solid, 1 transparent, 2 horizontal, 3 vertical,
// 4 forward diagonal, 5 backward diagonal, 6 cross, 7 diagonal cross.
struct ShapeStyle {
  ColorRef pen_color = kBlack;
  int32_t pen_width = 0;  // twips
  int32_t pen_style = 0;
  ColorRef brush_color = kWhite;
  int32_t brush_style = 0;
  bool operator==(const ShapeStyle&) const = default;
};

struct ShapeStyleHash {
  size_t operator()(const ShapeStyle& style) const;
};

enum class ItemKind : uint8_t { kText, kLine, kRectangle, kEllipse, kRoundRectangle, kPicture };

// Text: `x` and the baseline `y`, in `style` of the text styles. Line: from
// (x, y) to (x + w, y + h). Shapes and pictures: the box x, y, w, h; shapes
// use `style` of the shape styles.
struct PageItem {
  ItemKind kind = ItemKind::kText;
  uint32_t style = 0;
  double x = 0, y = 0, w = 0, h = 0;
  QString text;
  std::shared_ptr<const ReportPicture> picture;
};

struct Page {
  double width = 0;
  double height = 0;
  std::vector<PageItem> items;
};

struct PrintDocument {
  std::vector<TextStyle> text_styles;
  std::vector<ShapeStyle> shape_styles;
  std::vector<Page> pages;

  // The style's place in its table, added when new.
  uint32_t TextStyleIndex(const TextStyle& style);
  uint32_t ShapeStyleIndex(const ShapeStyle& style);
  // Every text item of a page, in drawing order, one per line (for tests).
  QStringList PageTexts(size_t page) const;

 private:
  std::unordered_map<TextStyle, uint32_t, TextStyleHash> text_index_;
  std::unordered_map<ShapeStyle, uint32_t, ShapeStyleHash> shape_index_;
};

}  // namespace veltrano::transfer
