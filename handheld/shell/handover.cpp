#include "handheld/shell/handover.h"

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

}  // namespace

void SetSowCardRunner(SowCardRunner runner) { SowCard() = std::move(runner); }

bool RunSowCard(QWidget* parent) {
  if (!SowCard()) return false;
  const int pen = PenScreenPen;
  const int pen_mode = PenScreenMode;
  SowCard()(parent);
  // Whatever the card left (its locked mode, the pen of a pen screen it
  // opened) must not steer the next opening; the opener gets its own pen
  // values back.
  CardOpenMode = 0;
  PenScreenPen = pen;
  PenScreenMode = pen_mode;
  return true;
}

}  // namespace veltrano::trugo
