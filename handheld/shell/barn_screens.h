// What the barn buttons of the main menu open. The feeding wing installs its
// screens here when the program starts (the menu cannot depend on them, as
// they open the shell's own dialogs); while none are installed a barn
// button does nothing.
#pragma once

namespace veltrano::trugo {

class MainMenuDialog;

class BarnScreens {
 public:
  virtual ~BarnScreens() = default;
  // A tap on barn button `slot`.
  virtual void OpenBarn(MainMenuDialog& menu, int slot) = 0;
  // Tap-and-hold on barn button `slot`.
  virtual void SetUpBarnNode(MainMenuDialog& menu, int slot) = 0;
};

// REQUIRES: `screens` (or null) outlives its use by the menus.
void SetBarnScreens(BarnScreens* screens);
BarnScreens* InstalledBarnScreens();

}  // namespace veltrano::trugo
