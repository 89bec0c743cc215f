/*
 * Holds the process-wide handover values and the runners that other parts install, each runner
 * kept in a function-local static that exists from first use. Setters move a runner in and replace
 * any earlier one. Each Run function first checks that a runner is installed and answers false, or
 * an empty answer, when none is. RunSowCard also saves the pen-screen values before the card runs,
 * then restores them and resets CardOpenMode afterwards.
 */
#include "handheld/shell/handover.h"

#include <map>
#include <utility>

namespace veltrano::trugo {

MainMenuDialog* MainMenuWindow = nullptr;
int CardSowIndex = -1;
int CardOpenMode = 0;
uint8_t CardCancelOnDelete = 0;
int CardGiltIndex = -1;
int PenScreenMode = 0;
int PenScreenPen = 0;
bool HotKeyToggle = false;

namespace {

SowCardRunner& SowCard() {
  static SowCardRunner runner;
  return runner;
}

// Keyed by icon id and by whether the gesture was a hold, so a tap and a tap-and-hold on the same
// icon can open different screens.
std::map<std::pair<int, bool>, MenuScreenRunner>& MenuScreens() {
  static std::map<std::pair<int, bool>, MenuScreenRunner> runners;
  return runners;
}

GiltNumberingRunner& GiltNumbering() {
  static GiltNumberingRunner runner;
  return runner;
}

UnknownTagRunner& UnknownTag() {
  static UnknownTagRunner runner;
  return runner;
}

}  // namespace

void SetMenuScreenRunner(int icon_id, bool hold, MenuScreenRunner runner) {
  // Replaces any runner already set for the same pair; an empty runner counts as none in
  // RunMenuScreen.
  MenuScreens()[{icon_id, hold}] = std::move(runner);
}

bool RunMenuScreen(int icon_id, bool hold, QWidget* parent) {
  const auto found = MenuScreens().find({icon_id, hold});
  // Both a missing key and an empty std::function mean that no screen is opened.
  if (found == MenuScreens().end() || !found->second) return false;
  found->second(parent);
  return true;
}

void SetGiltNumberingRunner(GiltNumberingRunner runner) { GiltNumbering() = std::move(runner); }

bool RunGiltNumbering(QWidget* parent, const SowRecord& sow, int female_max, int16_t day) {
  if (!GiltNumbering()) return false;
  GiltNumbering()(parent, sow, female_max, day);
  return true;
}

void SetUnknownTagRunner(UnknownTagRunner runner) { UnknownTag() = std::move(runner); }

UnknownTagAnswer RunUnknownTag(QWidget* parent, bool text_tag, int32_t number, std::string_view text) {
  // A default UnknownTagAnswer has kind kNothing and sow_index -1.
  if (!UnknownTag()) return {};
  return UnknownTag()(parent, text_tag, number, text);
}

void SetSowCardRunner(SowCardRunner runner) { SowCard() = std::move(runner); }

bool RunSowCard(QWidget* parent, SowCardEnd* end) {
  if (!SowCard()) return false;
  // Copied before the card runs, because the card or a pen screen it opens may overwrite these
  // globals.
  const int pen = PenScreenPen;
  const int pen_mode = PenScreenMode;
  const int result = SowCard()(parent);
  // mode_left is taken before the reset below, so the caller still learns the mode the card left,
  // e.g. 0 when it ran without a sow.
  if (end != nullptr) *end = {result, CardOpenMode};
  // Whatever the card left (its locked mode, the pen of a pen screen it
  // opened) must not steer the next opening; the opener gets its own pen
  // values back.
  CardOpenMode = 0;
  PenScreenPen = pen;
  PenScreenMode = pen_mode;
  return true;
}

}  // namespace veltrano::trugo
