// The font every dialog and its controls are drawn in. Templates are laid
// out in fixed dialog units (dialog_units.h): one unit across is a quarter of
// an average character of 4.8 pixels, one unit down an eighth of a 12-pixel
// character cell. The font is therefore one named face at one pixel size
// whose average character width and line height match that base, so that a
// text that fits its control on one machine fits it on every machine.
#pragma once

#include <QFont>

namespace veltrano::ui {

// Liberation Sans Narrow (Debian package fonts-liberation): the narrow
// Arial metrics, with Latin, Greek and Cyrillic, so all 16 languages of the
// handheld draw in one face. At 10 pixels its average character is 4.77
// pixels wide and its lines 11 pixels high.
inline constexpr const char* kDialogFontFamily = "Liberation Sans Narrow";
inline constexpr int kDialogFontPixelSize = 10;

// The dialog font. Hinting is off so that the glyph advances come from the
// face alone, not from the desktop's font settings.
QFont DialogFont();

// True when the machine has the face itself; without it the windowing
// system substitutes another face, and texts no longer match the templates.
bool DialogFontInstalled();

}  // namespace veltrano::ui
