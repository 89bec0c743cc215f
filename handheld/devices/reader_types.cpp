/*
 * Maps each of the seven light-mode characters to the MultiReader's two pattern bytes and gives
 * nullopt for any other character; IsLightMode goes through the same switch, so a character is a
 * mode exactly when it has a pattern.
 */
#include "handheld/devices/reader_types.h"

namespace veltrano::trugo {

std::optional<std::pair<uint8_t, uint8_t>> LightModePattern(char mode) {
  switch (mode) {
    case light_mode::kOff: return std::pair<uint8_t, uint8_t>{0, 1};
    case light_mode::kOn: return std::pair<uint8_t, uint8_t>{1, 0};
    case light_mode::kFlash: return std::pair<uint8_t, uint8_t>{1, 9};
    case light_mode::kSlow: return std::pair<uint8_t, uint8_t>{8, 8};
    case light_mode::kNormal: return std::pair<uint8_t, uint8_t>{4, 4};
    case light_mode::kFast: return std::pair<uint8_t, uint8_t>{2, 2};
    case light_mode::kExtreme: return std::pair<uint8_t, uint8_t>{1, 1};
    default: return std::nullopt;
  }
}

bool IsLightMode(char mode) { return LightModePattern(mode).has_value(); }

}  // namespace veltrano::trugo
