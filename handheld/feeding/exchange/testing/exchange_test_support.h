// A link to the gateway simulator and a recording progress bar, for the
// exchange tests.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "handheld/feeding/common/memory_record_files.h"
#include "handheld/feeding/exchange/exchange_progress.h"
#include "handheld/feeding/exchange/node_registers.h"
#include "platform/base/byte_order.h"
#include "testing/pnetgateway/gateway_give_up_clock.h"
#include "testing/pnetgateway/pnet_gateway.h"

namespace veltrano::trugo::testing {

// Keeps every call so tests can check the range, the positions, whether the bar ended hidden, and
// the messages in order.
class RecordingProgress : public ExchangeProgress {
 public:
  void ShowProgress(int range) override {
    range_ = range;
    shown_ = true;
  }
  void MoveProgress(int position) override { positions_.push_back(position); }
  void HideProgress() override { shown_ = false; }
  void ShowMessage(const std::string& text) override { messages_.push_back(text); }

  int range_ = -1;
  bool shown_ = false;
  std::vector<int> positions_;
  std::vector<std::string> messages_;
};

// Controller values as they travel: high byte first.
inline std::vector<uint8_t> Be16(int16_t v) { return {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)}; }
// Gives the same bytes WriteFloat sends: 61.5f becomes 42 76 00 00.
inline std::vector<uint8_t> BeFloat(float f) {
  uint8_t b[4];
  StoreBeU32(b, std::bit_cast<uint32_t>(f));
  return {b, b + 4};
}

// A write the gateway took: (register, offset, data).
struct RegisterWrite {
  uint16_t reg;
  uint16_t offset;
  std::vector<uint8_t> data;
  // Defaulted equality lets ElementsAre and std::find compare register, offset and data together.
  bool operator==(const RegisterWrite&) const = default;
};

class ExchangeTest : public ::testing::Test {
 protected:
  static constexpr uint8_t kNode = 7;

  void SetUp() override {
    clock_.reset();  // a test may set up again: the clock goes before its gateway
    auto started = veltrano::testing::PnetGateway::Start();
    ASSERT_TRUE(started.ok()) << started.status().message();
    gateway_ = std::move(*started);
    // The give-up clock is built on the running gateway, so it is created after it.
    clock_.emplace(*gateway_);
    link_.set_port(gateway_->port());
    link_.UseNode(gateway_->address(), kNode);
    // The link gets the gateway's port and address before its worker starts.
    ASSERT_TRUE(link_.StartFeedNetWorker());
  }

  void SetNodeType(int16_t type) {
    // Register 1 holds the type high byte first; 5020 is stored as 0x13 0x9C.
    gateway_->SetRegister(kNode, 1, {static_cast<uint8_t>(type >> 8), static_cast<uint8_t>(type)});
  }
  using Write = RegisterWrite;
  // The writes (or masks) the gateway took, in order.
  std::vector<Write> Writes(uint8_t control = trugo::feednet::kControlWrite) const {
    std::vector<Write> out;
    for (const auto& t : gateway_->Transcript()) {
      // Transcript entries without an offset count as offset 0. The control filter also lets tests
      // list masks instead of writes.
      if (t.control == control) out.push_back({t.reg, t.offset.value_or(0), t.data});
    }
    return out;
  }
  std::vector<uint8_t> RegisterBytes(uint16_t reg, size_t from, size_t count) const {
    std::vector<uint8_t> r = gateway_->Register(kNode, reg);
    // Pads with zeros, so reading past the register's end gives zeros instead of running off the
    // vector.
    r.resize(std::max(r.size(), from + count));
    return {r.begin() + static_cast<std::ptrdiff_t>(from), r.begin() + static_cast<std::ptrdiff_t>(from + count)};
  }

  std::unique_ptr<veltrano::testing::PnetGateway> gateway_;
  std::optional<veltrano::testing::GatewayGiveUpClock> clock_;
  // Members are built in declaration order, so link_ exists before node_ takes a reference to it.
  trugo::feednet::FeedNetLink link_{trugo::feednet::OpenUdpSocket, nullptr, veltrano::testing::TestLinkTiming()};
  NodeRegisters node_{link_, kNode};
  MemoryRecordFiles files_;
  RecordingProgress progress_;
};

}  // namespace veltrano::trugo::testing
