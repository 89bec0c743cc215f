// The pen screens the sow card opens from the sow's pen (tap-and-hold on the
// pen field). Each pen screen installs its runner here when it is part of the
// program; the card opens the first one the herd's pen files call for.
#pragma once

#include <cstdint>
#include <functional>

class QWidget;

namespace veltrano::trugo {

// PenFiles bits of the pen screens, in the order the card tries them.
inline constexpr int16_t kBigDutchmanPens = 0x04;
inline constexpr int16_t kSchauerPens = 0x08;
inline constexpr int16_t kPellonPens = 0x10;
inline constexpr int16_t kDm6000Pens = 0x20;

// Runs the pen screen modally on PenScreenPen and PenScreenMode.
using PenScreenRunner = std::function<void(QWidget* parent)>;
void SetPenScreenRunner(int16_t pen_file_bit, PenScreenRunner runner);

// The first pen screen whose bit is set in `pen_files` (DM6000 only for pens
// above 1000) runs; false when that screen is not installed or no bit fits.
bool RunPenScreenFor(int16_t pen_files, int pen, QWidget* parent);

// The pen-feeding screens of the sow's own pen, opened from the card's
// feeding rows, by their PenSowFiles bit.
inline constexpr int16_t kDm5020SowPens = 0x01;
inline constexpr int16_t kFunkiSowPens = 0x02;
void SetSowPenScreenRunner(int16_t pen_sow_file_bit, PenScreenRunner runner);
// False when that screen is not installed.
bool RunSowPenScreen(int16_t pen_sow_file_bit, QWidget* parent);

}  // namespace veltrano::trugo
