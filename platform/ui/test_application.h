// The one QApplication of a test program, created on first use and never
// destroyed (widgets of the tests may outlive any scope). Tests run with
// QT_QPA_PLATFORM=offscreen.
#pragma once

#include <QApplication>

namespace veltrano::ui {

inline QApplication& TestApplication() {
  static int argc = 1;
  static char name[] = "veltrano-test";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

}  // namespace veltrano::ui
