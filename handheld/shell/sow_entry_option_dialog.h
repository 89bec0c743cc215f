// The sow-entry option (template 147): whether the farm number is set when a
// sow enters the herd. OK writes it into the settings file; a write that
// fails is reported.
#pragma once

#include "platform/ui/dialog.h"

namespace veltrano::trugo {

class DataFileSet;

class SowEntryOptionDialog : public ui::Dialog {
 public:
  static constexpr int kOptionCheck = 1000;

  explicit SowEntryOptionDialog(DataFileSet& files, QWidget* parent = nullptr);

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  DataFileSet& files_;
};

}  // namespace veltrano::trugo
