// The I/O links over pseudo-terminals: a scripted device on the master side,
// the link's thread on the slave as its serial port. The links' waits (the
// banner, the answer, the rest before a retry) run on a clock that stands
// still unless a test or its device moves it, so no wait runs out because
// the machine was slow.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "handheld/devices/iso_reader_test_rig.h"
#include "handheld/devices/serial_port_termios.h"
#include "handheld/devices/tarq7_io.h"
#include "handheld/devices/tarq7_pnet.h"
#include "testing/support/temp_dir.h"
#include "testing/tagreader/pty_reader_peer.h"

namespace veltrano::trugo {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;
using testing::kOwner;

std::string AsText(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Only a guard against a hang: every wait below ends on an event.
constexpr std::chrono::milliseconds kPatience = 60s;

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = kPatience) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

class IoLinkPtyTest : public ::testing::Test {
 protected:
  IoLinkPtyTest() {
    EXPECT_TRUE(pty_.ok());
    EXPECT_TRUE(registry_.SetValue(kSerialPortMapKey, "BTC1:", registry::RegistryValue::String(pty_.slave_path())).ok());
    services_.ports = &ports_;
    services_.messenger = &messenger_;
    services_.clock = &clock_;
    services_.pause = [this](uint32_t ms) {
      rested_ms_ += ms;
      clock_.Advance(ms);
    };
    services_.io_request_wait_bound_ms = static_cast<uint32_t>(kPatience.count());
    services_.trace = [this](const std::string& change) {
      std::lock_guard lock(trace_mutex_);
      trace_.push_back(change);
    };
  }

  size_t StatePosts() {
    for (std::uint32_t m : messenger_.Take()) posts_.push_back(m);
    return static_cast<size_t>(std::count(posts_.begin(), posts_.end(), ui::WM_READER_STATE));
  }
  size_t LinePosts() {
    StatePosts();
    return static_cast<size_t>(std::count(posts_.begin(), posts_.end(), ui::WM_IO_LINE));
  }
  // The state changes traced from the `from`th on.
  std::vector<std::string> StateChangesFrom(size_t from) {
    std::lock_guard lock(trace_mutex_);
    return std::vector<std::string>(trace_.begin() + static_cast<std::ptrdiff_t>(std::min(from, trace_.size())),
                                    trace_.end());
  }

  testsupport::TempDir dir_;
  registry::Registry registry_{dir_ / "registry.reg"};
  TermiosPortOpener ports_{registry_};
  testing::RecordingMessenger messenger_;
  ReaderServices services_;
  tagreader::PtyPair pty_;
  std::vector<std::uint32_t> posts_;
  ManualTickClock clock_;
  std::atomic<uint32_t> rested_ms_{0};
  std::mutex trace_mutex_;
  std::vector<std::string> trace_;
};

// --- Tarq7IO ---

TEST_F(IoLinkPtyTest, Tarq7IOBannerLinesHeartbeatsAndCommands) {
  tagreader::ScriptedReaderPeer device(pty_, nullptr);
  Tarq7IO link(services_);
  EXPECT_EQ(link.GetStatusText(), "Tarq7IO   Error");
  link.StartThread();
  link.Start(kOwner);
  EXPECT_EQ(link.GetStatusText(), "Tarq7IO   Start");
  ASSERT_TRUE(WaitUntil([&] { return link.state() == kIoLinkAwaitingBanner; }));
  device.Send("BTarq7IO v2.31");
  ASSERT_TRUE(WaitUntil([&] { return link.state() == kIoLinkReady; }));
  EXPECT_EQ(link.GetStatusText(), "BTarq7IO v2.31");
  EXPECT_EQ(link.GetStatusText().substr(10), "2.31");
  EXPECT_GE(StatePosts(), 2u);

  // A TAB is dropped; '@' counts and is not stored.
  device.Send("12.5\t k@g\r");
  ASSERT_TRUE(WaitUntil([&] { return LinePosts() == 1; }));
  EXPECT_EQ(link.line(), "12.5 kg");
  EXPECT_EQ(link.heartbeat_count(), 1);

  // 40 characters are a line; 41 are dropped with the byte after them, and
  // what follows starts a new line.
  const std::string forty(40, 'x');
  device.Send(forty + "\r" + std::string(41, 'y') + "\r" + "next\r@@");
  ASSERT_TRUE(WaitUntil([&] { return LinePosts() == 3 && link.heartbeat_count() == 3; }));
  EXPECT_EQ(link.line(), "next");

  EXPECT_TRUE(link.SendByte('Y'));
  EXPECT_TRUE(link.SendByte('1'));
  EXPECT_TRUE(link.SendCode(0x70));
  EXPECT_TRUE(device.WaitFor([](const std::string& got) { return got == "Y1\xF0"; }, kPatience));

  link.Stop();
  EXPECT_EQ(link.GetStatusText(), "Tarq7IO   Stop");
  ASSERT_TRUE(WaitUntil([&] { return link.state() == kIoLinkClosed; }));
  EXPECT_FALSE(link.SendByte('Y'));
}

TEST_F(IoLinkPtyTest, Tarq7IOSilentDeviceIsRetried) {
  tagreader::ScriptedReaderPeer device(pty_, nullptr);
  Tarq7IO link(services_);
  link.StartThread();
  link.Start(kOwner);
  ASSERT_TRUE(WaitUntil([&] { return link.state() == kIoLinkAwaitingBanner; }));
  EXPECT_EQ(StatePosts(), 1u);
  // The device stays silent past the banner wait.
  clock_.Advance(IoLink::kBannerWaitMs + 1);
  // connecting, closed after the silence, connecting again
  ASSERT_TRUE(WaitUntil([&] { return StatePosts() >= 3; }));
  EXPECT_EQ(rested_ms_.load(), IoLink::kRetryPauseMs);
  EXPECT_EQ(std::count(posts_.begin(), posts_.end(), ui::WM_IO_LINE), 0);
  ASSERT_TRUE(WaitUntil([&] { return link.state() == kIoLinkAwaitingBanner; }));
  device.Send("BTarq7IO v2.31");
  ASSERT_TRUE(WaitUntil([&] { return link.state() == kIoLinkReady; }));
}

TEST_F(IoLinkPtyTest, Tarq7IOWrongBannerClosesForGood) {
  for (const char* banner : {"XTarq7IO v2.31", "BTarq7PNet 1.0"}) {
    tagreader::PtyPair pty;  // a fresh line: nothing left over from the case before
    ASSERT_TRUE(registry_.SetValue(kSerialPortMapKey, "BTC1:", registry::RegistryValue::String(pty.slave_path())).ok());
    tagreader::ScriptedReaderPeer device(pty, nullptr);
    Tarq7IO link(services_);
    link.StartThread();
    link.Start(kOwner);
    ASSERT_TRUE(WaitUntil([&] { return link.state() == kIoLinkAwaitingBanner; })) << banner;
    device.Send(banner);
    ASSERT_TRUE(WaitUntil([&] { return link.state() == kIoLinkClosed; })) << banner;
    // A retry would be queued as the link closes (its rest takes no time on
    // this clock), so the thread opens the port again before it takes the
    // stop queued after it.
    const size_t posts = StatePosts();
    const size_t changes = StateChangesFrom(0).size();
    link.Stop();
    ASSERT_TRUE(WaitUntil([&] { return StatePosts() > posts; })) << banner;
    EXPECT_EQ(link.state(), kIoLinkClosed) << banner;
    EXPECT_EQ(StateChangesFrom(changes), std::vector<std::string>{}) << banner << ": not retried";
    EXPECT_EQ(rested_ms_.load(), 0u) << banner;
    posts_.clear();
  }
}

// --- Tarq7PNet ---

// Undoes the stuffing of one frame (start byte to check byte).
Bytes Unstuff(const Bytes& frame) {
  Bytes out;
  for (size_t i = 1; i < frame.size(); ++i) {
    if (frame[i] == pnet::kEscape && i + 1 < frame.size()) {
      out.push_back(frame[++i] == pnet::kEscapedStart ? pnet::kStart : pnet::kEscape);
    } else {
      out.push_back(frame[i]);
    }
  }
  return out;  // payload and check byte
}

// A device that answers each request frame (ended by CR LF) through `answer`,
// which gets the unstuffed payload and returns the answer payload (empty:
// silence).
class PNetDevice {
 public:
  using Answer = std::function<Bytes(const Bytes& payload)>;
  PNetDevice(tagreader::PtyPair& pty, Answer answer)
      : answer_(std::move(answer)), peer_(pty, [this](unsigned char b) { return OnByte(b); }) {}

  void Send(const Bytes& payload) {
    Bytes frame = EncodePNetFrame(payload);
    frame.insert(frame.end(), std::begin(kPNetFrameEnd), std::end(kPNetFrameEnd));
    peer_.Send(AsText(frame));
  }
  std::string Received() const { return peer_.Received(); }
  tagreader::ScriptedReaderPeer& peer() { return peer_; }
  // The next answer goes out with a wrong check byte.
  std::atomic<bool> corrupt_next{false};

 private:
  std::string OnByte(unsigned char b) {
    frame_.push_back(b);
    if (frame_.size() < 2 || frame_[frame_.size() - 2] != 0x0D || b != 0x0A) return {};
    Bytes raw(frame_.begin(), frame_.end() - 2);
    frame_.clear();
    Bytes payload = Unstuff(raw);
    payload.pop_back();  // the check byte
    const Bytes answer = answer_(payload);
    if (answer.empty()) return {};
    Bytes out = EncodePNetFrame(answer);
    if (corrupt_next.exchange(false)) out.back() ^= 0x01;
    out.insert(out.end(), std::begin(kPNetFrameEnd), std::end(kPNetFrameEnd));
    return AsText(out);
  }

  Answer answer_;
  Bytes frame_;
  tagreader::ScriptedReaderPeer peer_;
};

Bytes AnswerFromNode30(uint8_t control, const Bytes& data) {
  Bytes payload = {0x01, pnet::kAnswerMark, 0x03, 0x1E, 0x81, 0xA1, control, static_cast<uint8_t>(data.size())};
  for (uint8_t b : data) payload.push_back(b);
  return payload;
}

class Tarq7PNetPtyTest : public IoLinkPtyTest {
 protected:
  void Connect(PNetDevice& device) {
    link_.StartThread();
    link_.Start(kOwner);
    ASSERT_TRUE(WaitUntil([&] { return link_.state() == kIoLinkAwaitingBanner; }));
    // Before the banner no request goes out.
    uint8_t byte = 0;
    EXPECT_EQ(link_.ReadRegister(30, 16, 0, std::span<uint8_t>(&byte, 1)), 0);
    device.peer().Send("BTarq7Pnet 1.0");
    ASSERT_TRUE(WaitUntil([&] { return link_.state() == kIoLinkReady; }));
    EXPECT_EQ(link_.GetStatusText().substr(10), " 1.0");
  }
  Tarq7PNet link_{services_};
};

TEST_F(Tarq7PNetPtyTest, ReadsAndWritesRegistersOfNode30) {
  Bytes last_request;
  PNetDevice device(pty_, [&](const Bytes& payload) {
    last_request = payload;
    if (payload[6] == pnet::kControlWrite) return AnswerFromNode30(0x81, {});
    if (payload[9] == 0x10) return AnswerFromNode30(0x82, {0x80});
    return AnswerFromNode30(0x82, {0x00, 0x00, 0x01, 0x2C});
  });
  Connect(device);

  uint8_t light = 0;
  EXPECT_EQ(link_.ReadRegister(30, 16, 0, std::span<uint8_t>(&light, 1)), 1);
  EXPECT_EQ(light, 0x80);
  const std::string first = device.Received();
  EXPECT_EQ(first, AsText({0xD7, 0x02, 0x02, 0x03, 0x1E, 0x81, 0xA1, 0x02, 0x03, 0x00, 0x10, 0x01, 0xA3, 0x0D, 0x0A}));

  int32_t counter = 0;
  uint8_t bytes[4] = {};
  EXPECT_EQ(link_.ReadRegister(30, 66, 0, bytes), 1);
  std::memcpy(&counter, bytes, 4);
  EXPECT_EQ(counter, 300);
  EXPECT_EQ(bytes[0], 0x2C);

  const uint8_t value[2] = {0xD9, 0xD7};
  EXPECT_EQ(link_.WriteRegister(30, 66, 0, value), 1);
  EXPECT_EQ(last_request, (Bytes{0x02, 0x02, 0x03, 0x1E, 0x81, 0xA1, 0x01, 0x04, 0x00, 0x42, 0xD7, 0xD9}));
  EXPECT_NE(device.Received().find(AsText({0x42, 0xD9, 0x00, 0xD9, 0x01})), std::string::npos);

  // Too long for the info field: refused, nothing sent.
  const size_t sent = device.Received().size();
  const Bytes too_long(62, 0x01);
  EXPECT_EQ(link_.WriteRegister(30, 66, 0, too_long), 0);
  EXPECT_EQ(device.Received().size(), sent);
}

TEST_F(Tarq7PNetPtyTest, AnswerLongerThanAskedStoresOnlyTheAskedBytes) {
  PNetDevice device(pty_, [&](const Bytes&) { return AnswerFromNode30(0x82, {0x11, 0x22, 0x33, 0x44}); });
  Connect(device);
  uint8_t guarded[3] = {0xEE, 0xEE, 0xEE};
  EXPECT_EQ(link_.ReadRegister(30, 16, 0, std::span<uint8_t>(guarded, 1)), 1);
  EXPECT_EQ(guarded[0], 0x44);  // the last data byte first
  EXPECT_EQ(guarded[1], 0xEE);
  EXPECT_EQ(guarded[2], 0xEE);
}

TEST_F(Tarq7PNetPtyTest, TimeOutBadCheckAndLateAnswer) {
  std::atomic<bool> silent{true};
  PNetDevice device(pty_, [&](const Bytes&) -> Bytes {
    if (silent) {
      // No answer, and the link's answer wait runs out meanwhile.
      clock_.Advance(Tarq7PNet::kAnswerWaitMs + 1);
      return {};
    }
    return AnswerFromNode30(0x82, {0x34});
  });
  Connect(device);

  // Ended by the link's own wait: the caller's bound is far out and the
  // clock moved only past the answer wait.
  uint8_t byte = 0;
  EXPECT_EQ(link_.ReadRegister(30, 16, 0, std::span<uint8_t>(&byte, 1)), 0);
  EXPECT_EQ(link_.state(), kIoLinkReady);

  // The answer comes too late: whether the thread reads it while no
  // request is out or drops it as the next request goes out, the next
  // request gets its own answer.
  device.Send(AnswerFromNode30(0x82, {0x12}));
  silent = false;
  EXPECT_EQ(link_.ReadRegister(30, 16, 0, std::span<uint8_t>(&byte, 1)), 1);
  EXPECT_EQ(byte, 0x34);

  // A bad check byte fails the request (the clock stands, so no time-out
  // can have ended it).
  device.corrupt_next = true;
  byte = 0;
  EXPECT_EQ(link_.ReadRegister(30, 16, 0, std::span<uint8_t>(&byte, 1)), 0);
  EXPECT_EQ(byte, 0);
  EXPECT_FALSE(device.corrupt_next);
}

TEST_F(Tarq7PNetPtyTest, DeviceRequestForRegister1IsAnswered) {
  PNetDevice device(pty_, [](const Bytes&) { return Bytes{}; });
  Connect(device);
  struct Case {
    Bytes request;
    Bytes answer;
  };
  const Case cases[] = {
      {{0x01, pnet::kRequestMark, 0x04, 0x00, 0x70, 0x1E, 0xFF, 0x02, 0x03, 0x00, 0x01, 0x02},
       {0x02, 0x02, 0x04, 0x1E, 0x7F, 0x81, 0xF0, 0x82, 0x02, 0x0F, 0x82}},
      {{0x01, pnet::kRequestMark, 0x04, 0x00, 0x70, 0x1E, 0x05, 0x02, 0x45, 0x00, 0x01, 0x00, 0x02, 0x02},
       {0x02, 0x02, 0x04, 0x1E, 0x05, 0x81, 0xF0, 0x82, 0x02, 0x00, 0x64}},
  };
  // The device hears exactly `answer`'s frame after what it had heard.
  auto expect_answer_next = [&](size_t before, const Bytes& answer) {
    Bytes expected = EncodePNetFrame(answer);
    expected.insert(expected.end(), {0x0D, 0x0A});
    EXPECT_TRUE(device.peer().WaitFor(
        [&](const std::string& got) { return got.size() >= before + expected.size(); }, kPatience));
    EXPECT_EQ(device.Received().substr(before), AsText(expected));
  };
  for (const Case& c : cases) {
    const size_t before = device.Received().size();
    device.Send(c.request);
    expect_answer_next(before, c.answer);
  }
  // Another register is not answered: the answer to the request after it
  // is the next thing the device hears.
  const size_t before = device.Received().size();
  device.Send({0x01, pnet::kRequestMark, 0x04, 0x00, 0x70, 0x1E, 0x05, 0x02, 0x03, 0x00, 0x09, 0x02});
  device.Send(cases[0].request);
  expect_answer_next(before, cases[0].answer);
}

TEST_F(Tarq7PNetPtyTest, ClosingTheLinkEndsAWaitingCaller) {
  // The device hangs up once the request has reached it.
  PNetDevice device(pty_, [&](const Bytes&) {
    pty_.CloseMaster();
    return Bytes{};
  });
  Connect(device);
  uint8_t byte = 0;
  EXPECT_EQ(link_.ReadRegister(30, 16, 0, std::span<uint8_t>(&byte, 1)), 0);
  ASSERT_TRUE(WaitUntil([&] { return link_.state() == kIoLinkClosed; }));
  EXPECT_EQ(link_.ReadRegister(30, 16, 0, std::span<uint8_t>(&byte, 1)), 0);
}

}  // namespace
}  // namespace veltrano::trugo
