// The work-list screens' 8-bit texts (records and text tables, in the code
// page of the chosen language) to and from the widgets' Unicode.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace veltrano::trugo {

QString ScreenText(std::string_view bytes);
// A row of a text table, shown on the screens.
QString ScreenTableText(int table, int row);
std::string RecordText(const QString& text);

}  // namespace veltrano::trugo
