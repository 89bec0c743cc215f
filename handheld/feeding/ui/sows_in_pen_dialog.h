// The sows standing in one DM5020 pen (template 117), opened from the pen
// screen with PenScreenPen set to the pen; choosing a sow opens her sow card
// and the list stays open.
#pragma once

#include <vector>

#include "handheld/feeding/ui/sows_in_pen.h"
#include "platform/ui/dialog.h"

namespace veltrano::trugo {

class SowsInPenDialog : public ui::Dialog {
 public:
  explicit SowsInPenDialog(DataFileSet& files, QWidget* parent = nullptr);

  const std::vector<SowInPen>& listed() const { return listed_; }
  // LBN_SELCHANGE of the list: the chosen sow's card.
  void OnSelChange();

 protected:
  bool OnInitDialog() override;
  bool OnCommand(int id, int code, ui::LPARAM lParam) override;

 private:
  DataFileSet& files_;
  std::vector<SowInPen> listed_;
};

}  // namespace veltrano::trugo
