/*
 * Converts between the 8-bit texts of records and text tables and Qt's Unicode, in the code page
 * of the language LanguageIndex selects when called.
 */
#include "handheld/registers/worklist/screen_text.h"

#include "handheld/resources/texts/language.h"
#include "handheld/resources/texts/text_table.h"
#include "platform/codepage/codepage.h"

namespace veltrano::trugo {

QString ScreenText(std::string_view bytes) {
  return QString::fromStdString(codepage::ToUtf8(bytes, LanguageCodePage(LanguageIndex)));
}

QString ScreenTableText(int table, int row) { return ScreenText(TableText(table, row)); }

std::string RecordText(const QString& text) {
  return codepage::FromUtf8(text.toStdString(), LanguageCodePage(LanguageIndex));
}

}  // namespace veltrano::trugo
