/*
 * Hooks the gateway's late-answer report: an answer later than give-up, or never sent, pushes the
 * tick give-up plus one millisecond on. The destructor removes the hook.
 */
#include "testing/pnetgateway/gateway_give_up_clock.h"

namespace veltrano::testing {

GatewayGiveUpClock::GatewayGiveUpClock(PnetGateway& gateway, std::chrono::milliseconds give_up)
    : gateway_(gateway), date_(CurrentClock()) {
  gateway_.OnLateAnswer([this, give_up](std::chrono::milliseconds late) {
    if (late > give_up) tick_ms_.fetch_add(static_cast<uint64_t>(give_up.count()) + 1, std::memory_order_acq_rel);
  });
}

GatewayGiveUpClock::~GatewayGiveUpClock() { gateway_.OnLateAnswer(nullptr); }

}  // namespace veltrano::testing
