/*
 * Builds the dialog font and checks whether the machine resolves its face.
 */
#include "platform/ui/dialog_font.h"

#include <QFontInfo>

namespace veltrano::ui {

QFont DialogFont() {
  QFont font{QString::fromLatin1(kDialogFontFamily)};
  font.setPixelSize(kDialogFontPixelSize);
  font.setHintingPreference(QFont::PreferNoHinting);
  font.setStyleHint(QFont::SansSerif);
  return font;
}

// QFontInfo names the face actually matched, so a substituted face gives a different family name.
bool DialogFontInstalled() { return QFontInfo(DialogFont()).family() == QString::fromLatin1(kDialogFontFamily); }

}  // namespace veltrano::ui
