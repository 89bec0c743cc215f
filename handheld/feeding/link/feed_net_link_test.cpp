// FeedNetLink against a scripted socket: the worker, the hand-over, the tries
// and the answer checks, without a network.
#include "handheld/feeding/link/feed_net_link.h"

#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "platform/base/clock.h"
#include "testing/pnetgateway/gateway_give_up_clock.h"
#include "testing/support/temp_dir.h"

namespace veltrano::trugo::feednet {
namespace {

using namespace std::chrono_literals;

// Builds an IPv4 address with the port in network byte order, as the link and the scripted socket
// compare sender addresses.
sockaddr_in Address(const char* ip, uint16_t port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  inet_pton(AF_INET, ip, &a.sin_addr);
  return a;
}

// One datagram waiting in the scripted socket's queue, with the address it claims to come from;
// the link checks that address against its gateway.
struct Incoming {
  std::vector<uint8_t> bytes;
  sockaddr_in from;
};

// What the scripted gateway does with each telegram sent: the datagrams it
// puts into the socket's queue.
using Responder = std::function<std::vector<Incoming>(const DecodedTelegram&, int index)>;

// State shared by the test and every ScriptedSocket the factory makes: a socket records each
// datagram sent, asks responder for the answers and queues them, waking waiters through cv_. The
// tests set responder, endless_stray and fail_open before Start; responder and fail_open are read
// without the lock.
class ScriptedNetwork {
 public:
  Responder responder;
  // When set, every wait finds one such datagram at once.
  std::optional<Incoming> endless_stray;
  // When true the factory refuses to make a socket, so the link has nothing to send on.
  bool fail_open = false;

  // Returns a copy taken under the lock, so a test can look at what was sent while the worker may
  // still be sending.
  std::vector<std::vector<uint8_t>> Sent() {
    std::lock_guard lock(mutex_);
    return sent_;
  }

  SocketFactory Factory();

 private:
  friend class ScriptedSocket;
  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<Incoming> queue_;
  std::vector<std::vector<uint8_t>> sent_;
};

class ScriptedSocket : public DatagramSocket {
 public:
  explicit ScriptedSocket(ScriptedNetwork& net) : net_(net) {}

  // The index is the datagram's position among all sends on this network, taken before the
  // responder runs, so scripts can tell first, second and later tries apart. A datagram that does
  // not decode, or a send with no responder, gets no answer; that is how tests leave a request
  // unanswered.
  Status SendTo(const sockaddr_in&, std::span<const uint8_t> datagram) override {
    std::vector<uint8_t> bytes(datagram.begin(), datagram.end());
    int index;
    {
      std::lock_guard lock(net_.mutex_);
      index = static_cast<int>(net_.sent_.size());
      net_.sent_.push_back(bytes);
    }
    auto decoded = DecodeTelegram(bytes);
    if (!decoded.ok() || !net_.responder) return Status::Ok();
    // The responder runs outside the lock; its answers are queued before SendTo returns, so they
    // are waiting by the time the link looks.
    std::vector<Incoming> answers = net_.responder(*decoded, index);
    std::lock_guard lock(net_.mutex_);
    for (Incoming& a : answers) net_.queue_.push_back(std::move(a));
    net_.cv_.notify_all();
    return Status::Ok();
  }

  // With endless_stray set this reports a datagram at once; otherwise it blocks for up to timeout
  // and returns false if the queue stays empty.
  Result<bool> WaitReadable(std::chrono::milliseconds timeout) override {
    std::unique_lock lock(net_.mutex_);
    if (net_.endless_stray) return true;
    return net_.cv_.wait_for(lock, timeout, [&] { return !net_.queue_.empty(); });
  }

  // A stray is handed out again on every call and never used up, with a 1 ms pause so the endless
  // case takes real time; a queued datagram is removed. A datagram longer than buffer is cut to
  // fit and flagged as truncated.
  Result<ReceivedDatagram> Receive(std::span<uint8_t> buffer) override {
    std::lock_guard lock(net_.mutex_);
    Incoming in;
    if (net_.endless_stray) {
      in = *net_.endless_stray;
      std::this_thread::sleep_for(1ms);
    } else {
      if (net_.queue_.empty()) return Status::IoError("nothing to read");
      in = std::move(net_.queue_.front());
      net_.queue_.pop_front();
    }
    ReceivedDatagram d;
    d.truncated = in.bytes.size() > buffer.size();
    d.size = std::min(in.bytes.size(), buffer.size());
    std::copy_n(in.bytes.begin(), d.size, buffer.begin());
    d.from = in.from;
    return d;
  }

 private:
  ScriptedNetwork& net_;
};

// Each call makes a fresh socket over the same queue and record, so a restarted worker shares both
// with the one before it.
SocketFactory ScriptedNetwork::Factory() {
  return [this]() -> Result<std::unique_ptr<DatagramSocket>> {
    if (fail_open) return Status::IoError("no sockets today");
    return std::unique_ptr<DatagramSocket>(std::make_unique<ScriptedSocket>(*this));
  };
}

// The address every answer claims by default; its last octet, 99, is the node number the link
// sends in the gateway's own form.
const sockaddr_in kGateway = Address("192.168.1.99", kGatewayPort);

// An answer in the layout the handheld reads: byte 7 = sequence - 0x80, the
// count two bytes after the control position, the data at the end.
Incoming Answer(const DecodedTelegram& t, uint8_t sequence, std::vector<uint8_t> data = {},
                std::optional<uint8_t> count = std::nullopt) {
  // Everything before the control position stays zero except byte 7. With a five-byte node address
  // the control position is 12: a read answer for sequence 0x81 with data {0x11, 0x22} has byte 7
  // = 0x01, byte 12 = 0x22, byte 13 = 3, byte 14 = 2, then the data.
  std::vector<uint8_t> bytes(static_cast<size_t>(t.control_position), 0);
  bytes[7] = static_cast<uint8_t>(sequence - 0x80);
  bytes.push_back(static_cast<uint8_t>(t.control | 0x20));
  // The length covers the count byte and the data; count defaults to the number of data bytes and
  // can be set to disagree with them. Other answers end with a single zero byte.
  if (t.control == kControlRead) {
    bytes.push_back(static_cast<uint8_t>(1 + data.size()));
    bytes.push_back(count.value_or(static_cast<uint8_t>(data.size())));
    bytes.insert(bytes.end(), data.begin(), data.end());
  } else {
    bytes.push_back(0);
  }
  return {bytes, kGateway};
}

// Keeps each alert as "caption: text" under a lock, so shown() can be read while the link is still
// running.
class RecordingAlerts : public FeedNetAlerts {
 public:
  void ShowAlert(std::string_view text, std::string_view caption) override {
    std::lock_guard lock(mutex_);
    shown_.push_back(std::string(caption) + ": " + std::string(text));
  }
  std::vector<std::string> shown() {
    std::lock_guard lock(mutex_);
    return shown_;
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> shown_;
};

// The link's tick clock for the scripted network: every look at it moves
// time on by one answer wait. The link then gives up a request after the
// same number of passes without its answer however slow the machine is, and
// an answer already queued is always taken first.
class SteppingClock : public Clock {
 public:
  // Dates come from the clock in place when this one was built; only ticks are stepped.
  LocalTime Now() const override { return date_.Now(); }
  uint64_t TickMs() const override {
    // fetch_add returns the value before the step, so the first look sees the starting tick and
    // each later look is one default select_wait further on.
    return tick_ms_.fetch_add(static_cast<uint64_t>(FeedNetTiming{}.select_wait.count()), std::memory_order_acq_rel);
  }

 private:
  // date_ and tick_ms_ are declared before installed_, so both are taken from the clock in place
  // before this one is installed.
  const Clock& date_ = CurrentClock();
  mutable std::atomic<uint64_t> tick_ms_{date_.TickMs()};
  ScopedClockOverride installed_{this};
};

class FeedNetLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    link_.set_port(kGatewayPort);
    link_.UseNode(kGateway, 12);
  }
  // Tests that check behaviour without a worker simply leave Start out.
  void Start() { ASSERT_TRUE(link_.StartFeedNetWorker()); }

  // clock_ comes first so the stepping clock is in place before link_ is built and until after it
  // is destroyed; net_ and alerts_ also precede link_, which holds on to both.
  SteppingClock clock_;
  ScriptedNetwork net_;
  RecordingAlerts alerts_;
  FeedNetLink link_{net_.Factory(), &alerts_, veltrano::testing::TestLinkTiming()};
};

TEST_F(FeedNetLinkTest, ReadCopiesTheAnswerData) {
  net_.responder = [](const DecodedTelegram& t, int) {
    return std::vector<Incoming>{Answer(t, t.sequence, {0x11, 0x22, 0x33})};
  };
  Start();
  std::array<uint8_t, 3> data{};
  ASSERT_TRUE(link_.ReadNodeRegister(12, 40, 2, 3, data).ok());
  EXPECT_THAT(data, ::testing::ElementsAre(0x11, 0x22, 0x33));
  EXPECT_EQ(link_.sequence_number(), 0x82);
  const auto sent = net_.Sent();
  ASSERT_EQ(sent.size(), 1u);
  // Node 12 gets the five-byte address ending in sequence 0x81 at byte 11, control 0x02 at byte 12
  // and info 0x45: the offset flag with five information bytes, namely register 40, offset 2 and
  // the count 3 as the only data byte.
  EXPECT_THAT(sent[0], ::testing::ElementsAreArray({0x02, 0x00, 0x00, 0x00, 0x01, 99, 0x05, 0x02, 12, 0x81, 0x80, 0x81,
                                                    0x02, 0x45, 0x00, 40, 0x00, 0x02, 0x03}));
}

TEST_F(FeedNetLinkTest, NodeOfTheGatewaysOwnOctetUsesTheGatewayFormForReadsAndWritesOnly) {
  net_.responder = [](const DecodedTelegram& t, int) { return std::vector<Incoming>{Answer(t, t.sequence, {7})}; };
  Start();
  std::array<uint8_t, 1> data{};
  const uint8_t one[] = {1};
  ASSERT_TRUE(link_.ReadNodeRegister(99, 1, 0, 1, data).ok());
  ASSERT_TRUE(link_.WriteNodeRegister(99, 1, 0, one).ok());
  ASSERT_TRUE(link_.SetNodeRegisterBits(99, 1, 0, one).ok());
  ASSERT_TRUE(link_.ClearNodeRegisterBits(99, 1, 0, one).ok());
  ASSERT_TRUE(link_.WriteNodeRegisterBlock(99, 1, 0, one).ok());
  const auto sent = net_.Sent();
  ASSERT_EQ(sent.size(), 5u);
  // Node 99 matches the gateway's last octet: reads and writes go out with the four-byte gateway
  // address (0x70 at byte 7), bit and block requests with the five-byte node form (0x02 at byte
  // 7); the control byte follows the address either way.
  const std::vector<std::pair<uint8_t, uint8_t>> forms = {{4, 0x70}, {4, 0x70}, {5, 0x02}, {5, 0x02}, {5, 0x02}};
  const uint8_t controls[] = {kControlRead, kControlWrite, kControlOr, kControlAnd, kControlBlockWrite};
  for (size_t k = 0; k < sent.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(sent[k][6], forms[k].first);
    EXPECT_EQ(sent[k][7], forms[k].second);
    EXPECT_EQ(sent[k][7 + forms[k].first], controls[k]);
  }
}

TEST_F(FeedNetLinkTest, BlockWritesSplitInto54BYteParts) {
  net_.responder = [](const DecodedTelegram& t, int) { return std::vector<Incoming>{Answer(t, t.sequence)}; };
  Start();
  struct Case {
    size_t total;
    std::vector<std::tuple<uint16_t, size_t, uint8_t>> parts;  // offset, size, marker
  };
  // Parts are at most 54 bytes, starting at offset 10 and moving on by each part's size: 120 bytes
  // go as 54 at 10, 54 at 64 and 12 at 118. The marker is 0 on a first part that is not the last,
  // 1 on a middle part and 2 on the last, a lone part included.
  const std::vector<Case> cases = {
      {54, {{10, 54, 2}}},
      {55, {{10, 54, 0}, {64, 1, 2}}},
      {120, {{10, 54, 0}, {64, 54, 1}, {118, 12, 2}}},
      {5, {{10, 5, 2}}},
  };
  size_t seen = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.total);
    std::vector<uint8_t> block(c.total);
    for (size_t k = 0; k < block.size(); ++k) block[k] = static_cast<uint8_t>(k);
    ASSERT_TRUE(link_.WriteNodeRegisterBlock(20, 300, 10, block).ok());
    const auto sent = net_.Sent();
    ASSERT_EQ(sent.size(), seen + c.parts.size());
    size_t position = 0;
    for (size_t k = 0; k < c.parts.size(); ++k) {
      auto t = DecodeTelegram(sent[seen + k]);
      ASSERT_TRUE(t.ok());
      EXPECT_EQ(t->control, kControlBlockWrite);
      EXPECT_EQ(t->reg, 300);
      EXPECT_EQ(t->offset, std::get<0>(c.parts[k]));
      EXPECT_EQ(t->data,
                std::vector<uint8_t>(block.begin() + static_cast<std::ptrdiff_t>(position),
                                     block.begin() + static_cast<std::ptrdiff_t>(position + std::get<1>(c.parts[k]))));
      EXPECT_EQ(t->part_marker, std::get<2>(c.parts[k]));
      // The offset flag 0x40, plus 4 for register and offset, the data and the marker byte: a
      // 54-byte part gives 0x44 + 55.
      EXPECT_EQ(t->info, 0x44 + std::get<1>(c.parts[k]) + 1);
      position += std::get<1>(c.parts[k]);
    }
    seen = sent.size();
  }
}

TEST_F(FeedNetLinkTest, AFailedBlockPartEndsTheBlockWithItsOffsetAndBytesLeft) {
  // The second part gets no answer.
  net_.responder = [](const DecodedTelegram& t, int index) {
    return index == 1 ? std::vector<Incoming>{} : std::vector<Incoming>{Answer(t, t.sequence)};
  };
  Start();
  std::vector<uint8_t> block(150, 1);
  EXPECT_FALSE(link_.WriteNodeRegisterBlock(20, 300, 0, block).ok());
  EXPECT_EQ(net_.Sent().size(), 2u);
  // Writes are tried once, so the block stops at its second part: two telegrams are sent, and the
  // alert names 54, where that part began, and 96 = 150 - 54 bytes not written.
  EXPECT_THAT(alerts_.shown(), ::testing::ElementsAre("Fejl: 54, 96"));
}

TEST_F(FeedNetLinkTest, SequenceNumberIsBackAtItsStartAfter126Requests) {
  net_.responder = [](const DecodedTelegram& t, int) { return std::vector<Incoming>{Answer(t, t.sequence)}; };
  Start();
  const uint8_t value[] = {1};
  // The 126 requests use sequences 0x81 through 0xFE; the number after 0xFE is 0x81 again.
  for (int k = 0; k < 126; ++k) ASSERT_TRUE(link_.WriteNodeRegister(20, 1, 0, value).ok()) << k;
  EXPECT_EQ(link_.sequence_number(), 0x81);
  const auto sent = net_.Sent();
  for (size_t k = 0; k < sent.size(); ++k) EXPECT_EQ(sent[k][11], 0x81 + k);  // S ends the 5-byte address
  ASSERT_TRUE(link_.WriteNodeRegister(20, 1, 0, value).ok());
  EXPECT_EQ(net_.Sent().back()[11], 0x81);
}

TEST_F(FeedNetLinkTest, UnansweredReadIsTriedFiveTimesAndAWriteOnce) {
  // No responder is set, so nothing is ever answered.
  Start();
  std::array<uint8_t, 2> data{};
  const auto start = std::chrono::steady_clock::now();
  const Status read = link_.ReadNodeRegister(20, 1, 0, 2, data);
  const auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(read.kind(), StatusKind::kTimedOut);
  EXPECT_EQ(net_.Sent().size(), 5u);
  // Each try waits out the answer waits of its 250 ms give-up time.
  EXPECT_GE(elapsed, 1250ms);
  EXPECT_EQ(link_.sequence_number(), 0x86);  // every try given up moves it on

  const uint8_t value[] = {1};
  EXPECT_FALSE(link_.WriteNodeRegister(20, 1, 0, value).ok());
  EXPECT_EQ(net_.Sent().size(), 6u);
}

TEST_F(FeedNetLinkTest, StrayDatagramsFromAnotherAddressAreIgnored) {
  net_.responder = [](const DecodedTelegram& t, int) {
    Incoming stray = Answer(t, t.sequence, {0xEE, 0xEE});
    stray.from = Address("192.168.1.98", kGatewayPort);
    // The stray copy has the right sequence number but other data and is queued first; taking it
    // would give 0xEE 0xEE.
    return std::vector<Incoming>{stray, Answer(t, t.sequence, {0x01, 0x02})};
  };
  Start();
  std::array<uint8_t, 2> data{};
  ASSERT_TRUE(link_.ReadNodeRegister(20, 1, 0, 2, data).ok());
  EXPECT_THAT(data, ::testing::ElementsAre(0x01, 0x02));
  EXPECT_EQ(net_.Sent().size(), 1u);
}

TEST_F(FeedNetLinkTest, AnEndlessTrickleOfStrayDatagramsCannotHoldARequest) {
  // Every wait then reports a datagram, and the stepping clock moves on with each look, so the
  // worker reaches its give-up point after a fixed number of passes though the socket never goes
  // quiet.
  net_.endless_stray = Incoming{std::vector<uint8_t>(20, 0), Address("10.0.0.1", 1)};
  Start();
  const uint8_t value[] = {1};
  const Status write = link_.WriteNodeRegister(20, 1, 0, value);
  EXPECT_EQ(write.kind(), StatusKind::kTimedOut);
  // Ended by the worker, not by the requester's own bound.
  EXPECT_EQ(write.message(), "no usable answer from the feeding computer");
}

TEST_F(FeedNetLinkTest, ALateAnswerIsNotTakenForTheCurrentRequest) {
  // Telegram 0 gets no answer; telegram 1 first meets the late answer to 0,
  // then its own; telegram 2 meets only a repeat of the answer to 1.
  net_.responder = [](const DecodedTelegram& t, int index) {
    // The sequence number before this one, wrapping from kFirstSequence back to kLastSequence.
    const uint8_t before = static_cast<uint8_t>(t.sequence == kFirstSequence ? kLastSequence : t.sequence - 1);
    switch (index) {
      case 0:
        return std::vector<Incoming>{};
      case 1:
        return std::vector<Incoming>{Answer(t, before, {0xBA, 0xD0}), Answer(t, t.sequence, {0x60, 0x0D})};
      default:
        return std::vector<Incoming>{Answer(t, before)};
    }
  };
  Start();
  const uint8_t value[] = {1};
  EXPECT_FALSE(link_.WriteNodeRegister(20, 1, 0, value).ok());
  std::array<uint8_t, 2> data{};
  // The read's queue holds the late answer to the given-up write (0xBA 0xD0) first, then its own.
  ASSERT_TRUE(link_.ReadNodeRegister(20, 1, 0, 2, data).ok());
  EXPECT_THAT(data, ::testing::ElementsAre(0x60, 0x0D));
  // This write meets only an answer with the previous sequence number and fails.
  EXPECT_FALSE(link_.WriteNodeRegister(20, 1, 0, value).ok());
}

TEST_F(FeedNetLinkTest, WrongCountOrTruncatedAnswersAreFailedTries) {
  net_.responder = [](const DecodedTelegram& t, int index) {
    Incoming a = Answer(t, t.sequence, {0x01, 0x02});
    if (index == 0) a = Answer(t, t.sequence, {0x01, 0x02, 0x03});  // three bytes where two were asked for
    if (index == 1) a.bytes.pop_back();                             // the data cut short
    if (index == 2) a.bytes.resize(14);                             // cut before the count byte
    if (index == 3) a.bytes.resize(120, 0x55);                      // longer than the answer buffer
    return std::vector<Incoming>{a};
  };
  Start();
  std::array<uint8_t, 2> data{0xFF, 0xFF};
  // Tries 0 to 3 are each refused and retried, and the fifth, unchanged answer is accepted, so all
  // five tries are used. With a five-byte address the count sits at byte 14, so the 14-byte answer
  // of try 2 ends before it.
  ASSERT_TRUE(link_.ReadNodeRegister(20, 1, 0, 2, data).ok());
  EXPECT_THAT(data, ::testing::ElementsAre(0x01, 0x02));
  EXPECT_EQ(net_.Sent().size(), 5u);
}

TEST_F(FeedNetLinkTest, AWriteSucceedsOnAnyAnswerWithItsSequenceNumber) {
  net_.responder = [](const DecodedTelegram& t, int) {
    // Eight bytes with only the sequence at byte 7: no control, length or count, yet writes and
    // bit sets accept it.
    std::vector<uint8_t> bare(8, 0);
    bare[7] = static_cast<uint8_t>(t.sequence - 0x80);
    return std::vector<Incoming>{{bare, kGateway}};
  };
  Start();
  const uint8_t value[] = {1};
  EXPECT_TRUE(link_.WriteNodeRegister(20, 1, 0, value).ok());
  EXPECT_TRUE(link_.SetNodeRegisterBits(20, 1, 0, value).ok());
}

TEST_F(FeedNetLinkTest, RequestsFailAtOnceWithoutAWorker) {
  std::array<uint8_t, 2> data{};
  // Unavailable, not timed out: nothing was waited for.
  EXPECT_EQ(link_.ReadNodeRegister(20, 1, 0, 2, data).kind(), StatusKind::kUnavailable);
  EXPECT_TRUE(net_.Sent().empty());
}

TEST_F(FeedNetLinkTest, AStoppedWorkerFailsRequestsAndCanBeStartedAgain) {
  net_.responder = [](const DecodedTelegram& t, int) { return std::vector<Incoming>{Answer(t, t.sequence, {5})}; };
  Start();
  link_.StopFeedNetWorker();
  EXPECT_FALSE(link_.worker_running());
  std::array<uint8_t, 1> data{};
  EXPECT_EQ(link_.ReadNodeRegister(12, 1, 0, 1, data).kind(), StatusKind::kUnavailable);
  Start();
  ASSERT_TRUE(link_.ReadNodeRegister(12, 1, 0, 1, data).ok());
  EXPECT_EQ(data[0], 5);
}

TEST_F(FeedNetLinkTest, BadArgumentsAreRefusedBeforeAnythingIsSent) {
  Start();
  std::array<uint8_t, 2> data{};
  // A count of 0, a count larger than the buffer, and a count of 86 even with room for it are all
  // refused.
  EXPECT_EQ(link_.ReadNodeRegister(20, 1, 0, 0, data).kind(), StatusKind::kInvalidArgument);
  EXPECT_EQ(link_.ReadNodeRegister(20, 1, 0, 3, data).kind(), StatusKind::kInvalidArgument);
  std::vector<uint8_t> large(100);
  EXPECT_EQ(link_.ReadNodeRegister(20, 1, 0, 86, large).kind(), StatusKind::kInvalidArgument);
  const std::vector<uint8_t> too_long(62, 0);
  // 62 data bytes are too many for one write telegram.
  EXPECT_EQ(link_.WriteNodeRegister(20, 1, 0, too_long).kind(), StatusKind::kInvalidArgument);
  // 0xFFF0 + 20 = 65540 runs past the 16-bit offset.
  EXPECT_EQ(link_.WriteNodeRegisterBlock(20, 1, 0xFFF0, std::vector<uint8_t>(20)).kind(), StatusKind::kInvalidArgument);
  EXPECT_TRUE(net_.Sent().empty());
}

TEST_F(FeedNetLinkTest, WithoutASocketRequestsFailAfterTheirTimeOut) {
  net_.fail_open = true;
  Start();
  const uint8_t value[] = {1};
  // The socket cannot be made, so the request cannot be sent: two alerts follow and it ends as
  // timed out, not unavailable.
  EXPECT_EQ(link_.WriteNodeRegister(20, 1, 0, value).kind(), StatusKind::kTimedOut);
  EXPECT_THAT(alerts_.shown(), ::testing::ElementsAre("Error: Unable to create IP!", "Error: Unable to sendto!"));
}

TEST(FeedNetLinkSettings, NodeSettingsComeFromTheRegistryAndThePortFromTheLink) {
  testsupport::TempDir dir;
  registry::Registry reg(dir / "registry.reg");
  // The name passed to LoadNodeSettings picks the key; Ip gives the gateway address and its last
  // octet, Node the node number, and the port is the one set on the link.
  const std::string key = "HKEY_LOCAL_MACHINE\\Software\\Veltrano\\Trugo\\DM5020";
  ASSERT_TRUE(reg.SetValue(key, "Ip", registry::RegistryValue::String("10.1.2.3")).ok());
  ASSERT_TRUE(reg.SetValue(key, "Node", registry::RegistryValue::Dword(17)).ok());
  FeedNetLink link;
  link.set_port(40000);
  EXPECT_TRUE(link.LoadNodeSettings(reg, "DM5020"));
  EXPECT_EQ(link.node(), 17);
  EXPECT_EQ(link.gateway_octet(), 3);
  EXPECT_EQ(ntohs(link.gateway().sin_port), 40000);
  // A name with no key makes the load fail and leaves the gateway address zero.
  EXPECT_FALSE(link.LoadNodeSettings(reg, "Trans"));
  EXPECT_EQ(link.gateway().sin_addr.s_addr, 0u);
}

}  // namespace
}  // namespace veltrano::trugo::feednet
