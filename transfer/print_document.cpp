/*
 * Gives each distinct text or shape style one index in the document's style tables, so page items
 * refer to a style by number instead of carrying a copy. The hash functors feed every field that
 * the defaulted == compares into an order-dependent mix, so styles that compare equal also hash
 * equal and share one entry.
 */
#include "transfer/print_document.h"

#include <QStringList>

#include <QHash>

#include <functional>

namespace veltrano::transfer {
namespace {

// emplace offers the next free position, table.size(), and leaves an existing entry alone. A
// repeated style therefore gets its first index back: a new style gets 0, a different one 1, and
// the first one again 0. The map and the table have to grow together for the indices to match
// table positions.
template <typename Style, typename Index>
uint32_t IndexOf(std::vector<Style>& table, Index& index, const Style& style) {
  const auto [found, added] = index.emplace(style, static_cast<uint32_t>(table.size()));
  if (added) table.push_back(style);
  return found->second;
}

// The seed is shifted both ways and the value is offset by a large odd constant, so the result
// depends on the order of the values; mixing the same fields in another order gives a different
// hash.
size_t Mix(size_t seed, size_t value) { return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2)); }

}  // namespace

size_t FontSpecHash::operator()(const FontSpec& font) const {
  // All three fields compared by FontSpec's == go in, with bold counted as 1 or 0.
  return Mix(Mix(qHash(font.family), std::hash<double>()(font.size_pt)), font.bold ? 1 : 0);
}

size_t TextStyleHash::operator()(const TextStyle& style) const { return Mix(FontSpecHash()(style.font), style.color); }

size_t ShapeStyleHash::operator()(const ShapeStyle& style) const {
  // The seed starts from pen_color, and the other four fields are then mixed in a fixed order.
  // Each is widened to int64_t before the cast to size_t, so a negative style code always maps to
  // the same value.
  size_t seed = style.pen_color;
  for (const int64_t value : {int64_t{style.pen_width}, int64_t{style.pen_style}, int64_t{style.brush_color},
                              int64_t{style.brush_style}}) {
    seed = Mix(seed, static_cast<size_t>(value));
  }
  return seed;
}

uint32_t PrintDocument::TextStyleIndex(const TextStyle& style) { return IndexOf(text_styles, text_index_, style); }
uint32_t PrintDocument::ShapeStyleIndex(const ShapeStyle& style) { return IndexOf(shape_styles, shape_index_, style); }

QStringList PrintDocument::PageTexts(size_t page) const {
  QStringList texts;
  // A page index past the end gives an empty list rather than throwing.
  if (page >= pages.size()) return texts;
  for (const PageItem& item : pages[page].items) {
    if (item.kind == ItemKind::kText) texts.push_back(item.text);
  }
  return texts;
}

}  // namespace veltrano::transfer
