// The remote-access backend on NetworkManager: connection profiles are the
// phone-book entries, active connections are the RAS connections, "dial" is
// "nmcli connection up", "hang up" is "nmcli connection down". nmcli runs
// with an argument vector, never through a shell, and every run is bounded.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/dialup/ras_api.h"

namespace veltrano::dialup {

class NmcliRas : public RasApi {
 public:
  explicit NmcliRas(std::string nmcli = "nmcli");

  uint32_t EnumConnections(size_t capacity, std::vector<ActiveConnection>& connections, uint32_t& count) override;
  uint32_t GetConnectStatus(ConnectionHandle handle, ConnectionStatus& status) override;
  uint32_t EnumEntries(size_t capacity, std::vector<std::string>& names, uint32_t& count) override;
  uint32_t Dial(const std::string& entry, const Credentials& credentials, ConnectionHandle& handle) override;
  uint32_t HangUp(ConnectionHandle handle) override;
  std::string ErrorString(uint32_t error) override;
  std::optional<Credentials> GetCredentials(const std::string& entry) override;

 private:
  struct Active {
    std::string name, uuid, type, device, state;
  };
  bool Run(const std::vector<std::string>& args, std::string* output);
  std::vector<Active> ActiveConnections();
  ConnectionHandle HandleFor(const std::string& uuid);

  std::string nmcli_;
  std::map<ConnectionHandle, std::string> uuids_;  // handle -> connection UUID
  ConnectionHandle next_handle_ = 1;
};

// One line of "nmcli -t" output split at unescaped colons ("\:" is a colon
// inside a field, "\\" a backslash).
std::vector<std::string> SplitTerseLine(const std::string& line);

// True when an executable `name` is found in PATH.
bool FoundInPath(const std::string& name);

}  // namespace veltrano::dialup
