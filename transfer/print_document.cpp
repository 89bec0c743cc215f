#include "transfer/print_document.h"

#include <QStringList>

#include <algorithm>

namespace veltrano::transfer {
namespace {

// Styles repeat in runs, so the newest entries are looked at first.
template <typename Style>
uint32_t IndexOf(std::vector<Style>& table, const Style& style) {
  const auto found = std::find(table.rbegin(), table.rend(), style);
  if (found != table.rend()) return static_cast<uint32_t>(std::distance(found, table.rend()) - 1);
  table.push_back(style);
  return static_cast<uint32_t>(table.size() - 1);
}

}  // namespace

uint32_t PrintDocument::TextStyleIndex(const TextStyle& style) { return IndexOf(text_styles, style); }
uint32_t PrintDocument::ShapeStyleIndex(const ShapeStyle& style) { return IndexOf(shape_styles, style); }

QStringList PrintDocument::PageTexts(size_t page) const {
  QStringList texts;
  if (page >= pages.size()) return texts;
  for (const PageItem& item : pages[page].items) {
    if (item.kind == ItemKind::kText) texts.push_back(item.text);
  }
  return texts;
}

}  // namespace veltrano::transfer
