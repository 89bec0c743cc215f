// The FTP session window keeps a bounded tail of the session log.
#include "transfer/qt_windows.h"

#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTextBlock>

#include <string>

#include <gtest/gtest.h>

#include "platform/ui/test_application.h"

namespace veltrano::transfer {
namespace {

TEST(FtpSessionWindowTest, ShowsABoundedTailOfTheLog) {
  ui::TestApplication();
  FtpSessionWindow window;
  auto* log = window.findChild<QPlainTextEdit*>();
  ASSERT_NE(log, nullptr);

  // Many connect / list / get / disconnect cycles, then a huge host name.
  constexpr int kLines = 4000;
  for (int i = 0; i < kLines; ++i) window.AddLogLine("line " + std::to_string(i));
  const std::string host(1 << 20, 'h');
  window.AddLogLine("Resolving hostname " + host + ".");
  window.AddLogLine("Connecting to \xC3\xA6\xC3\xB8\xC3\xA5.");
  QCoreApplication::sendPostedEvents();

  const QTextDocument* text = log->document();
  EXPECT_EQ(text->blockCount(), FtpSessionWindow::kLogLines);
  EXPECT_LE(text->characterCount(), FtpSessionWindow::kLogLines * (FtpSessionWindow::kLogLineChars + 1));
  // The newest lines are the ones shown, a long one cut with "...".
  EXPECT_EQ(text->lastBlock().text(), QString::fromUtf8("Connecting to \xC3\xA6\xC3\xB8\xC3\xA5."));
  const QString cut = text->lastBlock().previous().text();
  EXPECT_EQ(cut.size(), FtpSessionWindow::kLogLineChars);
  EXPECT_TRUE(cut.startsWith(QStringLiteral("Resolving hostname hhh")));
  EXPECT_TRUE(cut.endsWith(QStringLiteral("h...")));
  EXPECT_EQ(text->lastBlock().previous().previous().text(), QStringLiteral("line %1").arg(kLines - 1));
  EXPECT_EQ(window.findChild<QStatusBar*>()->currentMessage(), text->lastBlock().text());
}

}  // namespace
}  // namespace veltrano::transfer
