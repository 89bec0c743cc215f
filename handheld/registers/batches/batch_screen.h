// The base of the screens that put gilts into the batches of "Hold.dat"
// (gilt numbering and the performance-test batches): the gilt and batch
// files, the screen's message boxes, the command bar's add, delete and
// reader buttons, and the tags the reader reads.
#pragma once

#include <cstdint>

#include "handheld/datastore/hold_file.h"
#include "handheld/registers/common/register_screen.h"
#include "handheld/registers/gilts/gilt_file.h"

namespace veltrano::trugo {

class BatchScreen : public RegisterScreen {
 protected:
  BatchScreen(const ui::DialogTemplate& dialog_template, DataFileSet& files, QWidget* parent);

  bool OnCommand(int id, int code, ui::LPARAM lParam) override;
  ui::LRESULT OnPrivateMessage(std::uint32_t message, ui::WPARAM wParam, ui::LPARAM lParam) override;
  // The add and delete buttons.
  virtual void OnAdd() = 0;
  virtual void OnDelete() = 0;
  // A tag the reader read.
  virtual void OnTag() = 0;

  GiltFile gilts_;
  HoldFile hold_;
  DialogPrompts prompts_;
};

}  // namespace veltrano::trugo
