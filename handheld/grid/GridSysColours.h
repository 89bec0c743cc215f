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

// The four colours a grid caches, and reads again on a settings change.
struct SystemColours {
  COLORREF windowText = kWindowText;
  COLORREF window = kWindow;
  COLORREF buttonFace = kButtonFace;
  COLORREF buttonShadow = kButtonShadow;
};

// The device's colours now. Changing them (the device's display settings)
// is announced to the grids with WM_SETTINGCHANGE.
SystemColours Current();
void SetCurrent(const SystemColours& colours);

}  // namespace veltrano::trugo::grid::syscolour
