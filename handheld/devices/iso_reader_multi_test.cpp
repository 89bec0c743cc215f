// The MultiReader's frames against a scripted port.
#include <gtest/gtest.h>

#include "handheld/devices/iso_reader_test_rig.h"
#include "platform/ui/window_messages.h"

namespace veltrano::trugo {
namespace {

using testing::ReaderRig;
using ui::WM_READER_KEY;
using ui::WM_READER_STATE;
using ui::WM_READER_TAG;
using Bytes = std::vector<uint8_t>;
using Messages = std::vector<std::uint32_t>;

// Holds one frame the handheld wrote, as decoded by SplitFrames; command joins the class and
// command letters.
struct Sent {
  std::string command;  // class and command, "RV"
  Bytes data;
  bool operator==(const Sent&) const = default;
};

// Prints the bytes as numbers, so a failed comparison shows, for example, CL[2,1,9,].
std::ostream& operator<<(std::ostream& out, const Sent& s) {
  out << s.command << "[";
  for (uint8_t b : s.data) out << int{b} << ",";
  return out << "]";
}

// Splits what the handheld wrote into frames (checking each one's sums).
std::vector<Sent> SplitFrames(const Bytes& bytes) {
  std::vector<Sent> frames;
  size_t at = 0;
  // Each header is 7 bytes. Leftover bytes shorter than a header leave `at` below the size and
  // fail the check after the loop.
  while (at + 7 <= bytes.size()) {
    std::array<uint8_t, 7> head;
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), 7, head.begin());
    const auto header = DecodeMultiHeader(head);
    EXPECT_TRUE(header) << "bad frame at " << at;
    // After a bad header no later frame boundary can be found, so splitting stops.
    if (!header) break;
    Sent s{std::string{header->frame_class, header->command}, {}};
    at += 7;
    if (header->n > 0) {
      // The body is n data bytes plus two sum bytes; the sum bytes are checked and then dropped.
      const Bytes rest(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                       bytes.begin() + static_cast<std::ptrdiff_t>(at + header->n + 2));
      EXPECT_TRUE(MultiDataSumMatches(*header, rest));
      s.data.assign(rest.begin(), rest.end() - 2);
      at += header->n + 2u;
    }
    frames.push_back(std::move(s));
  }
  EXPECT_EQ(at, bytes.size());
  return frames;
}

// Low byte first, as Volts reads it: 800 becomes {0x20, 0x03}.
Bytes Voltage(uint16_t raw) {
  return EncodeMultiFrame('R', 'V', Bytes{static_cast<uint8_t>(raw & 0xFF), static_cast<uint8_t>(raw >> 8)});
}

// This is the data of a CS frame: column, line, then the text bytes as given.
Bytes ShowTextData(uint8_t column, uint8_t line, const std::string& text) {
  Bytes data;
  data.reserve(text.size() + 2);
  data.push_back(column);
  data.push_back(line);
  for (char c : text) data.push_back(static_cast<uint8_t>(c));
  return data;
}

// A read answer: byte 0, the tag letter, the country code's three digits,
// one byte not read, the national identity's ten hexadecimal digits.
Bytes ReadAnswer(char letter, const std::string& country, const std::string& id) {
  // 1 + 1 + 3 + 1 + 10 = 16 bytes, exactly the text-format minimum, with the country at
  // n-14..n-12.
  std::string data = std::string("0") + letter + country + "0" + id;
  return EncodeMultiFrame('C', 'A', Bytes(data.begin(), data.end()));
}

// Opens the link; the reader answers the voltage request with `raw`.
void Connect(ReaderRig& rig, uint16_t raw = 800) {
  // Answers only the empty RV request that opening sends. The responder is removed afterwards, so
  // later bytes come only from the test.
  rig.line->SetResponder([raw](const Bytes& written, FakeSerialLine& line) {
    if (written == EncodeMultiFrame('R', 'V')) line.Feed(Voltage(raw));
  });
  rig.Open();
  rig.line->SetResponder(nullptr);
  ASSERT_EQ(rig.reader->state(), kReaderReading);
}

TEST(IsoReaderMultiTest, VoltageAnswerConnectsWithBatteryLevel) {
  struct Case {
    uint16_t raw;
    int16_t level;
    const char* volts;
  };
  // Raw 800, 750, 700 and 690 give 3.91, 3.67, 3.42 and 3.37 V: one case for each battery level
  // from 0 to 3.
  const Case cases[] = {{800, 0, "(3.91V)"}, {750, 1, "(3.67V)"}, {700, 2, "(3.42V)"}, {690, 3, "(3.37V)"}};
  for (const Case& c : cases) {
    ReaderRig rig(kReaderMultiReader);
    Connect(rig, c.raw);
    EXPECT_EQ(rig.reader->battery(), c.level) << c.raw;
    // The 17-character prefix ends exactly at kVoltageTextAt, so the voltage follows it directly.
    EXPECT_EQ(rig.reader->id_text(), std::string("MultiReader 0.9: ") + c.volts);
    EXPECT_EQ(rig.reader->GetReaderId(), rig.reader->id_text());
    EXPECT_EQ(rig.messenger.Take(), Messages{WM_READER_STATE});
    // Opening asks for the voltage. Connecting then clears the display, shows Ready! and sets
    // light 2 to the flash pattern {1,9}.
    const std::vector<Sent> expected = {
        {"RV", {}}, {"CC", {}}, {"CS", ShowTextData(0, 0, "Ready!")}, {"CL", {2, 1, 9}}};
    EXPECT_EQ(SplitFrames(rig.line->TakeWritten()), expected);
  }
}

TEST(IsoReaderMultiTest, BatteryChangesAreReportedOnce) {
  ReaderRig rig(kReaderMultiReader);
  Connect(rig, 800);
  rig.messenger.Take();
  // 801 gives 3.915 V, still level 0, so nothing is posted.
  rig.line->Feed(Voltage(801));  // same level
  rig.Steps(1);
  EXPECT_TRUE(rig.messenger.Take().empty());
  rig.line->Feed(Voltage(700));
  rig.Steps(1);
  EXPECT_EQ(rig.reader->battery(), 2);
  // The old voltage is replaced, not appended to.
  EXPECT_EQ(rig.reader->id_text(), "MultiReader 0.9: (3.42V)");
  EXPECT_EQ(rig.messenger.Take(), Messages{WM_READER_STATE});
}

TEST(IsoReaderMultiTest, TwoUnansweredVoltageRequestsLoseTheLink) {
  ReaderRig rig(kReaderMultiReader);
  Connect(rig);
  rig.line->TakeWritten();
  rig.messenger.Take();
  // One retry follows more than a second of silence, and the next silent second loses the link;
  // hence the 2000 to 3000 ms window below.
  const uint64_t last_write = rig.clock.TickMs();
  ASSERT_TRUE(rig.StepUntil([&] { return rig.reader->state() == kReaderClosed; }));
  EXPECT_EQ(SplitFrames(rig.line->TakeWritten()), (std::vector<Sent>{{"RV", {}}}));  // one retry only
  EXPECT_GT(rig.clock.TickMs() - last_write, 2000u);
  EXPECT_LT(rig.clock.TickMs() - last_write, 3000u);
  // Losing the link is reported with one WM_READER_STATE.
  EXPECT_EQ(rig.messenger.Take(), Messages{WM_READER_STATE});
}

TEST(IsoReaderMultiTest, AnsweredVoltageRequestsKeepTheLink) {
  ReaderRig rig(kReaderMultiReader);
  Connect(rig);
  // Every retry is answered, and each answer resets the retry count, so 20 seconds pass without
  // losing the link.
  rig.line->SetResponder([](const Bytes& written, FakeSerialLine& line) {
    if (written == EncodeMultiFrame('R', 'V')) line.Feed(Voltage(800));
  });
  const uint64_t start = rig.clock.TickMs();
  rig.StepUntil([&] { return rig.clock.TickMs() - start > 20000; }, 1000);
  EXPECT_EQ(rig.reader->state(), kReaderReading);
}

TEST(IsoReaderMultiTest, KeysAreDebouncedAndTheReadKeyStartsARead) {
  ReaderRig rig(kReaderMultiReader, kTagFormatNedap);
  Connect(rig);
  rig.line->TakeWritten();
  rig.messenger.Take();
  rig.clock.Advance(500);  // well past the creation time
  rig.line->Feed(EncodeMultiFrame('C', 'U', Bytes{3}));
  rig.Steps(1);
  EXPECT_EQ(rig.reader->key(), 3);
  EXPECT_EQ(rig.messenger.Take(), Messages{WM_READER_KEY});
  rig.clock.Advance(150);  // another key within 200 ms does not count
  rig.line->Feed(EncodeMultiFrame('C', 'U', Bytes{5}));
  rig.Steps(1);
  EXPECT_EQ(rig.reader->key(), 3);
  EXPECT_TRUE(rig.messenger.Take().empty());

  // This is 400 ms after the last accepted key, since the rejected key did not move the timer, so
  // this key counts.
  rig.clock.Advance(250);
  rig.line->Feed(EncodeMultiFrame('C', 'U', Bytes{1}));
  rig.Steps(1);
  EXPECT_EQ(rig.reader->state(), kReaderTagAnnounced);
  // The read key is not posted. Instead the handheld sends CO, clears, shows Read tag and sends
  // the read command.
  EXPECT_TRUE(rig.messenger.Take().empty());
  const std::vector<Sent> expected = {
      {"CO", {}}, {"CC", {}}, {"CS", ShowTextData(0, 0, "Read tag")}, {"CA", {30, 0x78}}};
  EXPECT_EQ(SplitFrames(rig.line->TakeWritten()), expected);
}

// Brings the reader into state 4 (read command sent).
void StartRead(ReaderRig& rig) {
  // Moves past the 200 ms debounce from any earlier key; a Connect must already have put the
  // reader in kReaderReading.
  rig.clock.Advance(500);
  rig.line->Feed(EncodeMultiFrame('C', 'U', Bytes{1}));
  rig.Steps(1);
  ASSERT_EQ(rig.reader->state(), kReaderTagAnnounced);
  rig.line->TakeWritten();
  rig.messenger.Take();
}

TEST(IsoReaderMultiTest, ReadAnswers) {
  struct Case {
    const char* name;
    int16_t format;
    Bytes answer;
    int32_t number;
    std::string text;
  };
  // Country 208 = 0x0D0, national identity 123456789012 = 0x1CBE991A14.
  const Case cases[] = {
      {"15 digits", kTagFormat15Digits, ReadAnswer('A', "0D0", "1CBE991A14"), 1, "208123456789012"},
      {"12 digits", kTagFormat12Digits, ReadAnswer('A', "0D0", "1CBE991A14"), 1, "123456789012"},
      {"12 digits, small", kTagFormat12Digits, ReadAnswer('A', "0D0", "000000002A"), 1, "42"},
      {"ISO", kTagFormatIso, ReadAnswer('A', "0D0", "1CBE991A14"), -345679012, ""},
      {"ISO letter I", kTagFormatIso, ReadAnswer('I', "0D0", "1CBE991A14"), 456789012, ""},
      {"5 digits", kTagFormat5Digits, ReadAnswer('A', "0D0", "1CBE991A14"), 89012, ""},
      {"numeric", kTagFormatIso, EncodeMultiFrame('C', 'A', testing::Bytes("xN12345\r")), 12345, ""},
  };
  // Each answer ends the read: back in kReaderReading, one WM_READER_TAG, then CO, a clear, and
  // light 2 set to {1,1}. The numeric frame's byte 0 is skipped, and 12345 comes from the digits
  // after N.
  for (const Case& c : cases) {
    ReaderRig rig(kReaderMultiReader, c.format);
    Connect(rig);
    StartRead(rig);
    rig.line->Feed(c.answer);
    rig.Steps(1);
    EXPECT_EQ(rig.reader->state(), kReaderReading) << c.name;
    EXPECT_EQ(rig.messenger.Take(), Messages{WM_READER_TAG}) << c.name;
    EXPECT_EQ(rig.reader->tag_number(), c.number) << c.name;
    EXPECT_EQ(rig.reader->tag_text(), c.text) << c.name;
    const std::vector<Sent> expected = {{"CO", {}}, {"CC", {}}, {"CL", {2, 1, 1}}};
    EXPECT_EQ(SplitFrames(rig.line->TakeWritten()), expected) << c.name;
  }
}

TEST(IsoReaderMultiTest, AnAnswerIsTakenInTheFormatItArrivedIn) {
  // A 12-byte answer is whole for the ISO format but too short for the text
  // formats; the format changes while the answer is being taken (the first
  // thing sent then is 'C','O').
  ReaderRig rig(kReaderMultiReader, kTagFormatIso);
  Connect(rig);
  StartRead(rig);
  rig.line->SetResponder([&rig](const Bytes& written, FakeSerialLine&) {
    // Fires on the CO that TakeReadAnswer writes first, after the frame's format was captured, so
    // the new settings must not affect this answer.
    if (written == EncodeMultiFrame('C', 'O')) rig.reader->SetSettings("COM8:", 5, kTagFormat15Digits);
  });
  // Byte 0, letter A and ten id digits make 12 bytes: usable as ISO, but too short for the
  // 15-digit format.
  rig.line->Feed(EncodeMultiFrame('C', 'A', testing::Bytes("0A1CBE991A14")));
  rig.Steps(1);
  EXPECT_EQ(rig.reader->state(), kReaderReading);
  EXPECT_EQ(rig.messenger.Take(), Messages{WM_READER_TAG});
  // Decoded as ISO, this gives the same number as the ISO read case and no text.
  EXPECT_EQ(rig.reader->tag_number(), -345679012);
  EXPECT_EQ(rig.reader->tag_text(), "");
  rig.line->SetResponder(nullptr);

  // The next answer is taken in the new format.
  StartRead(rig);
  rig.line->Feed(ReadAnswer('A', "0D0", "1CBE991A14"));
  rig.Steps(1);
  EXPECT_EQ(rig.messenger.Take(), Messages{WM_READER_TAG});
  // The text is 208 followed by the twelve id digits.
  EXPECT_EQ(rig.reader->tag_text(), "208123456789012");
}

TEST(IsoReaderMultiTest, TimeoutAnswerShowsTimeoutAndPostsNoTag) {
  ReaderRig rig(kReaderMultiReader);
  Connect(rig);
  StartRead(rig);
  rig.line->Feed(EncodeMultiFrame('C', 'A', Bytes{0}));
  rig.Steps(1);
  EXPECT_EQ(rig.reader->state(), kReaderReading);
  EXPECT_EQ(rig.reader->key(), 0);
  EXPECT_TRUE(rig.messenger.Take().empty());
  // Unlike the other endings there is no clear here, and light 2 goes back to flashing.
  const std::vector<Sent> expected = {{"CO", {}}, {"CS", ShowTextData(0, 0, "Timeout!")}, {"CL", {2, 1, 9}}};
  EXPECT_EQ(SplitFrames(rig.line->TakeWritten()), expected);
}

TEST(IsoReaderMultiTest, AllZeroTagIsReadAgain) {
  ReaderRig rig(kReaderMultiReader, kTagFormat15Digits);
  Connect(rig);
  StartRead(rig);
  // All zeros publish 0 in a text format, so the reader is asked again.
  rig.line->Feed(ReadAnswer('A', "000", "0000000000"));
  rig.Steps(1);
  EXPECT_EQ(rig.reader->state(), kReaderTagAnnounced);
  EXPECT_TRUE(rig.messenger.Take().empty());
  // The read stays pending: CO, then a fresh read command, with no clear or message.
  EXPECT_EQ(SplitFrames(rig.line->TakeWritten()), (std::vector<Sent>{{"CO", {}}, {"CA", {30, 0x86}}}));
}

TEST(IsoReaderMultiTest, BadFramesAreDroppedAndTheReadTimesOut) {
  // The first answer has 10 bytes, below the 16-byte text minimum. xN carries no digits. 80 data
  // bytes are refused by length. The last frame stops inside the 7-byte header.
  std::vector<std::pair<const char*, Bytes>> bad = {
      {"short tag answer", EncodeMultiFrame('C', 'A', testing::Bytes("0A1CBE991A"))},
      {"numeric answer without digits", EncodeMultiFrame('C', 'A', testing::Bytes("xN"))},
      {"n of 80", EncodeMultiFrame('C', 'A', Bytes(80, '1'))},
      {"header only", Bytes{0x02, 'C', 'A', 0x10}},
  };
  Bytes wrong_sum = ReadAnswer('A', "0D0", "1CBE991A14");
  // Flips a bit in the last data-sum byte.
  wrong_sum.back() ^= 0x01;
  bad.emplace_back("data sum", wrong_sum);
  Bytes wrong_header = ReadAnswer('A', "0D0", "1CBE991A14");
  // Byte 5 lies inside the 7-byte header, so the header no longer decodes.
  wrong_header[5] ^= 0x01;
  bad.emplace_back("header sum", wrong_header);
  for (const auto& [name, frame] : bad) {
    ReaderRig rig(kReaderMultiReader, kTagFormat15Digits);
    Connect(rig);
    StartRead(rig);
    rig.line->Feed(frame);
    const uint64_t sent = rig.clock.TickMs();
    rig.Steps(1);
    EXPECT_EQ(rig.reader->state(), kReaderTagAnnounced) << name;
    // A dropped frame counts as silence, so the read is abandoned only after kReadWaitMs, with a
    // voltage request.
    ASSERT_TRUE(rig.StepUntil([&] { return rig.reader->state() != kReaderTagAnnounced; })) << name;
    EXPECT_GT(rig.clock.TickMs() - sent, 3500u) << name;
    EXPECT_EQ(rig.reader->state(), kReaderReading) << name;
    EXPECT_TRUE(rig.messenger.Take().empty()) << name;
    EXPECT_EQ(SplitFrames(rig.line->TakeWritten()), (std::vector<Sent>{{"RV", {}}})) << name;
  }
}

TEST(IsoReaderMultiTest, ShortVoltageAndKeyFramesAreDropped) {
  ReaderRig rig(kReaderMultiReader);
  rig.line->SetResponder([](const Bytes& written, FakeSerialLine& line) {
    // A one-byte voltage answer fails the two-byte minimum, so opening leaves the reader in
    // standby.
    if (written == EncodeMultiFrame('R', 'V')) line.Feed(EncodeMultiFrame('R', 'V', Bytes{0x20}));
  });
  rig.Open();
  EXPECT_EQ(rig.reader->state(), kReaderStandby);
  // The retry after a second of silence is answered properly.
  rig.line->SetResponder([](const Bytes& written, FakeSerialLine& line) {
    if (written == EncodeMultiFrame('R', 'V')) line.Feed(Voltage(800));
  });
  ASSERT_TRUE(rig.StepUntil([&] { return rig.reader->state() == kReaderReading; }));
  rig.line->SetResponder(nullptr);
  rig.messenger.Take();
  rig.clock.Advance(500);
  // A key frame with no data fails the one-byte minimum and is dropped.
  rig.line->Feed(EncodeMultiFrame('C', 'U'));
  rig.Steps(1);
  EXPECT_TRUE(rig.messenger.Take().empty());
  EXPECT_EQ(rig.reader->state(), kReaderReading);
}

TEST(IsoReaderMultiTest, ShowTextColumnsAndDanishLetters) {
  struct Case {
    const char* name;
    int column;
    std::string text;
    int align;
    Bytes data;
  };
  // A line has 12 columns, so from column 9 only ABC fits. Centring four letters from column 0
  // starts at 4, and three from column 1 at 5. Right-aligning four starts at 8. Each of the six
  // input bytes becomes the single byte listed.
  const Case cases[] = {
      {"cut to 12", 0, "ABCDEFGHIJKLMNO", 0, ShowTextData(0, 1, "ABCDEFGHIJKL")},
      {"cut from column 9", 9, "ABCDEF", 0, ShowTextData(9, 1, "ABC")},
      {"centred", 0, "ABCD", 1, ShowTextData(4, 1, "ABCD")},
      {"centred odd", 1, "ABC", 1, ShowTextData(5, 1, "ABC")},
      {"right", 0, "ABCD", 2, ShowTextData(8, 1, "ABCD")},
      {"danish", 0, "\xE5\xC5\xC6\xD8\xE6\xF8", 0, {0, 1, 0x86, 0x8F, 0x92, 0x9D, 0x91, 0x9B}},
  };
  for (const Case& c : cases) {
    ReaderRig rig(kReaderMultiReader);
    Connect(rig);
    rig.line->TakeWritten();
    // ShowText takes the line before the column, while the frame carries the column first.
    rig.reader->ShowText(1, c.column, c.text, c.align);
    EXPECT_EQ(SplitFrames(rig.line->TakeWritten()), (std::vector<Sent>{{"CS", c.data}})) << c.name;
  }
}

TEST(IsoReaderMultiTest, LightsUseTheirPatterns) {
  ReaderRig rig(kReaderMultiReader);
  Connect(rig);
  rig.line->TakeWritten();
  // Each mode letter maps to a two-byte pattern; SetLight drives light 1 and SetAlarmLight drives
  // light 4.
  const std::pair<char, Bytes> modes[] = {{'0', {0, 1}}, {'1', {1, 0}}, {'f', {1, 9}}, {'l', {8, 8}},
                                          {'m', {4, 4}}, {'h', {2, 2}}, {'e', {1, 1}}};
  for (const auto& [mode, pattern] : modes) {
    rig.reader->SetLight(mode);
    rig.reader->SetAlarmLight(mode);
    EXPECT_EQ(SplitFrames(rig.line->TakeWritten()),
              (std::vector<Sent>{{"CL", {1, pattern[0], pattern[1]}}, {"CL", {4, pattern[0], pattern[1]}}}))
        << mode;
  }
  rig.reader->ClearDisplay();
  EXPECT_EQ(SplitFrames(rig.line->TakeWritten()), (std::vector<Sent>{{"CC", {}}}));
}

}  // namespace
}  // namespace veltrano::trugo
