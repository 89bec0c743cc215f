/*
 * Turns the data-file set's prompts into program message boxes. Plain texts are converted from
 * code page 1252, and table rows are looked up in text table 3 in the set's language and joined
 * one a line. Every box answer is folded into kIdOk or kIdCancel.
 */
#include "handheld/shell/ui_prompts.h"

#include <QString>
#include <QStringList>

#include "handheld/resources/texts/text_table.h"
#include "platform/codepage/codepage.h"
#include "platform/ui/ui_host.h"

namespace veltrano::trugo {

namespace {

constexpr int kMessageTable = 3;

unsigned BoxType(PromptButtons buttons) {
  return buttons == PromptButtons::kOkCancel ? ui::MB_OKCANCEL : ui::MB_OK;
}

// OK and Yes both count as kIdOk; any other result, such as Cancel, is kIdCancel.
int Answer(int result) { return result == ui::IDOK || result == ui::IDYES ? kIdOk : kIdCancel; }

}  // namespace

QString MessageTableText(std::span<const int> rows, int language_index) {
  const ::veltrano::trugo::TextTable* table = ::veltrano::trugo::FindTextTable(kMessageTable);
  QStringList lines;
  for (int row : rows) {
    // With no table 3, each row comes out as an empty line, so the joined text still has one line
    // per row.
    const std::string_view bytes = table == nullptr ? std::string_view() : table->Text(row, language_index);
    lines << QString::fromStdString(codepage::ToUtf8(bytes, ::veltrano::trugo::LanguageCodePage(language_index)));
  }
  return lines.join(QLatin1Char('\n'));
}

int UiPrompts::MessageBox(std::string_view text, std::string_view caption, PromptButtons buttons) {
  const QString message = QString::fromStdString(codepage::ToUtf8(text, codepage::CodePage::kCp1252));
  const QString title = QString::fromStdString(codepage::ToUtf8(caption, codepage::CodePage::kCp1252));
  return Answer(ui::MessageBox(nullptr, message, BoxType(buttons), title));
}

int UiPrompts::TableMessageBox(std::span<const int> rows, int language_index, PromptButtons buttons) {
  return Answer(ui::MessageBox(nullptr, MessageTableText(rows, language_index), BoxType(buttons)));
}

}  // namespace veltrano::trugo
