// Tests of screens that open another screen modally: the test's answer runs
// from inside the modal loop as soon as the screen is open.
#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>

#include <gtest/gtest.h>

namespace veltrano::ui::testing {

// Runs `act` on the next modal screen, which must be a `Screen` (another
// one fails the test and is closed), and closes it afterwards unless `act`
// ended it. `opened`, when given, counts the screens acted on.
template <typename Screen>
void OnNextModal(std::function<void(Screen&)> act, int* opened = nullptr) {
  QTimer::singleShot(0, [act, opened] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr) return OnNextModal<Screen>(act, opened);  // not open yet
    auto* screen = dynamic_cast<Screen*>(modal);
    if (screen == nullptr) {
      ADD_FAILURE() << "another screen opened";
      modal->close();
      return;
    }
    if (opened != nullptr) ++*opened;
    act(*screen);
    if (!screen->ended()) screen->close();
  });
}

}  // namespace veltrano::ui::testing
