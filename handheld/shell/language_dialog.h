// The language choice (template 140): a grid with the flag and the code of
// each of the 16 languages. Ticking a language puts it in force at once; OK
// stores it as the settings byte, any other way out leaves the settings file
// as it was.
#pragma once

#include "handheld/grid/GridCtrl.h"
#include "handheld/shell/language_choice.h"
#include "platform/ui/dialog.h"
#include "platform/ui/image_list.h"

namespace veltrano::trugo {

class DataFileSet;

class LanguageDialog : public ui::Dialog {
 public:
  explicit LanguageDialog(DataFileSet& files, QWidget* parent = nullptr);

  grid::CGridCtrl& language_grid() { return grid_; }

 protected:
  bool OnInitDialog() override;
  ui::LRESULT OnNotify(int id, ui::NotifyHeader* header) override;
  bool PreTranslateMessage(const ui::Message& msg) override;
  void OnOK() override;
  void OnSize(int width, int height) override;

 private:
  void SetUpGrid();
  void SetCheck(const std::optional<LanguageCell>& cell, bool checked);

  DataFileSet& files_;
  grid::CGridCtrl grid_;
  ui::ImageList flags_;
  LanguageChoice choice_;
};

}  // namespace veltrano::trugo
