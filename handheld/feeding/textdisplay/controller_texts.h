// The DM5020 controller's own panel texts, read once per program run in the
// controller's language: mixer-type names, state, step and flag texts, the
// headings and the labels T0-T35.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "handheld/feeding/controllers/controller_node.h"

namespace veltrano::trugo {

inline constexpr uint16_t kControllerLanguageRegister = 1089;
inline constexpr int kControllerLabels = 36;

struct ControllerTexts {
  std::array<std::string, 2> type_names;
  std::array<std::string, 7> states;   // B0-B6
  std::array<std::string, 36> steps;   // C0-C35
  std::array<std::string, 16> flags;   // G0-G15
  std::string submode;                 // S7 up to 2
  std::string step8_heading_first;     // S7 = 1
  std::string heading_25_28;
  std::string step8_heading_other;     // S7 other than 1
  std::array<std::string, kControllerLabels> labels;  // T0-T35
  bool loaded = false;

  // Label Tn; "???" for a number outside T0-T35.
  const std::string& Label(int n) const;
  const std::string& State(int s1) const;
  const std::string& Step(int s2) const;
};

// Reads every text in the order of the controller's tables; stops at the
// first failed read and then leaves `texts` unchanged.
Status LoadControllerTexts(const ControllerNode& node, ControllerTexts& texts);

// The program's one set (loaded flag set only after a complete load).
ControllerTexts& ProcessControllerTexts();

}  // namespace veltrano::trugo
