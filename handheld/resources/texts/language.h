// The language of the handheld: the process-wide column index of every text
// table lookup, the two-letter codes of the 16 columns and the code page each
// column is stored in.
#pragma once

#include <string_view>

#include "platform/codepage/codepage.h"

namespace veltrano::trugo {

// Columns 0 to 15 are languages; column 16 is empty in every row.
inline constexpr int kLanguageCount = 16;
inline constexpr int kTextColumns = kLanguageCount + 1;
inline constexpr int kEmptyColumn = kLanguageCount;

// The column of every lookup. Loaded from the settings file at start and set
// by the language screen; 1 (GB) until then. Only the user-interface thread
// reads or writes it. A value outside 0..16 gives empty texts.
extern int LanguageIndex;

// The codes in column order: two letters and two zero bytes each:
// DK GB FI SV PL DE HU SP GR IT SL MK HR RU CZ US.
extern const char LanguageCodeTable[kLanguageCount][4];

// The two letters of a language column; empty for the empty column and for
// anything out of range.
std::string_view LanguageCode(int column);

// The code page the column is stored in and must be shown with. Columns that
// hold plain ASCII report the code page of their language's region; the empty
// column and out-of-range columns report 1252 (their texts are empty).
veltrano::codepage::CodePage LanguageCodePage(int column);

}  // namespace veltrano::trugo
