// Allflex, Destron and PSION readers against a scripted port.
#include <gtest/gtest.h>

#include "handheld/devices/iso_reader_test_rig.h"
#include "platform/ui/window_messages.h"

namespace veltrano::trugo {
namespace {

using testing::ReaderRig;
using ui::WM_READER_STATE;
using ui::WM_READER_TAG;
using Messages = std::vector<std::uint32_t>;

// Feeds the bytes and steps once per byte.
void FeedAndStep(ReaderRig& rig, const std::string& bytes) {
  // Line readers consume one byte per step, so the rig steps once per byte and then once more.
  rig.line->Feed(bytes);
  rig.Steps(static_cast<int>(bytes.size()) + 1);
}

TEST(IsoReaderLinesTest, LineReadersConnectWithoutTalking) {
  // PollLineReader gives every kind except the PSION a battery of 1.
  const std::pair<int16_t, int16_t> kinds[] = {{kReaderAllflex, 1}, {kReaderDestron, 1}};
  for (const auto& [kind, battery] : kinds) {
    ReaderRig rig(kind);
    rig.Open();
    EXPECT_EQ(rig.reader->state(), kReaderReading);
    EXPECT_EQ(rig.reader->battery(), battery);
    EXPECT_EQ(rig.line->baud, 38400);
    EXPECT_EQ(rig.messenger.Take(), Messages{WM_READER_STATE});
    // These kinds open and read without writing a single byte.
    EXPECT_EQ(rig.line->TakeWrittenText(), "");
  }
}

TEST(IsoReaderLinesTest, AllflexLines) {
  ReaderRig rig(kReaderAllflex, kTagFormatHdx);
  // The kind is taken from the selection only when Attach runs.
  EXPECT_EQ(rig.reader->kind(), kReaderOwnProtocol);
  rig.Open();
  EXPECT_EQ(rig.reader->kind(), kReaderAllflex);
  EXPECT_EQ(rig.reader->id_text(), "AllflexBT3");
  rig.messenger.Take();

  FeedAndStep(rig, "L" + std::string(40, '1') + "\r\n");  // 41 in all: dropped
  EXPECT_TRUE(rig.messenger.Take().empty());
  // One letter, 34 spaces and 5 digits make exactly 40 characters, which is accepted.
  const std::string forty = "L" + std::string(34, ' ') + "12345";
  FeedAndStep(rig, forty + "\r\n");
  EXPECT_EQ(rig.messenger.Take(), Messages{WM_READER_TAG});
  EXPECT_EQ(rig.reader->tag_number(), 12345);
  EXPECT_EQ(rig.reader->id_text(), forty);
  EXPECT_EQ(rig.reader->tag_text(), forty.substr(20));  // the text tag keeps the line's end

  // The bytes before the letter are not part of the tag; the Allflex id text is the assembled
  // line, and GetReaderId returns it without asking because this is not the own protocol.
  FeedAndStep(rig, "junk L 208 000123456789\r\n");
  EXPECT_EQ(rig.messenger.Take(), Messages{WM_READER_TAG});
  EXPECT_EQ(rig.reader->tag_number(), 123456789);
  EXPECT_EQ(rig.reader->tag_text(), "L 208 000123456789");
  EXPECT_EQ(rig.reader->GetReaderId(), "L 208 000123456789");
  EXPECT_EQ(rig.reader->state(), kReaderReading);
}

TEST(IsoReaderLinesTest, DestronTwelveDigitsTextTag) {
  ReaderRig rig(kReaderDestron, kTagFormat12Digits);
  rig.Open();
  rig.messenger.Take();
  // The twelve-digit format keeps the text without its leading zeros.
  FeedAndStep(rig, " 0000012345\r\n");
  EXPECT_EQ(rig.messenger.Take(), Messages{WM_READER_TAG});
  EXPECT_EQ(rig.reader->tag_text(), "12345");
  EXPECT_EQ(rig.reader->id_text(), "Destron   DTR-1");
}

TEST(IsoReaderLinesTest, DestronLineWellOverItsLengthGivesNoTag) {
  // Its last digits must not come back as a short tag of their own.
  ReaderRig rig(kReaderDestron, kTagFormat5Digits);
  rig.Open();
  rig.messenger.Take();
  FeedAndStep(rig, " 000000000000000000000000000042\r\n");
  EXPECT_TRUE(rig.messenger.Take().empty());
  FeedAndStep(rig, " 0000012345\r\n");
  EXPECT_EQ(rig.messenger.Take(), Messages{WM_READER_TAG});
  EXPECT_EQ(rig.reader->tag_number(), 12345);
}

TEST(IsoReaderLinesTest, DestronSilenceKeepsTheLink) {
  ReaderRig rig(kReaderDestron);
  rig.Open();
  rig.Steps(200);  // 45 s of silence
  EXPECT_EQ(rig.reader->state(), kReaderReading);
}

// Attach leaves the PSION in standby with no port, and the first step moves it to reading; RunStep
// then returns false because a closed port has nothing to poll.
TEST(IsoReaderLinesTest, PsionReadsOneTagPerTrigger) {
  ReaderRig rig(kReaderPsion, kTagFormat15Digits);
  rig.reader->Attach(testing::kOwner);
  rig.Steps(1);
  EXPECT_EQ(rig.reader->state(), kReaderReading);  // without opening the port
  EXPECT_EQ(rig.reader->battery(), 0);
  EXPECT_FALSE(rig.reader->port_open());
  EXPECT_EQ(rig.line->opened, 0);
  EXPECT_EQ(rig.messenger.Take(), Messages{WM_READER_STATE});
  EXPECT_FALSE(rig.reader->RunStep());  // the port is closed: nothing to poll

  // The trigger only posts a message, and the port opens at 9600 baud on the next step.
  rig.reader->TriggerRead();
  rig.Steps(1);
  EXPECT_TRUE(rig.reader->port_open());
  EXPECT_EQ(rig.line->baud, 9600);
  rig.messenger.Take();
  FeedAndStep(rig, "#AB208000012345678\x10");
  EXPECT_EQ(rig.messenger.Take(), Messages{WM_READER_TAG});
  EXPECT_EQ(rig.reader->tag_text(), "208000012345678");
  EXPECT_EQ(rig.reader->tag_number(), 12345678);
  EXPECT_FALSE(rig.reader->port_open());  // closed after the tag
  EXPECT_EQ(rig.reader->state(), kReaderReading);

  // The next tag needs another trigger.
  rig.line->Feed("#AB208000012345679\x10");
  // Bytes fed while the port is closed wait unread.
  EXPECT_FALSE(rig.reader->RunStep());
  EXPECT_TRUE(rig.messenger.Take().empty());
  rig.reader->TriggerRead();
  rig.Steps(30);
  // OpenPort puts the link back in standby, so the step that follows reports reading again before
  // the tag.
  EXPECT_EQ(rig.messenger.Take(), (Messages{WM_READER_STATE, WM_READER_TAG}));
  EXPECT_EQ(rig.reader->tag_number(), 12345679);
}

TEST(IsoReaderLinesTest, PsionInStandbyReadsNothingUntilAttach) {
  ReaderRig rig(kReaderPsion, kTagFormat15Digits);
  rig.reader->Attach(testing::kOwner);
  rig.Steps(1);
  // A reading PSION with a closed port still accepts the standby request.
  rig.reader->Standby();
  rig.Steps(1);
  EXPECT_EQ(rig.reader->state(), kReaderStandby);
  rig.reader->TriggerRead();
  FeedAndStep(rig, "#AB208000012345678\x10");
  EXPECT_EQ(rig.messenger.Take(), Messages{WM_READER_STATE});  // the Attach's, nothing more
  // The whole 19-byte frame stays unread, because the held standby never reads.
  EXPECT_EQ(rig.line->pending(), 19u);

  // Clearing the standby flag lets the link reach reading, and the frame waiting on the port then
  // gives the tag.
  rig.reader->Attach(testing::kOwner);
  rig.Steps(25);
  EXPECT_EQ(rig.messenger.Take(), (Messages{WM_READER_STATE, WM_READER_TAG}));
  EXPECT_EQ(rig.reader->tag_text(), "208000012345678");
}

TEST(IsoReaderLinesTest, PsionPortClosesFiveSecondsAfterTheTrigger) {
  ReaderRig rig(kReaderPsion);
  rig.reader->Attach(testing::kOwner);
  rig.Steps(1);
  rig.reader->TriggerRead();
  // The close is timed from the stamp that TriggerRead sets, and the strict comparison puts it
  // just past 5000 ms.
  const uint64_t triggered = rig.clock.TickMs();
  rig.Steps(1);
  ASSERT_TRUE(rig.reader->port_open());
  ASSERT_TRUE(rig.StepUntil([&] { return !rig.reader->port_open(); }));
  EXPECT_GT(rig.clock.TickMs() - triggered, 5000u);
  EXPECT_LT(rig.clock.TickMs() - triggered, 5500u);
  EXPECT_EQ(rig.reader->state(), kReaderReading);  // the PSION keeps its state
}

}  // namespace
}  // namespace veltrano::trugo
