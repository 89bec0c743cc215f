// Points the program's one feeding link at a gateway simulator for the life
// of a test, with the requester's own bound as far out as TestLinkTiming()
// sets it, so that a screen's request on a loaded machine ends when the
// worker ends it, not at the program's 5 s. Puts the port and the bound back
// when it goes.
#pragma once

#include "handheld/feeding/link/feed_net_link.h"
#include "testing/pnetgateway/gateway_give_up_clock.h"
#include "testing/pnetgateway/pnet_gateway.h"

namespace veltrano::testing {

class ProcessLinkOnGateway {
 public:
  explicit ProcessLinkOnGateway(const PnetGateway& gateway) {
    trugo::feednet::FeedNetLink& link = trugo::feednet::ProcessFeedNetLink();
    link.set_port(gateway.port());
    link.set_requester_bound(TestLinkTiming().requester_bound);
  }
  ~ProcessLinkOnGateway() {
    trugo::feednet::FeedNetLink& link = trugo::feednet::ProcessFeedNetLink();
    link.set_port(trugo::feednet::kGatewayPort);
    link.set_requester_bound(trugo::feednet::FeedNetTiming{}.requester_bound);
  }
  ProcessLinkOnGateway(const ProcessLinkOnGateway&) = delete;
  ProcessLinkOnGateway& operator=(const ProcessLinkOnGateway&) = delete;
};

}  // namespace veltrano::testing
