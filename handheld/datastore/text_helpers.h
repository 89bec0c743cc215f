// Small text helpers of the screens: controller texts, blanks, typed
// decimals and message formats.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace veltrano::trugo {

// Turns a length-prefixed text from a feeding computer (byte 0 = n, then n
// characters in code page 865) into a zero-terminated text with the ten
// Danish letters mapped to code page 1252; other bytes stay. The mapping is
// done in `source` itself, which also gets a zero behind the n characters
// when it has room. At most destination.size() - 1 characters are copied (and
// never more than `source` holds); returns how many were.
// REQUIRES: destination is not empty.
size_t CopyOemText(std::span<char> destination, std::span<uint8_t> source);

// Removes leading and trailing blanks (0x20 only) in place.
void TrimSpaces(char* text);
void TrimSpaces(std::string& text);

// The text with every CR and LF made a blank: a free-text field of a line
// of a list file, which a name from the files must not break into lines.
std::string OnOneLine(std::string_view text);

// A decimal typed with a comma or a point: the first comma counts as the
// point, then the text is read as the C library's atof does in the "C"
// locale (0.0 when nothing converts).
double ParseDecimal(std::string_view text);

// The message format with its first "%ld" turned into "%s " (at most 103
// characters of it are kept), so that a text can stand where the message
// expects a number.
std::string MakeTextFormat(std::string_view format);

}  // namespace veltrano::trugo
