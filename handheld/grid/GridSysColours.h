// The handheld's system colours, as the grid reads them (0x00BBGGRR).
#pragma once

#include "handheld/grid/GridTypes.h"

namespace veltrano::trugo::grid::syscolour {

inline constexpr COLORREF kWindowText = 0x000000;
inline constexpr COLORREF kWindow = 0xFFFFFF;
inline constexpr COLORREF kButtonFace = 0xC0C0C0;
inline constexpr COLORREF kButtonShadow = 0x808080;
inline constexpr COLORREF kHighlight = 0x800000;  // dark blue
inline constexpr COLORREF kHighlightText = 0xFFFFFF;
inline constexpr COLORREF k3DHilight = 0xFFFFFF;
inline constexpr COLORREF k3DLight = 0xDFDFDF;
inline constexpr COLORREF k3DDkShadow = 0x000000;

}  // namespace veltrano::trugo::grid::syscolour
