// Stands in for the Windows remote-access functions (RASAPI32: RasEnumConnections,
// RasGetConnectStatus, RasEnumEntries, RasDial, RasHangUp, RasGetErrorString,
// RasGetCredentials) that the transfer server's dial-up component calls. The
// phone-book entries are NetworkManager connection profiles when nmcli is
// there; otherwise remote access is "not available", as on a machine
// without RASAPI32.DLL. Tests use FakeRas.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace veltrano::dialup {

// Error and state numbers as the remote-access API has them.
inline constexpr uint32_t kSuccess = 0;
inline constexpr uint32_t kErrorInvalidHandle = 6;
inline constexpr uint32_t kErrorBufferTooSmall = 603;
inline constexpr uint32_t kErrorCannotFindPhonebookEntry = 623;
inline constexpr uint32_t kErrorNoConnection = 668;
inline constexpr uint32_t kErrorDialFailed = 651;  // the device reported an error
inline constexpr uint32_t kStateConnected = 0x2000;
inline constexpr uint32_t kStateDisconnected = 0x2001;

using ConnectionHandle = uint32_t;

struct ActiveConnection {
  ConnectionHandle handle = 0;
  std::string entry_name;
  std::string device_type;
  std::string device_name;
};

struct ConnectionStatus {
  uint32_t state = 0;
  uint32_t error = 0;
  std::string device_type;
  std::string device_name;
};

struct Credentials {
  std::string user;
  std::string password;
  std::string domain;
};

class RasApi {
 public:
  virtual ~RasApi() = default;

  // Active connections, at most `capacity`; with more, kErrorBufferTooSmall
  // and `count` says how many there are. `count` is set in every case.
  virtual uint32_t EnumConnections(size_t capacity, std::vector<ActiveConnection>& connections, uint32_t& count) = 0;
  virtual uint32_t GetConnectStatus(ConnectionHandle handle, ConnectionStatus& status) = 0;
  // Phone-book entry names with the same capacity rule.
  virtual uint32_t EnumEntries(size_t capacity, std::vector<std::string>& names, uint32_t& count) = 0;
  // Dials synchronously; `handle` is set on success (and may be set on failure).
  virtual uint32_t Dial(const std::string& entry, const Credentials& credentials, ConnectionHandle& handle) = 0;
  virtual uint32_t HangUp(ConnectionHandle handle) = 0;
  // The text of an error number (at most 255 characters).
  virtual std::string ErrorString(uint32_t error) = 0;
  // Stored credentials of an entry; nullopt when the backend has none.
  virtual std::optional<Credentials> GetCredentials(const std::string& entry) = 0;
};

enum class RasAvailability {
  kAvailable,
  kLibraryMissing,    // no remote-access service on this machine
  kFunctionsMissing,  // the service lacks calls the component needs
};

struct RasLoad {
  RasAvailability availability = RasAvailability::kLibraryMissing;
  std::unique_ptr<RasApi> api;  // set when available
};

// The remote-access service of this machine: the nmcli backend when nmcli
// is found in PATH, otherwise kLibraryMissing; a loader installed by a test
// wins over both.
RasLoad LoadRas();

using RasLoader = RasLoad (*)();
// Installs a loader for the rest of the process (nullptr: the default).
void SetRasLoader(RasLoader loader);

}  // namespace veltrano::dialup
