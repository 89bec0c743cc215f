// The controller text display's rules: the mixers of a DM5020 feeding
// computer, the claim on a mixer's remote view, the refresh of the panel
// from the mixer's status record, and what a tap on the panel writes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "handheld/feeding/controllers/controller_node.h"
#include "handheld/feeding/textdisplay/controller_panel.h"
#include "handheld/feeding/textdisplay/controller_texts.h"

namespace veltrano::trugo {

inline constexpr int kMixers = 8;
inline constexpr uint16_t kControllerClockRegister = 7;
inline constexpr uint16_t kMixerBlockRegister = 1408;
inline constexpr int kMixerBlockSize = 2746;
inline constexpr uint16_t kRecipeRegister = 1424;
inline constexpr uint16_t kPauseRegister = 1426;
inline constexpr uint16_t kMixerStatusRegister = 3085;
inline constexpr uint16_t kChangeCounterRegister = 3086;
inline constexpr uint16_t kFlagCommandRegister = 3087;
inline constexpr uint16_t kRemoteViewRegister = 3088;
inline constexpr uint16_t kAlarmTextRegister = 853;
inline constexpr int kRecipes = 25;
inline constexpr int kPauseMax = 999;

// The character column of a tap at x: bold letters are a twelfth wider.
int PanelTapColumn(int x, bool bold);

// What edit 1004 holds: the value, its byte form (the whole part when the
// value is from 0 to below 100, else 255 = no byte), and whether anything
// was typed.
struct TypedValue {
  bool typed = false;
  float value = 0;
  uint8_t byte = 255;
};
TypedValue ParseTypedValue(std::string_view text);

class ControllerScreen {
 public:
  ControllerScreen(const ControllerNode& node, ControllerTexts& texts) : node_(node), texts_(texts) {}

  // Claims mixer 1, loads the texts once, reads the negative-amount flag
  // and the mixer list, clears and refreshes the panel.
  Status Open();

  const ControllerTexts& texts() const { return texts_; }
  int mixer() const { return mixer_; }
  const std::vector<int>& mixers() const { return mixers_; }
  int mixer_type(int m) const;
  // The mixer-type name shown in row 0.
  std::string TypeName(int type) const;

  Status ClaimRemoteView() const;
  // Releases the current mixer's view, clears the panel and claims `m`.
  Status ChangeMixer(int m);

  // Clears the panel and the state drawn from it.
  void ClearPanel();
  Status RefreshPanel();
  const PanelBuffer& panel() const { return panel_; }

  // The pause of the current recipe (none: no recipe known), and whether it
  // changed since the last call.
  std::optional<int16_t> pause() const { return pause_; }
  bool TakePauseChanged();
  Status WritePause(int value);

  // A tap on panel row `row`, character column `column`; failed writes are
  // the status (the screen ignores them).
  Status Tap(int row, int column, const TypedValue& typed);

 private:
  int64_t Block(int offset) const { return int64_t{mixer_ - 1} * kMixerBlockSize + offset; }
  Status ReadRecipe();
  void DrawRows(const MixerStatus& s);
  void DrawRow2(const MixerStatus& s);
  void DrawRow3(const MixerStatus& s);
  void DrawRows4And5(const MixerStatus& s);
  void DrawAsStep3(const MixerStatus& s);
  Status DrawAlarm(const MixerStatus& s);
  Status SwitchFlag(int slot) const;
  Result<int32_t> ClockPlus(float step, float typed) const;

  ControllerNode node_;
  ControllerTexts& texts_;
  int mixer_ = 1;
  std::vector<int> mixers_;
  std::array<uint8_t, kMixers + 1> types_{};
  bool negative_shown_ = false;
  uint8_t last_counter_ = 0;
  int last_s1_ = 255, last_s2_ = 255, last_s4_ = 255;
  MixerStatus status_;
  int recipe_ = 0;
  bool recipe_has_time_ = false;
  std::optional<int16_t> pause_;
  bool pause_changed_ = false;
  int alarm_shown_ = 0;
  std::optional<std::pair<uint16_t, uint16_t>> last_ab_;
  FlagSlots slots_;
  bool row3_time_ = false;
  bool row4_time_ = false;
  PanelBuffer panel_;
};

}  // namespace veltrano::trugo
