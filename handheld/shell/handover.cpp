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

std::map<int, ScreenRunner>& Screens() {
  static std::map<int, ScreenRunner> screens;
  return screens;
}

}  // namespace

void SetScreenRunner(int template_number, ScreenRunner runner) { Screens()[template_number] = std::move(runner); }

bool RunScreen(int template_number, QWidget* parent) {
  const auto it = Screens().find(template_number);
  if (it == Screens().end() || !it->second) return false;
  it->second(parent);
  return true;
}

void SetSowCardRunner(SowCardRunner runner) { SowCard() = std::move(runner); }

bool RunSowCard(QWidget* parent) {
  if (!SowCard()) return false;
  SowCard()(parent);
  return true;
}

}  // namespace veltrano::trugo
