/*
 * Text helpers behind the register prompts: table texts as UTF-8, data-file text converted between
 * the current language's code page and UTF-8, and printf into a string.
 */
#include "handheld/registers/common/register_prompts.h"

#include <cstdarg>
#include <cstdio>

#include "handheld/resources/texts/language.h"
#include "handheld/resources/texts/text_table.h"
#include "platform/codepage/codepage.h"

namespace veltrano::trugo {

std::string RegisterText(int table, int row) { return TableTextUtf8(table, row); }

std::string FileTextUtf8(std::string_view bytes) { return codepage::ToUtf8(bytes, LanguageCodePage(LanguageIndex)); }

std::string FileTextFromUtf8(std::string_view utf8, size_t limit) {
  std::string text = codepage::FromUtf8(utf8, LanguageCodePage(LanguageIndex));
  // The cut is made after conversion, so `limit` counts 8-bit file bytes, not UTF-8 characters.
  if (text.size() > limit) text.resize(limit);
  return text;
}

std::string Format(const char* format, ...) {
  char buffer[512];
  va_list args;
  va_start(args, format);
  // vsnprintf stops at 511 characters plus the terminator, so a longer result is cut short.
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return buffer;
}

}  // namespace veltrano::trugo
