// The feeding link's clock in tests against the gateway simulator.
//
// The link gives a request up once its millisecond tick has run past the
// give-up time. Against a simulator on a loaded machine a real tick makes
// that a race between the simulator's thread and the link's; this clock's
// tick stands still, so an answer is never given up because the machine was
// slow, and jumps past the give-up time exactly when the gateway leaves an
// answer out or sends it later than the link waits. The date and time of
// day stay those of the clock it replaces.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

#include "handheld/feeding/link/feed_net_link.h"
#include "platform/base/clock.h"
#include "testing/pnetgateway/pnet_gateway.h"

namespace veltrano::testing {

// The link timing for tests: the requester's own bound (a safety net for a
// worker that never ends a request) is far beyond any stall of a loaded
// machine.
inline trugo::feednet::FeedNetTiming TestLinkTiming() {
  trugo::feednet::FeedNetTiming timing;
  timing.requester_bound = std::chrono::minutes(2);
  return timing;
}

class GatewayGiveUpClock : public Clock {
 public:
  // Installs itself as the process clock until it is destroyed.
  // REQUIRES: `gateway` outlives this clock.
  explicit GatewayGiveUpClock(PnetGateway& gateway,
                              std::chrono::milliseconds give_up = trugo::feednet::FeedNetTiming{}.give_up);
  ~GatewayGiveUpClock() override;
  GatewayGiveUpClock(const GatewayGiveUpClock&) = delete;
  GatewayGiveUpClock& operator=(const GatewayGiveUpClock&) = delete;

  LocalTime Now() const override { return date_.Now(); }
  uint64_t TickMs() const override { return tick_ms_.load(std::memory_order_acquire); }

 private:
  PnetGateway& gateway_;
  const Clock& date_;
  // Starts where the replaced clock stands, so no other user of the tick
  // sees it go back.
  std::atomic<uint64_t> tick_ms_{date_.TickMs()};
  ScopedClockOverride installed_{this};
};

}  // namespace veltrano::testing
