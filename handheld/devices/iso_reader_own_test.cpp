// The own byte protocol, byte by byte, against a scripted port.
#include <future>

#include <gtest/gtest.h>

#include "handheld/devices/iso_reader_test_rig.h"
#include "platform/ui/window_messages.h"

namespace veltrano::trugo {
namespace {

using testing::ReaderRig;
using ui::WM_READER_STATE;
using ui::WM_READER_TAG;
using Messages = std::vector<std::uint32_t>;

// A record of `size` bytes whose ten hexadecimal digits end two bytes
// before its end.
std::string Record(size_t size, const std::string& digits) {
  return std::string(size - 12, '.') + digits + "\r\n";
}

// Brings the reader to state 3: it answers the first poll with `battery`.
void ConnectOwnReader(ReaderRig& rig, char battery = '3') {
  rig.line->SetResponder([battery](const std::vector<uint8_t>& written, FakeSerialLine& line) {
    if (written.size() == 1 && written[0] == 'b') line.Feed(std::string(1, battery));
  });
  rig.Open();
  rig.line->SetResponder(nullptr);
}

TEST(IsoReaderOwnTest, FirstPollAnsweredWithBatteryDigit) {
  ReaderRig rig(kReaderOwnProtocol);
  ConnectOwnReader(rig, '3');
  EXPECT_EQ(rig.reader->state(), kReaderReading);
  EXPECT_EQ(rig.reader->battery(), 3);
  EXPECT_EQ(rig.line->baud, 38400);
  EXPECT_EQ(rig.line->TakeWrittenText(), "bIf");  // poll, then indicator flash
  EXPECT_EQ(rig.messenger.Take(), Messages{WM_READER_STATE});
}

TEST(IsoReaderOwnTest, NoAnswerToTheFirstPollLosesTheLink) {
  ReaderRig rig(kReaderOwnProtocol);
  rig.Open();
  EXPECT_EQ(rig.reader->state(), kReaderClosed);
  EXPECT_FALSE(rig.reader->port_open());
  EXPECT_EQ(rig.line->TakeWrittenText(), "b");
  EXPECT_EQ(rig.messenger.Take(), Messages{WM_READER_STATE});
  EXPECT_FALSE(rig.reader->RunStep());  // nothing left to poll: the thread would sleep
}

TEST(IsoReaderOwnTest, TagRecordsGiveTheirNumbers) {
  struct Case {
    char letter;
    size_t size;
    int16_t format;
    int32_t number;
  };
  const Case cases[] = {
      {'I', 20, kTagFormatIso, 123456789},    // the letter 'I' takes the HDX row
      {'F', 17, kTagFormatIso, -12346789},
      {'H', 17, kTagFormat5Digits, 56789},
      {'F', 17, kTagFormat7Digits, 3456789},
  };
  for (const Case& c : cases) {
    ReaderRig rig(kReaderOwnProtocol, c.format);
    ConnectOwnReader(rig);
    rig.line->TakeWritten();
    rig.messenger.Take();

    rig.line->Feed("B");
    rig.Steps(1);
    EXPECT_EQ(rig.reader->state(), kReaderTagAnnounced);
    EXPECT_EQ(rig.line->TakeWrittenText(), "A");
    rig.line->Feed("A");
    rig.Steps(1);
    EXPECT_EQ(rig.reader->state(), kReaderAcknowledged);
    rig.line->Feed(std::string(1, c.letter) + Record(c.size, "00075BCD15") + "Z");
    rig.Steps(1);
    EXPECT_EQ(rig.reader->state(), kReaderReading) << c.letter;
    EXPECT_EQ(rig.line->TakeWrittenText(), "b1");
    EXPECT_EQ(rig.messenger.Take(), Messages{WM_READER_TAG});
    const ReaderTag tag = rig.reader->LastTag();
    EXPECT_EQ(tag.number, c.number) << c.letter << " format " << c.format;
    EXPECT_EQ(tag.high, 1234);
    EXPECT_EQ(tag.low, 56789);
    EXPECT_EQ(rig.line->pending(), 0u);  // the trailing byte was taken and dropped
  }
}

TEST(IsoReaderOwnTest, ShortRecordLosesTheLink) {
  ReaderRig rig(kReaderOwnProtocol);
  ConnectOwnReader(rig);
  rig.messenger.Take();
  rig.line->Feed("BA");
  rig.Steps(2);
  rig.line->Feed("I" + std::string(19, '0'));  // one byte short
  rig.Steps(1);
  EXPECT_EQ(rig.reader->state(), kReaderClosed);
  EXPECT_EQ(rig.messenger.Take(), Messages{WM_READER_STATE});
}

TEST(IsoReaderOwnTest, NoTagLetterReturnsToReading) {
  ReaderRig rig(kReaderOwnProtocol);
  ConnectOwnReader(rig);
  rig.line->Feed("BAN");
  rig.Steps(3);
  EXPECT_EQ(rig.reader->state(), kReaderReading);
  EXPECT_EQ(rig.line->TakeWrittenText(), "bIfAf");
}

TEST(IsoReaderOwnTest, AcknowledgementIsRepeatedOnceThenTheLinkIsLost) {
  ReaderRig rig(kReaderOwnProtocol);
  ConnectOwnReader(rig);
  rig.line->TakeWritten();
  rig.messenger.Take();
  rig.line->Feed("B");
  rig.Steps(1);
  const uint64_t announced = rig.clock.TickMs();
  ASSERT_TRUE(rig.StepUntil([&] { return rig.reader->state() == kReaderAckRepeated; }));
  EXPECT_GT(rig.clock.TickMs() - announced, 300u);
  EXPECT_EQ(rig.line->TakeWrittenText(), "AA");
  const uint64_t repeated = rig.clock.TickMs();
  ASSERT_TRUE(rig.StepUntil([&] { return rig.reader->state() == kReaderClosed; }));
  EXPECT_GT(rig.clock.TickMs() - repeated, 300u);
  EXPECT_LT(rig.clock.TickMs() - repeated, 1000u);
  EXPECT_EQ(rig.messenger.Take(), Messages{WM_READER_STATE});
}

TEST(IsoReaderOwnTest, RecordLetterIsAwaitedFiveSeconds) {
  ReaderRig rig(kReaderOwnProtocol);
  ConnectOwnReader(rig);
  rig.messenger.Take();
  rig.line->Feed("B");
  rig.Steps(1);
  const uint64_t acked = rig.clock.TickMs();  // the 'A' was written now
  rig.line->Feed("A");
  rig.Steps(1);
  ASSERT_EQ(rig.reader->state(), kReaderAcknowledged);
  ASSERT_TRUE(rig.StepUntil([&] { return rig.reader->state() != kReaderAcknowledged; }));
  const uint64_t waited = rig.clock.TickMs() - acked;
  EXPECT_GE(waited, 5001u);
  EXPECT_LT(waited, 5001u + 500u);
  EXPECT_EQ(rig.reader->state(), kReaderClosed);
  EXPECT_EQ(rig.messenger.Take(), Messages{WM_READER_STATE});
}

TEST(IsoReaderOwnTest, ReadingPollsEverySecondAndReportsBatteryChanges) {
  ReaderRig rig(kReaderOwnProtocol);
  ConnectOwnReader(rig, '5');
  rig.messenger.Take();
  rig.line->TakeWritten();
  char battery = '5';
  rig.line->SetResponder([&](const std::vector<uint8_t>& written, FakeSerialLine& line) {
    if (written == std::vector<uint8_t>{'b'}) line.Feed(std::string(1, battery));
  });
  // Same level: polled, nothing reported.
  ASSERT_TRUE(rig.StepUntil([&] { return rig.line->TakeWrittenText().find('b') != std::string::npos; }));
  EXPECT_TRUE(rig.messenger.Take().empty());
  battery = '4';
  ASSERT_TRUE(rig.StepUntil([&] { return rig.reader->battery() == 4; }));
  EXPECT_EQ(rig.messenger.Take(), Messages{WM_READER_STATE});
  // 'B' as the poll answer announces a tag and carries the digit after it.
  rig.line->SetResponder([](const std::vector<uint8_t>& written, FakeSerialLine& line) {
    if (written == std::vector<uint8_t>{'b'}) line.Feed("B2");
  });
  ASSERT_TRUE(rig.StepUntil([&] { return rig.reader->state() == kReaderTagAnnounced; }));
  EXPECT_EQ(rig.reader->battery(), 2);
  // A reader that stops answering is lost at the next poll.
  rig.line->SetResponder(nullptr);
  rig.line->Feed("A");
  ASSERT_TRUE(rig.StepUntil([&] { return rig.reader->state() == kReaderClosed; }));
}

TEST(IsoReaderOwnTest, IdentificationIsAskedInStandbyAndTrimmed) {
  struct Case {
    std::string answer;
    std::string id;
  };
  const Case cases[] = {
      {"ISO RDR 2.1\r\n", "ISO RDR 2.1"},
      {"X", ""},                     // shorter than its line end: no text
      {"", ""},                      // no answer at all
      {std::string(30, 'Q'), std::string(21, 'Q')},  // at most 23 bytes are read
  };
  for (const Case& c : cases) {
    // The caller's 20 ms steps move the manual clock too: give it room.
    ReaderRig rig("0", kTagFormatIso, 5, 600000);
    rig.reader->Attach(testing::kOwner);
    rig.reader->Standby();  // before the link is up: it comes up in standby
    rig.Steps(1);
    ASSERT_EQ(rig.reader->state(), kReaderStandby);
    rig.line->SetResponder([&](const std::vector<uint8_t>& written, FakeSerialLine& line) {
      if (written == std::vector<uint8_t>{'V'}) line.Feed(c.answer);
    });
    auto id = std::async(std::launch::async, [&] { return rig.reader->GetReaderId(); });
    while (id.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready) rig.reader->RunStep();
    EXPECT_EQ(id.get(), c.id) << c.answer;
    EXPECT_EQ(rig.reader->state(), kReaderStandby);
  }
}

TEST(IsoReaderOwnTest, IdentificationRequestEndsWhenTheLinkIsDown) {
  ReaderRig rig(kReaderOwnProtocol);
  EXPECT_EQ(rig.reader->GetReaderId(), "Error");  // state 0: no waiting
  // A link that is up but whose thread never answers: bounded by the manual clock.
  ConnectOwnReader(rig);
  EXPECT_EQ(rig.reader->GetReaderId(), "Error");
}

TEST(IsoReaderOwnTest, LightsAreTwoBytes) {
  ReaderRig rig(kReaderOwnProtocol);
  rig.reader->SetLight('e');  // link closed: nothing is written
  EXPECT_EQ(rig.line->TakeWrittenText(), "");
  ConnectOwnReader(rig);
  rig.line->TakeWritten();
  rig.reader->SetLight('e');
  rig.reader->SetIndicator('f');
  rig.reader->SetAlarmLight('1');
  rig.reader->SetAlarmLight('x');  // not a light mode
  rig.reader->ClearDisplay();      // no display on this reader
  rig.reader->ShowText(0, 0, "Hi", 0);
  EXPECT_EQ(rig.line->TakeWrittenText(), "SeIfE1");
}

}  // namespace
}  // namespace veltrano::trugo
