// The one place where a cell's 8-bit text meets the user interface. Cells
// keep the bytes the screens give them; drawing, measuring, sorting and the
// editors convert with the device's code page through this hook.
#pragma once

#include <string>
#include <string_view>

#include <QString>

namespace veltrano::trugo::grid {

using GridTextDecoder = QString (*)(std::string_view bytes);
using GridTextEncoder = std::string (*)(const QString& text);

QString ToDisplayText(std::string_view bytes);
// Characters the code page cannot hold become '?'.
std::string FromDisplayText(const QString& text);

// Replaces the conversion (for a language whose texts use another code
// page). Null restores the default, Western ANSI (CP1252).
void SetGridTextCodec(GridTextDecoder decoder, GridTextEncoder encoder);

}  // namespace veltrano::trugo::grid
