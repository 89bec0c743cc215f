/*
 * Drives Dm5020Exchange end to end against the gateway simulator through a real link, with
 * in-memory record files and a recording progress bar. Each test lays out pen or sow records,
 * seeds controller registers such as pen types and the request box counters, and runs the
 * exchange. It then checks the writes the gateway logged in order, the change bits left in the
 * files, and the messages shown. Expected offsets are written as slot arithmetic so they can be
 * read against kPenRegisters and SendSow.
 */
#include "handheld/feeding/exchange/dm5020_exchange.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "handheld/feeding/exchange/testing/exchange_test_support.h"
#include "handheld/feeding/pens/dm5020_pen_records.h"
#include "handheld/resources/texts/language.h"
#include "platform/base/byte_order.h"

namespace veltrano::trugo {
namespace {

using ::testing::ElementsAre;
using testing::Dm5020Pen;
using Write = testing::RegisterWrite;

using testing::Be16;
using testing::BeFloat;

// Builds a 24-byte sow record at the offsets the exchange reads: bits 0..1, state 2, group 3,
// piglets 4, number 6, pen 10, day 12, feeds 14 and 18, slot 22, all low byte first. Byte 5 stays
// zero.
struct Sow {
  uint16_t bits = 0;
  int8_t state = 0;
  uint8_t group = 0;
  uint8_t piglets = 0;
  int32_t number = 0;
  int16_t pen = -1;
  int16_t day = 0;
  float feed_a = 0;
  float feed_b = 0;
  int16_t slot = 0;
  std::vector<uint8_t> Bytes() const {
    std::vector<uint8_t> r(24, 0);
    StoreLeU16(r.data(), bits);
    r[2] = static_cast<uint8_t>(state);
    r[3] = group;
    r[4] = piglets;
    StoreLe32(r.data() + 6, number);
    StoreLe16(r.data() + 10, pen);
    StoreLe16(r.data() + 12, day);
    StoreLeU32(r.data() + 14, std::bit_cast<uint32_t>(feed_a));
    StoreLeU32(r.data() + 18, std::bit_cast<uint32_t>(feed_b));
    StoreLe16(r.data() + 22, slot);
    return r;
  }
};

class Dm5020ExchangeTest : public testing::ExchangeTest {
 protected:
  void SetUp() override {
    ExchangeTest::SetUp();
    // Messages are compared as language 0's texts, such as "Ingen forbindelse til:".
    LanguageIndex = 0;
    SetNodeType(5020);
    // Lets the simulator serve the request box, so sow requests get answers.
    gateway_->EmulateSowList(kNode);
  }
  // 56 bytes per record by default, more than the 50 PenPass requires.
  void Pens(const std::vector<Dm5020Pen>& pens, size_t length = 56) {
    std::vector<std::vector<uint8_t>> records;
    for (const Dm5020Pen& p : pens) records.push_back(p.Bytes(length));
    files_.AddFile(DataFileId::kStiData, static_cast<int>(length), records);
  }
  // Puts the type at byte 2 of the pen's 16-byte slot in register 1392, the byte PenPass compares
  // with the record's status. The register grows as needed, and its other bytes keep their values.
  void ControllerPenType(int pen, uint8_t type) {
    std::vector<uint8_t> reg = gateway_->Register(kNode, 1392);
    const size_t at = static_cast<size_t>(pen - 1) * 16 + 2;
    if (reg.size() <= at) reg.resize(at + 1);
    reg[at] = type;
    gateway_->SetRegister(kNode, 1392, reg);
  }
  uint16_t PenBits(int index) {
    return LoadLeU16(files_.Record(DataFileId::kStiData, index).data());
  }
  bool Run(bool with_sows = false, int sows = 0) {
    // A 300 ms answer wait keeps the timeout test short. The pen count is every record in the
    // file.
    Dm5020Exchange exchange(node_, files_, progress_, std::chrono::milliseconds(300));
    return exchange.Run({DataFileId::kStiData, files_.BaseCount(DataFileId::kStiData), with_sows, sows});
  }
};

TEST_F(Dm5020ExchangeTest, AChangedPenSendsItsValuesAndIsCleared) {
  Dm5020Pen pen;
  pen.pen = 3;
  pen.status = 3;
  pen.count_a = 12;
  pen.weight_a = 61.5f;
  // 0x0005 selects rows 0x0001 and 0x0004: the count at 2 × 16 + 4 and the weight at + 6.
  pen.change_bits = 0x0005;
  Pens({pen, Dm5020Pen{.pen = 4}});
  ControllerPenType(3, 3);
  ASSERT_TRUE(Run());
  EXPECT_THAT(Writes(), ElementsAre(Write{1392, 2 * 16 + 4, {12}}, Write{1392, 2 * 16 + 6, BeFloat(61.5f)}));
  EXPECT_EQ(PenBits(0), 0);
  // Range 2 counts both pen records and no sows. shown_ being false means the bar was hidden at
  // the end.
  EXPECT_EQ(progress_.range_, 2);
  EXPECT_FALSE(progress_.shown_);
  EXPECT_TRUE(progress_.messages_.empty());
}

TEST_F(Dm5020ExchangeTest, EveryChangeBitGoesToItsRegisterInTableOrder) {
  Dm5020Pen pen;
  pen.pen = 2;
  pen.status = 1;
  pen.count_a = 9;
  pen.weight_a = 30.5f;
  pen.curve_norm = 4;
  pen.curve_other = 5;
  pen.plan = 6;
  pen.record = 7;
  pen.feed_units = 2.25f;
  pen.deviation = -3;
  pen.sick_percent = 12.0f;
  pen.sick_days = 8;
  pen.sows = 11;
  pen.cycle_day = 300;
  pen.manual_kg = 1.5f;
  // All bits set on a type-1 pen, which is not RSO, so every row is sent. a = 16 and e = 14 are
  // pen 2's slot starts in the two strides.
  pen.change_bits = 0xFFFF;
  PenRecord r = pen.Record();
  // Fields without a named member are set by record offset: 34, 42 and 44 feed rows 0x8000, 0x4000
  // and 0x2000.
  r.SetF32(34, 700.0f);   // "Kg tot"
  r.SetI16(42, 21);       // "Foderdg"
  r.SetF32(44, 900.0f);   // "FE tot"
  files_.AddFile(DataFileId::kStiData, 56, {{r.bytes().begin(), r.bytes().end()}});
  ControllerPenType(2, 1);
  ASSERT_TRUE(Run());
  const uint16_t a = 16, e = 14;
  EXPECT_THAT(Writes(), ElementsAre(Write{1392, a + 4, {9}}, Write{1392, a + 6, BeFloat(30.5f)},
                                    Write{1392, a + 14, {4}}, Write{1392, a + 15, {5}}, Write{1393, a, {6}},
                                    Write{1393, a + 2, {7}}, Write{1393, a + 4, BeFloat(2.25f)},
                                    Write{1393, a + 8, Be16(-3)}, Write{1393, a + 10, BeFloat(12.0f)},
                                    Write{1393, a + 14, {8}}, Write{1394, a + 4, BeFloat(1.5f)},
                                    Write{1394, a + 14, Be16(21)}, Write{1395, e + 8, BeFloat(900.0f)},
                                    Write{1398, e + 4, BeFloat(700.0f)}, Write{1398, e + 10, Be16(300)},
                                    Write{1398, e + 12, {11}}));
  EXPECT_EQ(PenBits(0), 0);
}

TEST_F(Dm5020ExchangeTest, AnRsoPenNeverSendsItsSowFields) {
  Dm5020Pen pen;
  pen.pen = 1;
  // 0x14 % 16 is 4, so rows 0x0001, 0x0010 and 0x0002 are dropped. Only 0x0020 goes out, to 1393
  // at 0 × 16 + 8.
  pen.status = 0x14;
  pen.change_bits = 0x0001 | 0x0010 | 0x0002 | 0x0020;
  Pens({pen});
  ControllerPenType(1, 0x14);
  ASSERT_TRUE(Run());
  EXPECT_THAT(Writes(), ElementsAre(Write{1393, 8, Be16(0)}));
  EXPECT_EQ(PenBits(0), 0);
}

TEST_F(Dm5020ExchangeTest, APenOfAnotherTypeInTheControllerKeepsItsBits) {
  Dm5020Pen pen;
  pen.pen = 5;
  pen.status = 1;
  pen.change_bits = 0x0004;
  Pens({pen});
  ControllerPenType(5, 3);
  // The sow list is switched on with no sows because only then does the second pen pass, which
  // shows the message, run.
  ASSERT_TRUE(Run(true, 0));
  // Pass 0 clears the controller's sow count of a SO pen; pass 1 tells.
  EXPECT_THAT(Writes(), ElementsAre(Write{1398, 4 * 14 + 12, {0}}));
  EXPECT_THAT(progress_.messages_, ElementsAre("Sti    5: fejl StiType"));
  EXPECT_EQ(PenBits(0), 0x0004);
}

TEST_F(Dm5020ExchangeTest, TheSowListSendsRequestsAndClearsTheBits) {
  Pens({});
  const Sow moved{.bits = 0x08, .state = 2, .number = 4711, .pen = 12, .day = 40};
  const Sow all{.bits = 0x70 | 0x700, .state = 2, .group = 3, .piglets = 9, .number = 815, .pen = 2,
                .day = 77, .feed_a = 2.5f, .feed_b = 3.5f, .slot = 6};
  const Sow refused{.bits = 0x40, .state = 1, .number = 99};
  // 0x01 makes SendSow skip this sow, so four requests go out and its bits stay 0x31.
  const Sow created_on_handheld{.bits = 0x31, .number = 5};
  // 0x0A is 0x02 | 0x08: a desktop-created sow, so its number goes second and pen 7 is sent. 0x02
  // stays behind and raises the warning.
  const Sow from_desktop{.bits = 0x0A, .number = 1234, .pen = 7};
  files_.AddFile(DataFileId::kSoData, 24,
                 {moved.Bytes(), all.Bytes(), refused.Bytes(), created_on_handheld.Bytes(), from_desktop.Bytes()});
  // The simulated box answers sow 99 with result 17, which must come back as a message.
  gateway_->SetSowResult(kNode, 99, 17);
  // The box's answers have come round to entry 9.
  gateway_->SetRegister(kNode, 2393, {9});
  // The first request number. The ones after it show the simulator advancing it by one per
  // request.
  gateway_->SetRegister(kNode, 2391, {200});
  ASSERT_TRUE(Run(true, 5));

  const auto requests = gateway_->SowRequests(kNode);
  ASSERT_EQ(requests.size(), 4u);
  auto request = [](uint8_t number, int32_t first, int32_t second, int16_t pen, int16_t day, int16_t piglets,
                    int16_t state) {
    std::vector<uint8_t> r(20, 0);
    r[0] = 0x21;
    r[1] = number;
    StoreBe32(r.data() + 4, first);
    StoreBe32(r.data() + 8, second);
    StoreBe16(r.data() + 12, pen);
    StoreBe16(r.data() + 14, day);
    StoreBe16(r.data() + 16, piglets);
    StoreBe16(r.data() + 18, state);
    return r;
  };
  EXPECT_EQ(requests[0], request(200, 4711, -1, 12, -10001, -1, -1));
  // The second sow lacks 0x08, so its pen goes as -1 although the record holds 2.
  EXPECT_EQ(requests[1], request(201, 815, -1, -1, 77, 9, 2));
  EXPECT_EQ(requests[2], request(202, 99, -1, -1, -10001, -1, 1));
  EXPECT_EQ(requests[3], request(203, 0, 1234, 7, -10001, -1, -1));
  // The answers wrapped from entry 10 to 1.
  EXPECT_EQ(RegisterBytes(2393, 0, 1), std::vector<uint8_t>{3});
  EXPECT_EQ(RegisterBytes(2394, 9 * 4, 1), std::vector<uint8_t>{200});
  // Entry 2, at offset 4, carries request 202 and result 17.
  EXPECT_EQ(RegisterBytes(2394, 1 * 4, 4), (std::vector<uint8_t>{202, 0, 0, 17}));

  // The slot values of the second sow.
  const auto writes = Writes();
  // Slot 6 gives s = 5 in these offsets.
  EXPECT_NE(std::find(writes.begin(), writes.end(), Write{1386, 5 * 12 + 2, BeFloat(2.5f)}), writes.end());
  EXPECT_NE(std::find(writes.begin(), writes.end(), Write{1386, 5 * 12 + 6, BeFloat(3.5f)}), writes.end());
  EXPECT_NE(std::find(writes.begin(), writes.end(), Write{1384, 5 * 10 + 3, {3}}), writes.end());

  auto bits = [&](int index) { return LoadLeU16(files_.Record(DataFileId::kSoData, index).data()); };
  EXPECT_EQ(bits(0), 0);
  EXPECT_EQ(bits(1), 0);
  EXPECT_EQ(bits(2), 0);  // refused, cleared all the same
  EXPECT_EQ(bits(3), 0x31);
  EXPECT_EQ(bits(4), 0x02);
  EXPECT_THAT(progress_.messages_,
              ElementsAre("So     99, Fjl 17", "Der er dyr som ikke er oprettet/slettet, opdatere via Herdwise"));
}

TEST_F(Dm5020ExchangeTest, SlotValuesOfASowWithoutASlotStayMarked) {
  Pens({});
  // 0x100 alone sends no request. With slot 0 the feed has no place, so nothing is written, and
  // the bits and one warning remain.
  const Sow no_slot{.bits = 0x100, .number = 3, .feed_a = 1.0f};
  files_.AddFile(DataFileId::kSoData, 24, {no_slot.Bytes()});
  ASSERT_TRUE(Run(true, 1));
  EXPECT_TRUE(Writes().empty());
  EXPECT_EQ(LoadLeU16(files_.Record(DataFileId::kSoData, 0).data()), 0x100);
  EXPECT_EQ(progress_.messages_.size(), 1u);
}

TEST_F(Dm5020ExchangeTest, AControllerThatNeverAnswersTheBoxEndsTheExchange) {
  // With a box that never answers, AwaitAnswer gives up after the 300 ms wait.
  gateway_->EmulateSowList(kNode, false);
  Dm5020Pen pen;
  pen.change_bits = 0x0004;
  Pens({pen});
  ControllerPenType(1, 1);
  const Sow moved{.bits = 0x08, .number = 1, .pen = 1};
  files_.AddFile(DataFileId::kSoData, 24, {moved.Bytes()});
  EXPECT_FALSE(Run(true, 1));
  EXPECT_THAT(progress_.messages_, ElementsAre("Ingen forbindelse til:"));
  // SendSow returned before storing the kept bits, so 0x08 stays set.
  EXPECT_EQ(LoadLeU16(files_.Record(DataFileId::kSoData, 0).data()), 0x08);
  EXPECT_FALSE(progress_.shown_);
}

TEST_F(Dm5020ExchangeTest, NoAnswerFromTheControllerLeavesEveryBitSet) {
  Dm5020Pen one;
  one.change_bits = 0x0004;
  Dm5020Pen two = one;
  two.pen = 2;
  Pens({one, two});
  // Dropped answers make the first pen-type read fail, so no pen is sent or cleared.
  gateway_->DropAnswers(1000);
  EXPECT_FALSE(Run());
  EXPECT_EQ(PenBits(0), 0x0004);
  EXPECT_EQ(PenBits(1), 0x0004);
  EXPECT_THAT(progress_.messages_, ElementsAre("Ingen forbindelse til:"));
}

}  // namespace
}  // namespace veltrano::trugo
