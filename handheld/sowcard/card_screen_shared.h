// What the sow card's windows share: the text-table rows they show, the
// editor grid's value column and the short delay before a pen screen opens
// (the field's own handling ends first).
#pragma once

#include <QString>

#include "handheld/resources/texts/text_table.h"

namespace veltrano::trugo::card_screen {

inline constexpr int kEditorValueColumn = 1;
inline constexpr int kPenScreenMs = 20;

inline QString CardText(int table, int row) { return QString::fromStdString(TableTextUtf8(table, row)); }

}  // namespace veltrano::trugo::card_screen
