#include "handheld/shell/handover.h"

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

}  // namespace

void SetSowCardRunner(SowCardRunner runner) { SowCard() = std::move(runner); }

bool RunSowCard(QWidget* parent) {
  if (!SowCard()) return false;
  SowCard()(parent);
  return true;
}

}  // namespace veltrano::trugo
