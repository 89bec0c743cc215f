// The about box (template 100): program name and version.
#pragma once

#include "platform/ui/dialog.h"

namespace veltrano::trugo {

class AboutDialog : public ui::Dialog {
 public:
  explicit AboutDialog(QWidget* parent = nullptr);

 protected:
  bool OnInitDialog() override;
};

}  // namespace veltrano::trugo
