// The DM5020 front panel rebuilt as text: nine rows of 42 characters, the
// mixer's 56-byte status record, and the drawing of each row from the
// record and the controller's texts. Writing never goes past a row's end.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "handheld/feeding/textdisplay/controller_texts.h"

namespace veltrano::trugo {

inline constexpr int kPanelRows = 9;
inline constexpr int kPanelColumns = 42;
inline constexpr size_t kMixerStatusSize = 56;

struct MixerStatus {
  uint16_t a = 0;  // flag word
  uint8_t s1 = 0, s2 = 0, s3 = 0, s4 = 0, s5 = 0, s6 = 0, s7 = 0, s8 = 0, s9 = 0, s10 = 0;
  int16_t w1 = 0, w2 = 0;
  float f1 = 0, f2 = 0, f3 = 0, f4 = 0, f5 = 0, f6 = 0, f7 = 0;
  uint16_t b = 0;  // low 16 bits of the int32 at 22
};
MixerStatus ParseMixerStatus(std::span<const uint8_t> record);

// num(x): "%6.*f" and a blank, with fewer decimals the larger |x| is and
// one less for a negative x.
std::string PanelNumber(float x);

class PanelBuffer {
 public:
  PanelBuffer() { Clear(); }
  void Clear();
  void BlankRow(int row, int from = 0);
  // Writes `text` at (row, column), cut at the row's end; returns the column
  // after it.
  int Put(int row, int column, std::string_view text);
  std::string Row(int row) const;

 private:
  std::array<std::array<char, kPanelColumns>, kPanelRows> rows_{};
};

// Writes one row from a column on, each text after the one before.
class PanelWriter {
 public:
  PanelWriter(PanelBuffer& panel, int row, int column) : panel_(panel), row_(row), column_(column) {}
  PanelWriter& operator<<(std::string_view text);
  PanelWriter& Blanks(int count);
  // The text padded with blanks to `width` ("%-*s").
  PanelWriter& Padded(std::string_view text, int width);

 private:
  PanelBuffer& panel_;
  int row_;
  int column_;
};

// printf into a std::string.
std::string PanelFormat(const char* format, double value);
std::string PanelFormat(const char* format, int value);

// One of the six flag places of the alarm rows.
struct FlagSlot {
  std::optional<int> flag;  // flag number k (text Gk)
  bool active = false;      // the flag word A has the flag's bit
};
// The six places for flag words A and B, and whether the row-6 value takes
// the place of places 4-6.
struct FlagSlots {
  std::array<FlagSlot, 6> places;
  bool row6_value = false;
};
FlagSlots ComputeFlagSlots(uint16_t a, uint16_t b);
// The slot's text: Gk, in lower case when active; 12 blanks when empty.
std::string FlagSlotText(const FlagSlot& slot, const ControllerTexts& texts);

}  // namespace veltrano::trugo
