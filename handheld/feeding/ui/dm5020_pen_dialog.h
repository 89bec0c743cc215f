// The DM5020 pen screen: the pens of "StiData.dat" (or "StiData2.dat" of a
// second feeding computer) on the pen-screen scheme, with the halves of a
// NORM pen in the sub-grid and the sows of an RSO pen in SowsInPenDialog.
#pragma once

#include <string>

#include "handheld/feeding/ui/pen_screen_dialog.h"

namespace veltrano::trugo {

class DM5020PenDialog : public PenScreenDialog {
 public:
  explicit DM5020PenDialog(DataFileSet& files, QWidget* parent = nullptr);

  // Before the modal run: the barn's kind name and caption.
  void SetNames(std::string kind_name, std::string caption);
  // Before the modal run, for the barn kind "DM5020_2".
  void UseSecondDataSet() { second_data_set_ = true; }

 protected:
  std::unique_ptr<PenScreenTable> CreateTable() override;
  void OnPenAction(PenAction action) override;
  // The barn's caption given by SetNames; without one (opened from the sow
  // card) the controller's name stored behind the pens, which the barn
  // button shows.
  std::string ScreenTitle() override;

 private:
  bool second_data_set_ = false;
  std::string kind_name_;
  std::string caption_;
};

}  // namespace veltrano::trugo
