// Dialog units to pixels. Templates are laid out in dialog units; the base
// units are fixed (not taken from the font) so that every screen lays out the
// same on any desktop and a 194-unit-wide template fits the handheld's
// 240-pixel client area: x pixels = units * 6 / 5, y pixels = units * 3 / 2.
#pragma once

class QRect;

namespace veltrano::ui {

inline constexpr int kDluNumeratorX = 6;
inline constexpr int kDluDenominatorX = 5;
inline constexpr int kDluNumeratorY = 3;
inline constexpr int kDluDenominatorY = 2;

// The handheld's screen: the client area every screen must fit.
inline constexpr int kScreenClientWidth = 240;
inline constexpr int kScreenClientHeight = 268;

constexpr int DluToPixelsX(int units) {
  return (units * kDluNumeratorX + (units >= 0 ? kDluDenominatorX / 2 : -kDluDenominatorX / 2)) /
         kDluDenominatorX;
}
constexpr int DluToPixelsY(int units) {
  return (units * kDluNumeratorY + (units >= 0 ? kDluDenominatorY / 2 : -kDluDenominatorY / 2)) /
         kDluDenominatorY;
}

// A template rectangle (x, y, width, height in dialog units) in pixels.
QRect MapDialogRect(int x, int y, int cx, int cy);

}  // namespace veltrano::ui
