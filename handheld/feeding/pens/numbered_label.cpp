/*
 * Builds a label from row `row` of text table 6, appending `number` only for the Mix and Kurve
 * rows.
 */
#include "handheld/feeding/pens/numbered_label.h"

#include "handheld/resources/texts/text_table.h"

namespace veltrano::trugo {

std::string NumberedLabel(int row, int number) {
  std::string label(TableText(6, row));
  if (row == kMixLabelRow || row == kCurveLabelRow) label += std::to_string(number);
  return label;
}

}  // namespace veltrano::trugo
