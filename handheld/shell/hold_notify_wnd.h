// An edit field that reports tap-and-hold like the grid does: GRIDN_ACTIVATE
// (-179) with its own id, sent to its owner. Screens bind it to an edit of
// their template (Dialog::BindControl), so one WM_NOTIFY handler serves the
// grids and the fields alike.
#pragma once

#include <QLineEdit>

#include "platform/ui/window.h"

namespace veltrano::ui {
class TapHoldRecognizer;
}

namespace veltrano::trugo {

// The notification code of a chosen cell, field or icon.
inline constexpr int kHoldActivateCode = -179;

class HoldNotifyWnd : public QLineEdit {
 public:
  explicit HoldNotifyWnd(QWidget* parent = nullptr);

  // The window that receives the notification; by default the dialog the
  // field sits in.
  void SetOwner(veltrano::ui::WindowId owner) { owner_ = owner; }
  veltrano::ui::WindowId Owner() const;

  veltrano::ui::TapHoldRecognizer* recognizer() const { return recognizer_; }

 private:
  void OnHold();

  veltrano::ui::WindowId owner_ = veltrano::ui::kNoWindow;
  veltrano::ui::TapHoldRecognizer* recognizer_;
};

}  // namespace veltrano::trugo
