// The barn buttons' screens of the feeding wing: a tap opens the barn's
// screen or its pop-up menu (OpenBarn), tap-and-hold its network set-up
// (SetUpBarnNode). Installed with SetBarnScreens when the program starts.
#pragma once

#include "handheld/feeding/exchange/exchange_progress.h"
#include "handheld/feeding/screens/feeding_screens.h"
#include "handheld/shell/barn_screens.h"
#include "handheld/shell/main_menu_model.h"

namespace veltrano::trugo {

// The main menu's progress bar and message boxes (no caption) for the
// controller exchanges.
class MainMenuProgress : public ExchangeProgress {
 public:
  explicit MainMenuProgress(MainMenuDialog& menu) : menu_(menu) {}
  void ShowProgress(int range) override;
  void MoveProgress(int position) override;
  void HideProgress() override;
  void ShowMessage(const std::string& text) override;

 private:
  MainMenuDialog& menu_;
};

class FeedingBarnScreens : public BarnScreens {
 public:
  void OpenBarn(MainMenuDialog& menu, int slot) override;
  void SetUpBarnNode(MainMenuDialog& menu, int slot) override;

  // "Opdatere" of a networked barn whose node the link has loaded; true
  // when every step succeeded.
  static bool UpdateBarn(MainMenuDialog& menu, const BarnSlot& barn);
  // The DM5020 pen screen of the barn, in list mode.
  static void RunDm5020Pens(MainMenuDialog& menu, const BarnSlot& barn);
  // "Aktivitet": station activity of a transponder-station barn, the
  // controller text display of a DM5020.
  static void RunActivity(MainMenuDialog& menu, const BarnSlot& barn);
  // The barn's controller as the feeding screens take it.
  static FeedingBarn FeedingBarnOf(feednet::FeedNetLink& link, const BarnSlot& barn);
};

}  // namespace veltrano::trugo
