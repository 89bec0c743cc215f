#include "handheld/shell/file_dialog_request.h"

#include "handheld/resources/texts/language.h"
#include "handheld/resources/texts/text_table.h"

namespace veltrano::trugo {

namespace {

constexpr int kSaveRow = 22;  // TextTable 1: "Gem"
constexpr int kLoadRow = 23;  // TextTable 1: "Hent"

// In the order of the text columns: DK GB FI SV PL DE HU SP GR IT SL MK HR RU CZ US.
constexpr std::string_view kToolkitLanguages[kLanguageCount] = {"da", "en", "fi", "sv", "pl", "de", "hu", "es",
                                                                "el", "it", "sl", "mk", "hr", "ru", "cs", "en"};

QString MenuWord(int row) { return QString::fromStdString(TableTextUtf8(1, row)); }

}  // namespace

std::string_view ToolkitLanguage(int column) {
  if (column < 0 || column >= kLanguageCount) return {};
  return kToolkitLanguages[column];
}

ui::FileDialogRequest HandheldFileRequest(QWidget* owner, const QString& title, const QString& initial_path,
                                          const QString& filter) {
  ui::FileDialogRequest request;
  request.owner = owner;
  request.title = title;
  request.initial_path = initial_path;
  request.filter = filter;
  request.save_label = MenuWord(kSaveRow);
  request.open_label = MenuWord(kLoadRow);
  const std::string_view language = ToolkitLanguage(LanguageIndex);
  request.language = QString::fromLatin1(language.data(), static_cast<qsizetype>(language.size()));
  return request;
}

}  // namespace veltrano::trugo
