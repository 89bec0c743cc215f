// The save and open file dialogs as the handheld's screens ask for them:
// on the handheld's screen, the accept button "Gem" or "Hent" (TextTable 1
// rows 22 and 23) and the toolkit's own words in the language in force.
#pragma once

#include <QString>
#include <string_view>

#include "platform/ui/ui_host.h"

class QWidget;

namespace veltrano::trugo {

// A request owned by `owner` in the language in force (LanguageIndex).
ui::FileDialogRequest HandheldFileRequest(QWidget* owner, const QString& title, const QString& initial_path,
                                          const QString& filter = QString());

// The toolkit's name of the language of text column `column` ("da" for DK,
// "el" for GR); empty for the empty column and anything out of range.
std::string_view ToolkitLanguage(int column);

}  // namespace veltrano::trugo
