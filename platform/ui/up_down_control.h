// The up-down (spin) control of the templates: two arrows attached to the
// edit before it. A tap sends UDN_DELTAPOS to the dialog, which may refuse
// the step; with kSetBuddyInt the new position is written into the edit.
#pragma once

#include "platform/ui/control.h"

namespace veltrano::ui {

class UpDownControl : public Control {
 public:
  explicit UpDownControl(QWidget* parent = nullptr);

  void SetRange(int minimum, int maximum);
  int minimum() const { return minimum_; }
  int maximum() const { return maximum_; }
  void SetPos(int pos);
  int pos() const { return pos_; }
  void SetBuddy(QWidget* buddy, bool set_int) { buddy_ = buddy; set_buddy_int_ = set_int; }
  QWidget* buddy() const { return buddy_; }
  bool set_buddy_int() const { return set_buddy_int_; }

  // One step as the arrows do it: +1 up, -1 down.
  void Step(int delta);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  int minimum_ = 0;
  int maximum_ = 100;
  int pos_ = 0;
  QWidget* buddy_ = nullptr;
  bool set_buddy_int_ = false;
};

}  // namespace veltrano::ui
