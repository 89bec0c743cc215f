// A gateway simulator on loopback and the handheld's feeding link pointed at
// it, for tests of the screens' controller rules. The link gives a request up
// only when the gateway leaves its answer out (GatewayGiveUpClock).
#pragma once

#include <memory>
#include <optional>

#include <gtest/gtest.h>

#include "handheld/feeding/link/feed_net_link.h"
#include "testing/pnetgateway/gateway_give_up_clock.h"
#include "testing/pnetgateway/pnet_gateway.h"

namespace veltrano::testing {

class GatewayLink {
 public:
  explicit GatewayLink(uint8_t node) {
    auto started = PnetGateway::Start("127.0.0.1", 0);
    EXPECT_TRUE(started.ok()) << started.status().ToString();
    if (!started.ok()) return;
    gateway_ = std::move(*started);
    clock_.emplace(*gateway_);
    link_.set_port(gateway_->port());
    link_.UseNode(gateway_->address(), node);
    EXPECT_TRUE(link_.StartFeedNetWorker());
  }

  PnetGateway& gateway() { return *gateway_; }
  trugo::feednet::FeedNetLink& link() { return link_; }

  // The telegrams to `reg` in the transcript.
  std::vector<trugo::feednet::DecodedTelegram> To(uint16_t reg) const {
    std::vector<trugo::feednet::DecodedTelegram> found;
    for (const auto& t : gateway_->Transcript()) {
      if (t.reg == reg) found.push_back(t);
    }
    return found;
  }

 private:
  std::unique_ptr<PnetGateway> gateway_;
  std::optional<GatewayGiveUpClock> clock_;
  trugo::feednet::FeedNetLink link_{trugo::feednet::OpenUdpSocket, nullptr, TestLinkTiming()};
};

}  // namespace veltrano::testing
