/*
 * Drives the form with no controller: bytes are fed straight into its link, and a connection is
 * tried to a loopback port that nothing listens on. The caption, the log memo and the close guard
 * are then checked.
 */
#include "feedlink/veltipcc_form.h"

#include <QApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "platform/automation/testing/private_bus.h"
#include "testing/support/loopback_port.h"

namespace veltrano::feedlink {
namespace {

using automation::testing::WaitUntil;

class VeltIPCCFormTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "veltipcc_form_test";
    static char* argv[] = {name, nullptr};
    // A process may hold only one QApplication. It is made once and never deleted, so it outlives
    // every test.
    if (QCoreApplication::instance() == nullptr) new QApplication(argc, argv);
  }

  static void Receive(TVeltIPCCForm& form, std::vector<uint8_t> bytes) {
    form.link().OnData(bytes.data(), bytes.size());
  }

  static QStringList LogLines(const TVeltIPCCForm& form) {
    return form.Log->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  }
};

TEST_F(VeltIPCCFormTest, CaptionShowsTheAssignedAddress) {
  TVeltIPCCForm form(LinkSettings{});
  EXPECT_EQ(form.windowTitle(), QStringLiteral("VeltIPCC"));
  EXPECT_EQ(form.size(), QSize(139, 107));
  // Message 3 with 7 in its third byte sets the link's address, which the caption then shows.
  Receive(form, {0x03, 0x00, 0x07, 0x01, 0x00, 0x00});
  EXPECT_EQ(form.windowTitle(), QStringLiteral("VeltIPCC [AppID: 7]"));
}

TEST_F(VeltIPCCFormTest, ClosingWhileClientsHoldObjectsAsksFirst) {
  TVeltIPCCForm form(LinkSettings{});
  form.show();
  QSignalSpy closed(&form, &TVeltIPCCForm::closed);
  int objects = 1;
  int asked = 0;
  bool answer = false;
  form.SetCloseGuard([&] { return objects; }, [&] {
    ++asked;
    return answer;
  });

  // close returns false when closeEvent ignores the event.
  EXPECT_FALSE(form.close());  // "no" keeps the program running
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(closed.count(), 0);

  // Message 9 asks too, once the message in hand is done.
  Receive(form, {0x09, 0x00, 0x01, 0x01, 0x00, 0x00});
  // The link's close is posted, so it needs the event loop to run; hence the wait instead of an
  // immediate check.
  EXPECT_TRUE(WaitUntil([&] { return asked == 2; }));
  EXPECT_EQ(closed.count(), 0);

  answer = true;
  // Answering yes to the third question lets the close be accepted and closed be emitted.
  EXPECT_TRUE(form.close());
  EXPECT_EQ(closed.count(), 1);

  objects = 0;
  form.show();
  Receive(form, {0x09, 0x00, 0x01, 0x01, 0x00, 0x00});
  EXPECT_TRUE(WaitUntil([&] { return closed.count() == 2; }));
  EXPECT_EQ(asked, 3);  // no objects, no question
}

TEST_F(VeltIPCCFormTest, RefusedConnectionIsLoggedWithItsCodeAndNotRetried) {
  TVeltIPCCForm form(LinkSettings{"127.0.0.1", testsupport::FreeLoopbackPort()});
  form.Open();
  // The three lines are the link's Connecting and error-code lines, then the form's Socket error
  // line with Qt's text.
  ASSERT_TRUE(WaitUntil([&] { return LogLines(form).size() >= 3; }));
  const QStringList lines = LogLines(form);
  EXPECT_EQ(lines.value(0), QStringLiteral("Connecting"));
  EXPECT_EQ(lines.value(1), QStringLiteral("Error!    Code: 10061"));
  EXPECT_TRUE(lines.value(2).startsWith(QStringLiteral("Socket error 10061: ")));
  // The second Open returns at opened_, so there is no new attempt and no new line.
  form.Open();  // once per form
  QCoreApplication::processEvents();
  EXPECT_EQ(LogLines(form).size(), 3);
}

TEST_F(VeltIPCCFormTest, PortOutsideTheRangeIsLoggedInsteadOfUsed) {
  TVeltIPCCForm form(LinkSettings{"127.0.0.1", 70000});
  form.Open();
  // Both lines are written inside Open, so no waiting is needed.
  const QStringList lines = LogLines(form);
  ASSERT_EQ(lines.size(), 2);
  EXPECT_EQ(lines.value(1), QStringLiteral("IpccIpPort 70000 is not a port number"));
}

}  // namespace
}  // namespace veltrano::feedlink
