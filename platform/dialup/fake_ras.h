// A scripted remote-access service for tests: entries, active connections
// and dial outcomes set by the test; every call is recorded.
#pragma once

#include <string>
#include <vector>

#include "platform/dialup/ras_api.h"

namespace veltrano::dialup {

struct FakeRasState {
  std::vector<std::string> entries;
  std::vector<ActiveConnection> active;
  std::vector<uint32_t> active_states;  // state per active connection (kStateConnected by default)
  uint32_t enum_connections_error = kSuccess;
  uint32_t dial_error = kSuccess;
  // GetConnectStatus answers a hung-up handle as still valid this many times
  // before kErrorInvalidHandle (a line that takes a while to drop).
  int hangup_lingers = 0;
  bool hangup_never_ends = false;
  std::vector<std::string> calls;  // "EnumConnections", "Dial <entry>", ...
};

// Reads and writes the state it is given; several FakeRas may share one.
class FakeRas : public RasApi {
 public:
  explicit FakeRas(FakeRasState& state) : state_(state) {}

  uint32_t EnumConnections(size_t capacity, std::vector<ActiveConnection>& connections, uint32_t& count) override;
  uint32_t GetConnectStatus(ConnectionHandle handle, ConnectionStatus& status) override;
  uint32_t EnumEntries(size_t capacity, std::vector<std::string>& names, uint32_t& count) override;
  uint32_t Dial(const std::string& entry, const Credentials& credentials, ConnectionHandle& handle) override;
  uint32_t HangUp(ConnectionHandle handle) override;
  std::string ErrorString(uint32_t error) override;
  std::optional<Credentials> GetCredentials(const std::string& entry) override;

 private:
  FakeRasState& state_;
  std::vector<std::pair<ConnectionHandle, int>> hung_up_;  // handle, answers left
};

}  // namespace veltrano::dialup
