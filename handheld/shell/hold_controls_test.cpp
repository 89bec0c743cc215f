/*
 * Tests that the hold-aware field and the icon button report a tap-and-hold to their owner with
 * kHoldActivateCode exactly once. They also check that a short tap on the icon is a plain command
 * and that moving beyond ui::kHoldMoveTolerance cancels a hold. Finally, the notification goes to
 * an explicitly set owner, or nowhere once that owner is gone. Each test binds both controls to a
 * fresh RecordingDialog under ids 1004 and 1051 and shortens the hold time, so recognition happens
 * well within the waits.
 */
#include <QTest>
#include <memory>

#include <gtest/gtest.h>

#include "handheld/shell/hold_notify_wnd.h"
#include "handheld/shell/icon_button.h"
#include "platform/ui/tap_hold.h"
#include "platform/ui/test_application.h"
#include "platform/ui/test_dialogs.h"

namespace veltrano::trugo {
namespace {

namespace ui = veltrano::ui;
using ui::testing::RecordingDialog;

// A short hold time keeps the tests fast; WaitPastHoldTime waits five times this, 200 ms.
constexpr int kShortHoldMs = 40;

class HoldControlsTest : public ::testing::Test {
 protected:
  // A Qt application must exist before any widget is created; it is set up once for the whole
  // suite.
  static void SetUpTestSuite() { ui::TestApplication(); }

  void SetUp() override {
    dialog_ = std::make_unique<RecordingDialog>();
    dialog_->BindControl(1004, edit_);
    dialog_->BindControl(1051, icon_);
    // Both recognizers get the short time, so a press held still for about 40 ms counts as a hold.
    edit_.recognizer()->set_hold_time_ms(kShortHoldMs);
    icon_.hold_recognizer()->set_hold_time_ms(kShortHoldMs);
    dialog_->Create();
  }

  int Activations(int id) const {
    int n = 0;
    // Counts only hold notifications from the given control id; other notify codes are ignored.
    for (const auto& [from, code] : dialog_->notifies) n += (from == id && code == kHoldActivateCode) ? 1 : 0;
    return n;
  }
  // Long enough for any hold that would be recognised to have been.
  static void WaitPastHoldTime() { QTest::qWait(kShortHoldMs * 5); }

  // The dialog outlives the controls bound to it, as a screen's members do.
  std::unique_ptr<RecordingDialog> dialog_;
  HoldNotifyWnd edit_;
  IconButton icon_;
};

TEST_F(HoldControlsTest, HoldOnAFieldNotifiesItsDialogOnce) {
  QTest::mousePress(&edit_, Qt::LeftButton, {}, QPoint(5, 5));
  ASSERT_TRUE(QTest::qWaitFor([&] { return Activations(1004) > 0; }, 5000));
  // Holding on well past the hold time shows that the recognizer fires once per press, not
  // repeatedly.
  WaitPastHoldTime();
  QTest::mouseRelease(&edit_, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(Activations(1004), 1);
}

TEST_F(HoldControlsTest, HoldOnAnIconNotifiesOnceAndSendsNoTap) {
  QTest::mousePress(&icon_, Qt::LeftButton, {}, QPoint(3, 4));
  ASSERT_TRUE(QTest::qWaitFor([&] { return Activations(1051) > 0; }, 5000));
  WaitPastHoldTime();
  QTest::mouseRelease(&icon_, Qt::LeftButton, {}, QPoint(3, 4));
  // The second wait gives a posted command time to arrive, so the zero count below means
  // something.
  WaitPastHoldTime();
  EXPECT_EQ(Activations(1051), 1);
  // The press point (3, 4) is kept even though the gesture became a hold.
  EXPECT_EQ(icon_.tap_x(), 3);
  EXPECT_EQ(icon_.tap_y(), 4);
  EXPECT_EQ(std::count(dialog_->commands.begin(), dialog_->commands.end(), std::make_pair(1051, 0)), 0);
}

TEST_F(HoldControlsTest, ShortTapIsACommandAndNoHold) {
  QTest::mouseClick(&icon_, Qt::LeftButton, {}, QPoint(5, 5));
  QTest::mouseClick(&edit_, Qt::LeftButton, {}, QPoint(5, 5));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return std::count(dialog_->commands.begin(), dialog_->commands.end(), std::make_pair(1051, 0)) == 1; },
      5000));
  WaitPastHoldTime();
  EXPECT_EQ(Activations(1051), 0);
  EXPECT_EQ(Activations(1004), 0);
}

TEST_F(HoldControlsTest, PressThatMovesIsNoHold) {
  QTest::mousePress(&edit_, Qt::LeftButton, {}, QPoint(5, 5));
  // Moves 4 pixels beyond the tolerance on x; the icon below moves just 1 beyond on y, covering
  // the bound on both axes.
  QTest::mouseMove(&edit_, QPoint(5 + ui::kHoldMoveTolerance + 4, 5));
  QTest::mousePress(&icon_, Qt::LeftButton, {}, QPoint(2, 2));
  QTest::mouseMove(&icon_, QPoint(2, 2 + ui::kHoldMoveTolerance + 1));
  WaitPastHoldTime();
  EXPECT_EQ(Activations(1004), 0);
  EXPECT_EQ(Activations(1051), 0);
  // A small wobble within the tolerance still counts as held still.
  QTest::mouseRelease(&edit_, Qt::LeftButton, {}, QPoint(5, 5));
  QTest::mousePress(&edit_, Qt::LeftButton, {}, QPoint(5, 5));
  // Exactly at the tolerance, so the bound is inclusive.
  QTest::mouseMove(&edit_, QPoint(5 + ui::kHoldMoveTolerance, 5));
  EXPECT_TRUE(QTest::qWaitFor([&] { return Activations(1004) == 1; }, 5000));
}

TEST_F(HoldControlsTest, OwnerDestroyedBeforeTheHoldEndsGetsNothing) {
  auto owner = std::make_unique<RecordingDialog>();
  edit_.SetOwner(owner->hwnd());
  icon_.SetOwner(owner->hwnd());
  QTest::mousePress(&edit_, Qt::LeftButton, {}, QPoint(5, 5));
  QTest::mousePress(&icon_, Qt::LeftButton, {}, QPoint(5, 5));
  // The owner is destroyed while both presses are still within the hold time.
  owner.reset();
  WaitPastHoldTime();
  // Nothing falls back to the dialog the controls are bound to once their set owner is gone.
  EXPECT_TRUE(icon_.HoldRecognized());  // the gesture happened, but nobody was there
  EXPECT_TRUE(dialog_->notifies.empty());
}

TEST_F(HoldControlsTest, ExplicitOwnerReceivesTheNotification) {
  RecordingDialog owner;
  edit_.SetOwner(owner.hwnd());
  QTest::mousePress(&edit_, Qt::LeftButton, {}, QPoint(5, 5));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !owner.notifies.empty(); }, 5000));
  // The control id sent is the field's binding id, 1004, even though the notification goes to
  // another window.
  EXPECT_EQ(owner.notifies[0], std::make_pair(1004, kHoldActivateCode));
  EXPECT_TRUE(dialog_->notifies.empty());
}

}  // namespace
}  // namespace veltrano::trugo
