/*
 * Looks up fixed-width 8-bit texts in the generated tables: a table is found by number with a
 * linear scan, a cell by row and LanguageIndex, and the UTF-8 form converts that cell with its
 * column's code page.
 */
#include "handheld/resources/texts/text_table.h"

#include "handheld/resources/texts/text_table_data.h"
#include "platform/base/byte_order.h"
#include "platform/codepage/codepage.h"

namespace veltrano::trugo {

std::string_view TextTable::Text(int row, int column) const {
  if (row < 0 || row >= rows || column < 0 || column >= kTextColumns) return {};
  // Example: table 7 has width 7, so row 2, column 1 starts at byte (2 * 17 + 1) * 7 = 245.
  const char* text = data + (static_cast<size_t>(row) * kTextColumns + static_cast<size_t>(column)) * width;
  // Never past the text's own bytes, even if a terminator were missing.
  return FixedTextView(text, static_cast<size_t>(width));
}

std::span<const TextTable> TextTables() {
  return {texts_internal::kTextTables, static_cast<size_t>(texts_internal::kTextTableCount)};
}

const TextTable* FindTextTable(int number) {
  for (const TextTable& table : TextTables()) {
    if (table.number == number) return &table;
  }
  return nullptr;
}

std::string_view TableText(int table, int row) {
  const TextTable* found = FindTextTable(table);
  if (found == nullptr) return {};
  return found->Text(row, LanguageIndex);
}

std::string TableTextUtf8(int table, int row) {
  std::string_view bytes = TableText(table, row);
  // An empty cell, including every out-of-range lookup, skips the conversion.
  if (bytes.empty()) return {};
  return veltrano::codepage::ToUtf8(bytes, LanguageCodePage(LanguageIndex));
}

}  // namespace veltrano::trugo
