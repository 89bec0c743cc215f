#include "handheld/shell/handover.h"

#include <map>
#include <utility>

namespace veltrano::trugo {

MainMenuDialog* MainMenuWindow = nullptr;
int CardSowIndex = -1;
int CardOpenMode = 0;
int CardGiltIndex = -1;
int PenScreenMode = 0;
int PenScreenPen = 0;

namespace {

SowCardRunner& SowCard() {
  static SowCardRunner runner;
  return runner;
}

std::map<int, ScreenRunner>& IconScreens() {
  static std::map<int, ScreenRunner> runners;
  return runners;
}

GiltNumberingRunner& GiltNumbering() {
  static GiltNumberingRunner runner;
  return runner;
}

}  // namespace

void SetIconScreenRunner(int icon, ScreenRunner runner) { IconScreens()[icon] = std::move(runner); }

bool RunIconScreen(int icon, QWidget* parent) {
  auto it = IconScreens().find(icon);
  if (it == IconScreens().end() || !it->second) return false;
  it->second(parent);
  return true;
}

void SetGiltNumberingRunner(GiltNumberingRunner runner) { GiltNumbering() = std::move(runner); }

bool RunGiltNumbering(QWidget* parent, const SowRecord& sow, int female_max, int16_t day) {
  if (!GiltNumbering()) return false;
  GiltNumbering()(parent, sow, female_max, day);
  return true;
}

void SetSowCardRunner(SowCardRunner runner) { SowCard() = std::move(runner); }

bool RunSowCard(QWidget* parent) {
  if (!SowCard()) return false;
  SowCard()(parent);
  return true;
}

}  // namespace veltrano::trugo
