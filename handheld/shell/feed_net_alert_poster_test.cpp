// The feeding-network worker as the main menu starts it, and the worker's
// message boxes on their way to the user-interface thread.
#include "handheld/shell/feed_net_alert_poster.h"

#include <QTest>
#include <filesystem>

#include "handheld/shell/handheld_app.h"
#include "handheld/shell/main_menu_dialog.h"
#include "handheld/shell/testing/sample_herd_fixture.h"
#include "platform/ui/test_dialogs.h"

namespace veltrano::trugo {
namespace {

size_t ThreadCount() {
  size_t count = 0;
  for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task")) ++count;
  return count;
}

feednet::SocketFactory FailingSockets() {
  return []() -> Result<std::unique_ptr<feednet::DatagramSocket>> { return Status::Unavailable("no network"); };
}

class FeedNetAlertTest : public SampleHerdFixture {
 protected:
  void SetUp() override {
    SampleHerdFixture::SetUp();
    if (HasFatalFailure()) return;
    app_ = std::make_unique<HandheldApp>(HandheldOptions{temp_.path()});
    ASSERT_TRUE(app_->StartUp());
  }

  std::unique_ptr<HandheldApp> app_;
};

TEST_F(FeedNetAlertTest, MenuStartsTheWorkerOnceForTheWholeRun) {
  {
    MainMenuDialog first(app_->files());
    first.Create();
  }
  ASSERT_TRUE(feednet::ProcessFeedNetLink().worker_running());
  // Later menus (and the re-opened ones of a test run) find it running and
  // make no thread of their own.
  const size_t threads = ThreadCount();
  for (int i = 0; i < 3; ++i) {
    MainMenuDialog again(app_->files());
    again.Create();
  }
  EXPECT_EQ(ThreadCount(), threads);
  EXPECT_TRUE(feednet::ProcessFeedNetLink().worker_running());
  EXPECT_TRUE(host_.questions().empty());  // no "Unable to create the read thread!"
}

TEST_F(FeedNetAlertTest, WorkerAlertReachesAMessageBoxOnTheMenu) {
  MainMenuDialog menu(app_->files());
  menu.Create();
  // A link whose worker cannot open its socket says so from its own thread.
  feednet::FeedNetLink link(FailingSockets(), &ProcessFeedNetAlerts());
  ASSERT_TRUE(link.StartFeedNetWorker());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !host_.questions().empty(); }, 10000));
  ASSERT_EQ(host_.questions().size(), 1u);
  EXPECT_EQ(host_.questions()[0].kind, ui::ScriptedUiHost::Kind::kMessageBox);
  EXPECT_EQ(host_.questions()[0].text, "Unable to create IP!");
  EXPECT_EQ(host_.questions()[0].caption, "Error");
  EXPECT_EQ(host_.questions()[0].type, ui::MB_OK);
  EXPECT_EQ(ProcessFeedNetAlerts().pending(), 0u);
}

TEST_F(FeedNetAlertTest, AlertsWaitForAWindowAndAreShownOnceInOrder) {
  FeedNetAlertPoster poster;
  ui::testing::RecordingDialog window;
  // Nothing attached yet: the alerts wait, nothing is shown.
  poster.ShowAlert("Unable to sendto!", "Error");
  poster.ShowAlert("54, 10", "Fejl");
  QTest::qWait(20);
  EXPECT_TRUE(host_.questions().empty());
  EXPECT_EQ(poster.pending(), 2u);

  // Attaching posts the waiting alerts; the window's handler shows them all.
  poster.Attach(window.hwnd());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window.private_messages.empty(); }, 10000));
  EXPECT_EQ(window.private_messages.front(), WM_FEEDNET_ALERT);
  poster.ShowPending(&window);
  poster.ShowPending(&window);  // a second message finds nothing left
  ASSERT_EQ(host_.questions().size(), 2u);
  EXPECT_EQ(host_.questions()[0].text, "Unable to sendto!");
  EXPECT_EQ(host_.questions()[1].text, "54, 10");
  EXPECT_EQ(host_.questions()[1].caption, "Fejl");

  // A detached window gets no more posts.
  poster.Detach(window.hwnd());
  const size_t posted = window.private_messages.size();
  poster.ShowAlert("Unable to sendto!", "Error");
  QTest::qWait(20);
  EXPECT_EQ(window.private_messages.size(), posted);
  EXPECT_EQ(poster.pending(), 1u);
}

}  // namespace
}  // namespace veltrano::trugo
