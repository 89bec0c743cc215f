/*
 * Holds the process-wide language column and maps a column to its two-letter code and code page
 * from the generated tables, with empty or 1252 outside 0 to 15.
 */
#include "handheld/resources/texts/language.h"

#include "handheld/resources/texts/text_table_data.h"

namespace veltrano::trugo {

int LanguageIndex = 1;

std::string_view LanguageCode(int column) {
  if (column < 0 || column >= kLanguageCount) return {};
  // Exactly two bytes are taken, so the zero padding never enters the view.
  return std::string_view(LanguageCodeTable[column], 2);
}

veltrano::codepage::CodePage LanguageCodePage(int column) {
  if (column < 0 || column >= kLanguageCount) return veltrano::codepage::CodePage::kCp1252;
  return texts_internal::kLanguageCodePages[column];
}

}  // namespace veltrano::trugo
