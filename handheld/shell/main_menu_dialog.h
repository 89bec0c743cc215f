// The main screen (template 122): a 4 x 4 grid of icon cells from which every
// other screen is opened, the general pop-up menu, the file backup and the
// synchronisation with its re-opening of the data files.
#pragma once

#include <array>

#include "handheld/shell/icon_button.h"
#include "handheld/shell/main_menu_model.h"
#include "platform/ui/dialog.h"

class QProgressBar;

namespace veltrano::trugo {

class DataFileSet;

class MainMenuDialog : public ui::Dialog {
 public:
  explicit MainMenuDialog(DataFileSet& files, QWidget* parent = nullptr);
  ~MainMenuDialog() override;

  // The eight captions the language decides (TextTable 1).
  void SetCaptions();
  // Shows or hides the gilt, test-batch and order cells and fills the barn
  // buttons from the opened data files.
  void FillBarnSlots();
  // Appends a barn button and shows it. False (nothing shown) when all seven
  // places are taken.
  bool AddBarnSlot(const std::string& name, int16_t kind, int16_t bitmap, const std::string& caption);
  void ShowGeneralMenu();
  // Closes the data files, synchronises, opens them again; the menu closes
  // (and the program ends) when that fails or no data is left.
  void RunSync(int set_up_mode, int backup);
  // The lines of "errors.txt", from which the sow card opens on a sow.
  void ShowErrorLog();
  // Closes the data files, copies them to a folder the user names, opens
  // them again.
  void FileBackup();

  // A tap and a tap-and-hold on barn button `slot`: the installed barn
  // screens (barn_screens.h) open the barn's screen or its set-up.
  void OpenBarn(int slot);
  void SetUpBarnNode(int slot);
  // The barn button's slot, or -1 for another control.
  static int BarnSlotOfIcon(int id);

  DataFileSet& files() { return files_; }
  const BarnSlotTable& barn_slots() const { return slots_; }
  // The progress bar of the controller updates (hidden until used).
  QProgressBar* progress() const;
  IconButton& icon(int id);

 protected:
  bool OnInitDialog() override;
  bool OnCommand(int id, int code, ui::LPARAM lParam) override;
  ui::LRESULT OnNotify(int id, ui::NotifyHeader* header) override;
  void OnTimer(unsigned id) override;
  bool PreTranslateMessage(const ui::Message& msg) override;
  ui::LRESULT OnPrivateMessage(std::uint32_t message, ui::WPARAM wParam, ui::LPARAM lParam) override;

 private:
  void StartFeedingWorker();
  // The language screen; afterwards the texts and the grids follow the
  // language it leaves in force, and every caption of the menu is written
  // again in it.
  void ChooseLanguage();
  void OnIconTap(int id);
  void OnIconHold(int id);
  // False when the set could not be opened again (the menu then closes).
  bool ReopenDataFiles(bool refresh);

  DataFileSet& files_;
  std::array<IconButton, 16> icons_;
  BarnSlotTable slots_;
};

// The language of the texts and grids: the opened set's language index.
void ApplyLanguageOf(const DataFileSet& files);

}  // namespace veltrano::trugo
