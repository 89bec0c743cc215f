/*
 * Answers each RasApi call from the shared FakeRasState and appends a short description of every
 * call to its calls list, so tests can check both results and call order. Dial and HangUp change
 * the active list. HangUp also remembers the handle in hung_up_, so GetConnectStatus keeps
 * answering for it for a configured number of calls.
 */
#include "platform/dialup/fake_ras.h"

#include <algorithm>

namespace veltrano::dialup {

uint32_t FakeRas::EnumConnections(size_t capacity, std::vector<ActiveConnection>& connections, uint32_t& count) {
  state_.calls.push_back("EnumConnections");
  connections.clear();
  // count is set before the scripted error is returned, so callers see the number of connections
  // even on failure.
  count = static_cast<uint32_t>(state_.active.size());
  if (state_.enum_connections_error != kSuccess) return state_.enum_connections_error;
  // A capacity that is too small leaves connections empty.
  if (state_.active.size() > capacity) return kErrorBufferTooSmall;
  connections = state_.active;
  return kSuccess;
}

uint32_t FakeRas::GetConnectStatus(ConnectionHandle handle, ConnectionStatus& status) {
  state_.calls.push_back("GetConnectStatus " + std::to_string(handle));
  // Hung-up handles are looked up before the active list.
  for (auto& [hung, left] : hung_up_) {
    if (hung != handle) continue;
    if (state_.hangup_never_ends) return kSuccess;
    // This is a post-decrement. With hangup_lingers 2, the first two calls succeed and the third
    // returns kErrorInvalidHandle. status is left untouched on those successes.
    if (left-- > 0) return kSuccess;
    return kErrorInvalidHandle;
  }
  for (size_t i = 0; i < state_.active.size(); ++i) {
    if (state_.active[i].handle != handle) continue;
    // active_states runs parallel to active. An index with no state counts as connected.
    status.state = i < state_.active_states.size() ? state_.active_states[i] : kStateConnected;
    status.device_type = state_.active[i].device_type;
    status.device_name = state_.active[i].device_name;
    return kSuccess;
  }
  return kErrorInvalidHandle;
}

uint32_t FakeRas::EnumEntries(size_t capacity, std::vector<std::string>& names, uint32_t& count) {
  state_.calls.push_back("EnumEntries " + std::to_string(capacity));
  names.clear();
  count = static_cast<uint32_t>(state_.entries.size());
  if (state_.entries.size() > capacity) {
    // Unlike EnumConnections, a buffer that is too small still gets the first name when the
    // capacity allows one.
    if (!state_.entries.empty() && capacity >= 1) names.push_back(state_.entries.front());
    return kErrorBufferTooSmall;
  }
  names = state_.entries;
  return kSuccess;
}

uint32_t FakeRas::Dial(const std::string& entry, const Credentials&, ConnectionHandle& handle) {
  state_.calls.push_back("Dial " + entry);
  if (state_.dial_error != kSuccess) return state_.dial_error;
  // Handles start at 100 plus the number of active connections: the first dial on an empty list
  // gets 100, the next 101.
  handle = 100 + static_cast<ConnectionHandle>(state_.active.size());
  state_.active.push_back({handle, entry, "modem", "Fake Modem"});
  return kSuccess;
}

uint32_t FakeRas::HangUp(ConnectionHandle handle) {
  state_.calls.push_back("HangUp " + std::to_string(handle));
  auto it = std::find_if(state_.active.begin(), state_.active.end(),
                         [handle](const ActiveConnection& c) { return c.handle == handle; });
  if (it == state_.active.end()) return kErrorInvalidHandle;
  const size_t index = static_cast<size_t>(it - state_.active.begin());
  state_.active.erase(it);
  // Removing the same index keeps active_states aligned with active.
  if (index < state_.active_states.size()) state_.active_states.erase(state_.active_states.begin() + static_cast<long>(index));
  hung_up_.emplace_back(handle, state_.hangup_lingers);
  return kSuccess;
}

std::string FakeRas::ErrorString(uint32_t error) { return "fake error " + std::to_string(error); }

std::optional<Credentials> FakeRas::GetCredentials(const std::string&) { return Credentials{"user", "pw", ""}; }

}  // namespace veltrano::dialup
