// The gilt card and the gilt work list show record and table texts alike.
#pragma once

#include <QString>
#include <string_view>

#include "handheld/grid/GridText.h"

namespace veltrano::trugo::gilt_screens {

inline QString Display(std::string_view bytes) { return grid::ToDisplayText(bytes); }

}  // namespace veltrano::trugo::gilt_screens
