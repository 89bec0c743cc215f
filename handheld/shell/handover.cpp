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

std::map<std::pair<int, bool>, MenuScreenRunner>& MenuScreens() {
  static std::map<std::pair<int, bool>, MenuScreenRunner> runners;
  return runners;
}

}  // namespace

void SetMenuScreenRunner(int icon_id, bool hold, MenuScreenRunner runner) {
  MenuScreens()[{icon_id, hold}] = std::move(runner);
}

bool RunMenuScreen(int icon_id, bool hold, QWidget* parent) {
  const auto found = MenuScreens().find({icon_id, hold});
  if (found == MenuScreens().end() || !found->second) return false;
  found->second(parent);
  return true;
}

void SetSowCardRunner(SowCardRunner runner) { SowCard() = std::move(runner); }

bool RunSowCard(QWidget* parent) {
  if (!SowCard()) return false;
  SowCard()(parent);
  return true;
}

}  // namespace veltrano::trugo
