// Declarations of the data that generate_text_tables.py writes from the .tsv
// files. Only the texts library includes this header.
#pragma once

#include "handheld/resources/texts/language.h"
#include "handheld/resources/texts/text_table.h"
#include "platform/codepage/codepage.h"

namespace veltrano::trugo::texts_internal {

extern const veltrano::codepage::CodePage kLanguageCodePages[kLanguageCount];
extern const TextTable kTextTables[];
extern const int kTextTableCount;

}  // namespace veltrano::trugo::texts_internal
