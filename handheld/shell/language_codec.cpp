/*
 * Switches the grids' 8-bit cell text conversion to the code page of a language's text column.
 * Each code page gets its own decode and encode pair, made from one template by instantiation, and
 * the grid is handed that pair. UseLanguage first sets the global text column, then looks up that
 * column's code page and installs the matching pair.
 */
#include "handheld/shell/language_codec.h"

#include "handheld/grid/GridText.h"
#include "handheld/resources/texts/language.h"
#include "platform/codepage/codepage.h"

namespace veltrano::trugo {

namespace {

using codepage::CodePage;

// The grid takes plain function pointers: one pair per code page.
template <CodePage kPage>
QString DecodeCells(std::string_view bytes) {
  return QString::fromStdString(codepage::ToUtf8(bytes, kPage));
}

template <CodePage kPage>
std::string EncodeCells(const QString& text) {
  return codepage::FromUtf8(text.toStdString(), kPage);
}

template <CodePage kPage>
void UseGridCodePage() {
  ::veltrano::trugo::grid::SetGridTextCodec(DecodeCells<kPage>, EncodeCells<kPage>);
}

void UseGridCodePage(CodePage page) {
  // Each case returns, so only a page value outside these six reaches the reset to the grid's
  // default below.
  switch (page) {
    case CodePage::kCp1250: return UseGridCodePage<CodePage::kCp1250>();
    case CodePage::kCp1251: return UseGridCodePage<CodePage::kCp1251>();
    case CodePage::kCp1252: return UseGridCodePage<CodePage::kCp1252>();
    case CodePage::kCp1253: return UseGridCodePage<CodePage::kCp1253>();
    case CodePage::kCp850: return UseGridCodePage<CodePage::kCp850>();
    case CodePage::kCp865: return UseGridCodePage<CodePage::kCp865>();
  }
  // Not a code page of ours: the grid's default (Western ANSI).
  ::veltrano::trugo::grid::SetGridTextCodec(nullptr, nullptr);
}

}  // namespace

void UseLanguage(int language_index) {
  ::veltrano::trugo::LanguageIndex = language_index;
  // The code page is looked up from the index, so an index with no language of its own still gets
  // a page, possibly the default.
  UseGridCodePage(::veltrano::trugo::LanguageCodePage(language_index));
}

}  // namespace veltrano::trugo
