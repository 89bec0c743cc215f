// The sow range (template 148): a sow number, a count of sows from it on and
// whether to edit them. The caller runs it and reads the members after IDOK;
// OK is refused with the standard range message while a field is outside its
// range.
#pragma once

#include "platform/ui/dialog.h"

namespace veltrano::trugo {

class SowRangeDialog : public ui::Dialog {
 public:
  explicit SowRangeDialog(QWidget* parent = nullptr);

  int sowNumber = 0;  // 1..999000
  int count = 1;      // 1..999
  int edit = 1;       // the option: 1 ticked

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(ui::DataExchange& dx) override;
};

}  // namespace veltrano::trugo
