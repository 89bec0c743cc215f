/*
 * Checks FormatCounts and the status rules of HttpProgress against the English texts. A fixed
 * clock moves only when a test advances it, and a view records the last status and bar values.
 */
#include "transfer/http_progress.h"

#include <gtest/gtest.h>

#include "platform/base/clock.h"
#include "transfer/hent_sprog.h"
#include "transfer/testing/test_folder.h"

namespace veltrano::transfer {
namespace {

// Keeps only the last status, bar maximum and position; position starts at -1 so a bar that was
// never set can be told apart.
class RecordingHttpView : public HttpView {
 public:
  void SetTexts(const std::string&, const std::string&) override {}
  void ShowAddress(bool, const std::string&) override {}
  void SetProgress(int maximum, int position) override {
    this->maximum = maximum;
    this->position = position;
  }
  void SetStatus(const std::string& text) override { status = text; }
  void SetVisible(bool) override {}
  std::string status;
  int maximum = 0;
  int position = -1;
};

TEST(FormatCounts, OnlyNumbersFillPlaceholders) {
  EXPECT_EQ(FormatCounts("%d from %d bytes recieved", 5, 10), "5 from 10 bytes recieved");
  EXPECT_EQ(FormatCounts("%s %d %n 100%%", 7), "%s 7 %n 100%");
  EXPECT_EQ(FormatCounts("%d %d %d", 1, 2), "1 2 0");
}

class HttpProgressTest : public ::testing::Test {
 protected:
  void SetUp() override { SharedHentSprog().setSprog("GB"); }
  TestProgramFolder folder_;
  FixedClock clock_{LocalTime{}, 1000};
  ScopedClockOverride clock_override_{&clock_};
  RecordingHttpView view_;
};

TEST_F(HttpProgressTest, SmallPlainReplyShowsNothingSecureShowsBytes) {
  HttpProgress plain(false, true, &view_);
  plain.Connected("host");
  EXPECT_EQ(view_.status, "Connected to host");
  plain.WorkBegin(0);
  // 500 bytes is under the plain 1000-byte threshold, so nothing is shown.
  EXPECT_EQ(plain.Work(true, 500), "");
  HttpProgress secure(true, true, &view_);
  secure.WorkBegin(0);
  EXPECT_EQ(secure.Work(true, 500), "500 bytes recieved");
  secure.WorkBegin(500);
  EXPECT_EQ(secure.Work(true, 500), "500 from 500 bytes recieved");
}

TEST_F(HttpProgressTest, AnnouncedSizeSmallerThanReceived) {
  HttpProgress plain(false, true, &view_);
  plain.WorkBegin(2000);
  EXPECT_EQ(plain.Work(true, 1500), "1500 from 2000 bytes recieved");
  EXPECT_EQ(view_.maximum, 32000);
  EXPECT_EQ(view_.position, 24000);
  EXPECT_EQ(plain.Work(true, 3000), "3000 bytes recieved");
  HttpProgress secure(true, true, &view_);
  secure.WorkBegin(2000);
  EXPECT_EQ(secure.Work(true, 3000), "3000 from 2000 bytes recieved");
  EXPECT_GE(view_.position, 32000);
}

TEST_F(HttpProgressTest, UploadRateAfterTwoSecondsFromThirdEvent) {
  HttpProgress plain(false, false, &view_);
  plain.Connected("host");
  EXPECT_EQ(view_.status, "Connected to the server");
  plain.WorkBegin(150000);
  clock_.Advance(500);
  // Trace: Connected at time T, event 1 at T+0.5 s, then event 2 at T+1 s moves the start back to
  // T-1 s. Event 3 at T+2 s counts 3.0 s, past the 2-second wait, so 150000 / 3.0 / 1000 = 50.0.
  EXPECT_EQ(plain.Work(false, 10000), "10000 of 150000 bytes has been sent");
  clock_.Advance(500);  // second event: the start moves back by one second
  EXPECT_EQ(plain.Work(false, 20000), "20000 of 150000 bytes has been sent");
  clock_.Advance(1000);  // 3.0 s counted
  EXPECT_EQ(plain.Work(false, 150000), "150000 of 150000 bytes has been sent (50.0 kbytes/s)");
  HttpProgress quick(false, false, &view_);
  quick.Connected("h");
  // The clock never moves here, so 0 seconds pass and no rate is added even from the third event
  // on; with no announced size the short send text is used.
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(quick.Work(false, i * 1000), std::to_string(i * 1000) + " bytes has been sent");
  HttpProgress secure(true, false, &view_);
  secure.Connected("h");
  secure.Work(false, 1000);
  clock_.Advance(100);
  secure.Work(false, 2000);
  clock_.Advance(100);
  // Secure trace: start at T, then the second event at T+0.1 s moves it to T-0.1 s. The third
  // event at T+0.2 s counts 0.3 s, so 3000 / 0.3 / 1000 = 10.0 with no 2-second wait.
  EXPECT_EQ(secure.Work(false, 3000), "3000 bytes has been sent (10.0 kbytes/s)");
}

}  // namespace
}  // namespace veltrano::transfer
