// The work lists' texts from the text tables and their printf-style rows,
// shared by the list, its commands and its reader.
#pragma once

#include <cstdio>
#include <string>

#include "handheld/resources/texts/text_table.h"

namespace veltrano::trugo::work_list_text {

inline std::string T(int table, int row) { return std::string(TableText(table, row)); }

// A row of at most 63 characters; a longer one is cut.
inline std::string Format(const char* format, auto... values) {
  char text[64];
  std::snprintf(text, sizeof text, format, values...);
  return text;
}

}  // namespace veltrano::trugo::work_list_text
