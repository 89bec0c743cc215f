// ICMP echo (ping) for the reachability tests, behind a small interface so
// that tests can count and fault the requests.
#pragma once

#include <memory>
#include <string>

#include "platform/base/status.h"

namespace veltrano::transfer {

class EchoClient {
 public:
  virtual ~EchoClient() = default;
  // Sends one echo request (no data, sequence number 0) to `host` and waits
  // up to `timeout_ms` for its reply. true: an echo reply came; false: none
  // in time. A failed Status: the host could not be resolved or no ICMP
  // socket could be opened.
  virtual Result<bool> Echo(const std::string& host, int timeout_ms) = 0;
};

// IPv4 echo over a ping socket (SOCK_DGRAM/IPPROTO_ICMP), falling back to a
// raw socket where ping sockets are not allowed for this user.
class IcmpEchoClient : public EchoClient {
 public:
  Result<bool> Echo(const std::string& host, int timeout_ms) override;
};

// The echo client in force for new ping tests (the ICMP one unless a test
// installed another). REQUIRES: an installed client outlives its use.
EchoClient& CurrentEchoClient();
void SetEchoClient(EchoClient* client);

}  // namespace veltrano::transfer
