// Stands in for the 8-bit code pages of Windows (ANSI and OEM) on iconv.
// Files and wire messages keep their 8-bit bytes exactly; text is converted
// only where it meets the user interface or a UTF-8 peer.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace veltrano::codepage {

enum class CodePage {
  kCp1250 = 1250,  // Central European ANSI
  kCp1251 = 1251,  // Cyrillic ANSI
  kCp1252 = 1252,  // Western ANSI
  kCp1253 = 1253,  // Greek ANSI
  kCp850 = 850,    // Western OEM
  kCp865 = 865,    // Nordic OEM
};

// 8-bit bytes to UTF-8. Bytes the code page leaves undefined become U+FFFD.
std::string ToUtf8(std::string_view bytes, CodePage cp);

// UTF-8 to 8-bit bytes. Characters the code page cannot hold, and malformed
// UTF-8, become '?'.
std::string FromUtf8(std::string_view utf8, CodePage cp);

// Converts the text of one code page into another ('?' for what the target
// cannot hold, and for bytes the source leaves undefined).
std::string Convert(std::string_view bytes, CodePage from, CodePage to);

// The text of a fixed field: its bytes up to the first NUL, never past `size`.
std::string FieldText(const char* field, size_t size);

// Copies `bytes` into a fixed field of `size` bytes: at most size - 1 bytes,
// then a NUL; the rest of the field is filled with NULs. Returns the number of
// bytes copied before the NUL. REQUIRES: field has room for `size` bytes.
size_t CopyToField(std::string_view bytes, char* field, size_t size);

// As CopyToField, for fields that are padded with blanks and carry no NUL:
// at most `size` bytes, the rest of the field filled with blanks.
size_t CopyToBlankPaddedField(std::string_view bytes, char* field, size_t size);

}  // namespace veltrano::codepage
