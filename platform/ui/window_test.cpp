/*
 * Tests posting, destruction and timers of Window through a RecordingDialog that, as used here,
 * records the private messages and WM_TIMER ids it receives. Posted events reach a dialog only
 * while this thread's event loop runs, so each test waits with QTest::qWait or qWaitFor instead of
 * checking at once.
 */
#include "platform/ui/window.h"

#include <QTest>
#include <atomic>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "platform/ui/test_application.h"
#include "platform/ui/test_dialogs.h"

namespace veltrano::ui {
namespace {

using testing::RecordingDialog;

class WindowTest : public ::testing::Test {
 protected:
  // TestApplication is called once, before any test of the suite builds a widget.
  static void SetUpTestSuite() { TestApplication(); }
};

TEST_F(WindowTest, MessagePostedFromAnotherThreadReachesItsDialog) {
  RecordingDialog dialog;
  const WindowId target = dialog.hwnd();
  std::atomic<bool> posted{false};
  std::thread reader([&] {
    // With `&&`, the second post runs only if the first succeeded, so `posted` is true only when
    // both were queued.
    posted = PostMessage(target, WM_READER_TAG) && PostMessage(target, WM_READER_STATE);
  });
  reader.join();
  EXPECT_TRUE(posted);
  // The reader thread has finished, but delivery still needs this thread's event loop, which
  // qWaitFor turns for up to 5000 ms.
  ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.private_messages.size() == 2; }, 5000));
  EXPECT_EQ(dialog.private_messages[0], WM_READER_TAG);  // in posting order
  EXPECT_EQ(dialog.private_messages[1], WM_READER_STATE);
}

TEST_F(WindowTest, PostingToAClosedScreenIsHarmless) {
  auto dialog = std::make_unique<RecordingDialog>();
  const WindowId target = dialog->hwnd();
  EXPECT_TRUE(IsWindow(target));
  std::atomic<bool> stop{false};
  std::atomic<int> refused{0};
  // The reader keeps posting while the dialog is destroyed; each post made after removal returns
  // false and counts as refused.
  std::thread reader([&] {
    while (!stop) {
      if (!PostMessage(target, WM_READER_STATE)) ++refused;
      std::this_thread::yield();
    }
  });
  QTest::qWait(20);
  dialog.reset();  // messages still queued for it are dropped with it
  EXPECT_TRUE(QTest::qWaitFor([&] { return refused > 0; }, 5000));
  stop = true;
  reader.join();
  // Events still queued for the destroyed relay must not reach a WindowProc, so the loop is turned
  // once more before the checks.
  QTest::qWait(20);  // deliver whatever is left: nothing may reach the dead window
  EXPECT_FALSE(IsWindow(target));
  EXPECT_FALSE(PostMessage(target, WM_READER_TAG));
  // A dead id makes SendMessage answer 0 without calling anything.
  EXPECT_EQ(SendMessage(target, WM_READER_TAG), 0);
}

TEST_F(WindowTest, TimerKilledInItsHandlerFiresOnce) {
  RecordingDialog dialog;
  dialog.kill_timer_in_handler = true;
  dialog.SetTimer(12345, 10);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.timers.empty(); }, 5000));
  // With a 10 ms period, 100 ms would give about ten more ticks if the kill had not held.
  QTest::qWait(100);  // ten more periods: it must stay silent
  EXPECT_EQ(dialog.timers, std::vector<unsigned>{12345});
  EXPECT_FALSE(dialog.HasTimer(12345));
}

TEST_F(WindowTest, TimerRepeatsUntilKilled) {
  RecordingDialog dialog;
  dialog.SetTimer(7, 5);
  ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.timers.size() >= 3; }, 5000));
  dialog.KillTimer(7);
  // Taken right after KillTimer; a later tick would raise the count.
  const size_t fired = dialog.timers.size();
  QTest::qWait(50);
  EXPECT_EQ(dialog.timers.size(), fired);
  for (unsigned id : dialog.timers) EXPECT_EQ(id, 7u);
}

}  // namespace
}  // namespace veltrano::ui
