// The one place where a cell's 8-bit text meets the user interface. Cells
// keep the bytes the screens give them; drawing, measuring, sorting and the
// editors convert with the device's code page through this hook.
#pragma once

#include <cstdint>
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

// The string table that FormatCellTextRes takes its formats from: fills
// `text` for an id it holds, false otherwise. None is set by default.
using GridStringLoader = bool (*)(uint32_t id, std::string* text);
void SetGridStringTable(GridStringLoader loader);
bool LoadGridString(uint32_t id, std::string* text);

}  // namespace veltrano::trugo::grid
