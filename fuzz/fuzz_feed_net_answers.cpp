// The feeding-network link's handling of the gateway's answers: sequence
// numbers, read answers with their count byte and data, stray and cut-off
// datagrams, through the requests the screens make.
//
// Input: the request (one byte: kind; one byte: count or data length), then
// the gateway's datagrams, each a length byte and its bytes. Every datagram
// comes from the gateway's own address.
#include <algorithm>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "handheld/feeding/link/feed_net_link.h"

namespace veltrano::trugo::feednet {
namespace {

constexpr uint8_t kNode = 3;

struct GatewayScript {
  std::mutex mutex;
  std::deque<std::vector<uint8_t>> datagrams;
  std::vector<uint8_t> last_taken;
};

class ScriptedGateway : public DatagramSocket {
 public:
  ScriptedGateway(GatewayScript& script, sockaddr_in address) : script_(script), address_(address) {}
  Status SendTo(const sockaddr_in&, std::span<const uint8_t>) override { return Status::Ok(); }
  Result<bool> WaitReadable(std::chrono::milliseconds) override {
    std::lock_guard lock(script_.mutex);
    return !script_.datagrams.empty();
  }
  Result<ReceivedDatagram> Receive(std::span<uint8_t> buffer) override {
    std::lock_guard lock(script_.mutex);
    if (script_.datagrams.empty()) return Status::Unavailable("nothing waiting");
    std::vector<uint8_t> datagram = std::move(script_.datagrams.front());
    script_.datagrams.pop_front();
    ReceivedDatagram got;
    got.size = std::min(buffer.size(), datagram.size());
    got.truncated = datagram.size() > buffer.size();
    got.from = address_;
    std::copy_n(datagram.begin(), got.size, buffer.begin());
    script_.last_taken = std::move(datagram);
    return got;
  }

 private:
  GatewayScript& script_;
  sockaddr_in address_;
};

class SilentAlerts : public FeedNetAlerts {
 public:
  void ShowAlert(std::string_view, std::string_view) override {}
};

sockaddr_in GatewayAddress() {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(0x0A000001);  // 10.0.0.1
  address.sin_port = htons(kGatewayPort);
  return address;
}

}  // namespace
}  // namespace veltrano::trugo::feednet

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace veltrano;
  using namespace veltrano::trugo::feednet;
  fuzz::FuzzInput input(data, size);
  const uint8_t kind = input.Byte() % 4;
  const uint8_t count = static_cast<uint8_t>(1 + input.Byte() % 96);

  GatewayScript script;
  while (!input.empty()) {
    const std::span<const uint8_t> datagram = input.Bytes(input.Byte());
    script.datagrams.emplace_back(datagram.begin(), datagram.end());
  }

  const sockaddr_in gateway = GatewayAddress();
  FeedNetTiming timing;
  timing.spin = std::chrono::microseconds(0);
  timing.select_wait = std::chrono::milliseconds(0);
  timing.give_up = std::chrono::milliseconds(1);
  SilentAlerts alerts;
  FeedNetLink link(
      [&script, gateway]() -> Result<std::unique_ptr<DatagramSocket>> {
        return std::unique_ptr<DatagramSocket>(std::make_unique<ScriptedGateway>(script, gateway));
      },
      &alerts, timing);
  link.UseNode(gateway, kNode);
  fuzz::Check(link.StartFeedNetWorker(), "the worker did not start");

  std::vector<uint8_t> buffer(count, 0);
  Status status;
  switch (kind) {
    case 0: status = link.ReadGatewayRegister(0x12, 0, count, buffer); break;
    case 1: status = link.ReadNodeRegister(kNode, 0x34, 2, count, buffer); break;
    case 2: status = link.WriteNodeRegister(kNode, 0x34, 0, buffer); break;
    case 3: status = link.WriteNodeRegisterBlock(kNode, 0x56, 0, buffer); break;
  }
  link.StopFeedNetWorker();
  if (status.ok() && kind <= 1) {
    // A read's data are the last bytes of the answer that ended it.
    const std::vector<uint8_t>& answer = script.last_taken;
    fuzz::Check(answer.size() >= count && std::equal(buffer.begin(), buffer.end(), answer.end() - count),
                "read data not taken from the end of the answer");
  }
  return 0;
}
