#include "handheld/shell/handover.h"

namespace veltrano::trugo {

MainMenuDialog* MainMenuWindow = nullptr;
int CardSowIndex = -1;
int CardOpenMode = 0;
int CardGiltIndex = -1;
int PenScreenMode = 0;
int PenScreenPen = 0;

}  // namespace veltrano::trugo
