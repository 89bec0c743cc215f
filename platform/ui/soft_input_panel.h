// The soft input panel (on-screen keyboard) of the handheld. Screens raise it
// when an edit gets the focus and lower it after an accepted edit. Here it is
// a hook that keeps the state and records every request, so that tests can
// see what a screen asked for. UI thread only.
#pragma once

#include <QString>
#include <vector>

class QWidget;

namespace veltrano::ui {

struct SipRequest {
  bool up = false;
  QString widget;  // objectName of the widget it was asked for (may be empty)
};

class SoftInputPanel {
 public:
  static void Raise(QWidget* for_widget = nullptr);
  static void Lower(QWidget* for_widget = nullptr);
  static bool IsUp();
  static const std::vector<SipRequest>& History();
  // Forgets the history and puts the panel down (tests).
  static void Reset();
};

}  // namespace veltrano::ui
