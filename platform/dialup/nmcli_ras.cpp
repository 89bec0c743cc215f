/*
 * Implements RasApi by running nmcli as a child process for each query and parsing its terse
 * colon-separated output. Connection UUIDs are mapped to small numeric handles in uuids_, so a
 * handle returned by EnumConnections or Dial can later be passed to GetConnectStatus or HangUp on
 * the same object. Each of those calls runs nmcli again. LoadRas returns a loader installed by a
 * test first; otherwise it returns this backend when nmcli is on PATH.
 */
#include "platform/dialup/nmcli_ras.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <sstream>

#include "platform/process/process.h"

namespace veltrano::dialup {
namespace {

// The time limit for queries. Activating or taking down a connection gets the longer kDialLimit.
constexpr std::chrono::seconds kQueryLimit{20};
constexpr std::chrono::seconds kDialLimit{120};

// Empty lines are dropped, so a trailing newline produces no empty record.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

}  // namespace

// Starts with one empty field, so "" gives {""}. As an example, "a\:b:c" gives {"a:b", "c"}.
std::vector<std::string> SplitTerseLine(const std::string& line) {
  std::vector<std::string> fields(1);
  for (size_t i = 0; i < line.size(); ++i) {
    // A backslash as the last character has nothing to escape, so it is kept as an ordinary
    // character.
    if (line[i] == '\\' && i + 1 < line.size()) {
      fields.back().push_back(line[++i]);
    } else if (line[i] == ':') {
      fields.emplace_back();
    } else {
      fields.back().push_back(line[i]);
    }
  }
  return fields;
}

// Empty PATH components are skipped rather than taken as the current folder.
bool FoundInPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return false;
  std::istringstream folders(path);
  for (std::string folder; std::getline(folders, folder, ':');) {
    if (folder.empty()) continue;
    if (::access((folder + "/" + name).c_str(), X_OK) == 0) return true;
  }
  return false;
}

NmcliRas::NmcliRas(std::string nmcli) : nmcli_(std::move(nmcli)) {}

bool NmcliRas::Run(const std::vector<std::string>& args, std::string* output) {
  std::vector<std::string> argv{nmcli_};
  argv.insert(argv.end(), args.begin(), args.end());
  // args[1] is "up" or "down" for the "connection up/down ..." calls, and those get the longer
  // limit.
  const bool dial = !args.empty() && args.size() > 1 && (args[1] == "up" || args[1] == "down");
  process::StartOptions options;
  // Stdout is captured only when the caller wants the output.
  options.capture_stdout = output != nullptr;
  auto child = process::ChildProcess::Start(argv, options);
  if (!child.ok()) return false;
  const auto limit = std::chrono::duration_cast<std::chrono::milliseconds>(dial ? kDialLimit : kQueryLimit);
  // One deadline covers both reading and waiting. If reading takes 15 of the 20 seconds, Wait gets
  // the remaining 5.
  const auto deadline = std::chrono::steady_clock::now() + limit;
  if (output != nullptr) {
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) break;
      auto line = child->ReadStdoutLine(left);
      if (!line.ok()) break;
      output->append(*line).push_back('\n');
    }
  }
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  // A deadline that has already passed gives Wait zero rather than a negative time.
  process::WaitResult result = child->Wait(std::max(left, std::chrono::milliseconds(0)));
  // A child still running at the deadline is stopped, and the run counts as failed.
  if (result.outcome == process::Outcome::kStillRunning) {
    child->Stop();
    return false;
  }
  // Only a normal exit with code 0 counts as success.
  return result.outcome == process::Outcome::kExited && result.exit_code == 0;
}

std::vector<NmcliRas::Active> NmcliRas::ActiveConnections() {
  std::string output;
  std::vector<Active> active;
  // Field order is NAME, UUID, TYPE, DEVICE, STATE. A failed run yields an empty list, which
  // callers treat as no active connections.
  if (!Run({"-t", "-f", "NAME,UUID,TYPE,DEVICE,STATE", "connection", "show", "--active"}, &output)) return active;
  for (const auto& line : Lines(output)) {
    auto fields = SplitTerseLine(line);
    // Lines with fewer than five fields are skipped, and loopback is hidden.
    if (fields.size() < 5 || fields[2] == "loopback") continue;
    active.push_back({fields[0], fields[1], fields[2], fields[3], fields[4]});
  }
  return active;
}

// A linear search by UUID means the same profile keeps the same handle across calls. New UUIDs get
// next_handle_, starting at 1, and entries are never removed.
ConnectionHandle NmcliRas::HandleFor(const std::string& uuid) {
  for (const auto& [handle, known] : uuids_) {
    if (known == uuid) return handle;
  }
  uuids_[next_handle_] = uuid;
  return next_handle_++;
}

uint32_t NmcliRas::EnumConnections(size_t capacity, std::vector<ActiveConnection>& connections, uint32_t& count) {
  connections.clear();
  auto active = ActiveConnections();
  count = static_cast<uint32_t>(active.size());
  // When the capacity is too small, connections stays empty and no handles are assigned in this
  // call.
  if (active.size() > capacity) return kErrorBufferTooSmall;
  for (const auto& connection : active) {
    connections.push_back({HandleFor(connection.uuid), connection.name, connection.type, connection.device});
  }
  return kSuccess;
}

uint32_t NmcliRas::GetConnectStatus(ConnectionHandle handle, ConnectionStatus& status) {
  auto known = uuids_.find(handle);
  // Only handles already handed out are known. The UUID must also still be in nmcli's active list,
  // otherwise the result is kErrorInvalidHandle.
  if (known == uuids_.end()) return kErrorInvalidHandle;
  for (const auto& connection : ActiveConnections()) {
    if (connection.uuid != known->second) continue;
    // Only the state "activated" maps to kStateConnected; any other state gives 0.
    status.state = connection.state == "activated" ? kStateConnected : 0;
    status.error = 0;
    status.device_type = connection.type;
    status.device_name = connection.device;
    return kSuccess;
  }
  return kErrorInvalidHandle;
}

uint32_t NmcliRas::EnumEntries(size_t capacity, std::vector<std::string>& names, uint32_t& count) {
  names.clear();
  std::string output;
  // A failed nmcli run is reported as success with zero entries.
  if (!Run({"-t", "-f", "NAME,TYPE", "connection", "show"}, &output)) {
    count = 0;
    return kSuccess;
  }
  std::vector<std::string> all;
  for (const auto& line : Lines(output)) {
    auto fields = SplitTerseLine(line);
    // Only the name field is kept, and loopback profiles are excluded.
    if (fields.size() >= 2 && fields[1] != "loopback") all.push_back(fields[0]);
  }
  count = static_cast<uint32_t>(all.size());
  if (all.size() > capacity) return kErrorBufferTooSmall;
  names = std::move(all);
  return kSuccess;
}

uint32_t NmcliRas::Dial(const std::string& entry, const Credentials&, ConnectionHandle& handle) {
  // The entry name is passed as one argument after "id", so spaces or colons in it reach nmcli
  // unchanged. The credentials are not used.
  if (!Run({"connection", "up", "id", entry}, nullptr)) return kErrorDialFailed;
  // The handle comes from the first active connection with that name, so a successful "up" whose
  // profile is not listed active still fails.
  for (const auto& connection : ActiveConnections()) {
    if (connection.name == entry) {
      handle = HandleFor(connection.uuid);
      return kSuccess;
    }
  }
  return kErrorDialFailed;
}

uint32_t NmcliRas::HangUp(ConnectionHandle handle) {
  auto known = uuids_.find(handle);
  if (known == uuids_.end()) return kErrorInvalidHandle;
  // HangUp reports kSuccess for any known handle, whatever nmcli returns. The handle stays in
  // uuids_.
  Run({"connection", "down", "uuid", known->second}, nullptr);
  return kSuccess;
}

std::string NmcliRas::ErrorString(uint32_t error) {
  switch (error) {
    case kErrorInvalidHandle: return "The connection handle is not valid.";
    case kErrorBufferTooSmall: return "The buffer is too small.";
    case kErrorCannotFindPhonebookEntry: return "The connection profile was not found.";
    case kErrorDialFailed: return "NetworkManager could not activate the connection.";
    case kErrorNoConnection: return "The connection was terminated.";
    default: return "Remote access error " + std::to_string(error) + ".";
  }
}

std::optional<Credentials> NmcliRas::GetCredentials(const std::string&) {
  // NetworkManager keeps the secrets of its profiles itself.
  return Credentials{};
}

namespace {
RasLoader& InstalledLoader() {
  // A function-local static holds the loader for the whole process and starts as nullptr.
  static RasLoader loader = nullptr;
  return loader;
}
}  // namespace

RasLoad LoadRas() {
  if (InstalledLoader() != nullptr) return InstalledLoader()();
  RasLoad load;
  // A default RasLoad is kLibraryMissing with no api.
  if (!FoundInPath("nmcli")) return load;
  load.availability = RasAvailability::kAvailable;
  load.api = std::make_unique<NmcliRas>();
  return load;
}

void SetRasLoader(RasLoader loader) { InstalledLoader() = loader; }

}  // namespace veltrano::dialup
