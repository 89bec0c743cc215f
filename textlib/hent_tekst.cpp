/*
 * Exports HentTekst. It picks a text by the signed low 16 bits of the index, falling back to the
 * out-of-range text, then copies it into the caller's buffer by strncpy rules.
 */
#include "textlib/hent_tekst.h"

#include <cstring>

#include "textlib/text_table.h"

extern "C" int32_t HentTekst(int32_t index, char* buffer, int32_t length) {
  using veltrano::textlib::kEnglishTexts;
  // Callers leave the upper half of the slot undefined.
  const auto number = static_cast<int16_t>(static_cast<uint32_t>(index) & 0xFFFFu);
  const char* text = (number < 0 || number >= veltrano::textlib::kTextCount)
                         ? kEnglishTexts[veltrano::textlib::kOutOfRangeText]
                         : kEnglishTexts[static_cast<size_t>(number)];
  if (length <= 0) return 0;
  const size_t size = static_cast<size_t>(length);
  const size_t text_length = std::strlen(text);
  // For example, "Error" with length 3 copies 3 bytes with no terminator and returns 3.
  const size_t copied = text_length < size ? text_length : size;
  std::memcpy(buffer, text, copied);
  if (copied < size) std::memset(buffer + copied, 0, size - copied);
  return static_cast<int32_t>(copied);
}
