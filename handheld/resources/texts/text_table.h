// The handheld's multilingual text tables: eight tables of fixed-width 8-bit
// texts, laid out as rows x 17 columns (16 languages and an empty column).
// The tables are built from the .tsv files beside this header (README.md).
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "handheld/resources/texts/language.h"

namespace veltrano::trugo {

// One table. Row r of column c starts at byte (r * kTextColumns + c) * width
// of `data` and ends with a NUL inside its `width` bytes.
struct TextTable {
  int number;        // 1 to 8
  int rows;
  int width;         // bytes per text, terminator included
  const char* data;  // rows * kTextColumns * width bytes, static

  // The bytes of one text in its column's code page, without the terminator.
  // Empty for a row or column outside the table. Points into static data.
  std::string_view Text(int row, int column) const;
};

// All eight tables, in number order.
std::span<const TextTable> TextTables();

// Table `number` (1 to 8), or nullptr.
const TextTable* FindTextTable(int number);

// The text of `row` of table `table` in column LanguageIndex, as 8-bit bytes
// in that column's code page. Empty when the table, the row or the language
// index is out of range (the empty column gives empty texts too), so a row
// number taken from a file or a peer never reads past a table.
std::string_view TableText(int table, int row);

// TableText converted to UTF-8 with the code page of column LanguageIndex,
// for the user interface.
std::string TableTextUtf8(int table, int row);

}  // namespace veltrano::trugo
