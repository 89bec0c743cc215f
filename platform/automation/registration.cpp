/*
 * Registers and unregisters an automation server on Linux. Registry values go below
 * HKEY_CLASSES_ROOT through a registry::Registry, and a D-Bus activation file goes into the
 * per-user services folder, with its Exec line built by LocalServerCommand. RegisterServer and
 * UnregisterServer run every step even after one fails and keep only the first failing Status
 * through KeepFirst. ApplyRegistration chooses between them from the StartAction and opens the
 * desktop registry file itself. The activation file is written to a ".tmp" sibling and then
 * renamed over the target, so it is replaced whole.
 */
#include "platform/automation/registration.h"

#include <cstdlib>
#include <fstream>
#include <system_error>

namespace veltrano::automation {
namespace {

// Joined in front of every entry key and owned key, which is why ServerRegistration keys leave the
// root out.
constexpr char kRoot[] = "HKEY_CLASSES_ROOT\\";

// True when any character falls outside the set the bus reads as part of a plain word. For
// example, "/usr/bin/x" passes, but "/opt/my programs/x" fails at the blank.
bool NeedsQuoting(const std::string& text) {
  for (char c : text) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       c == '/' || c == '.' || c == '_' || c == '-' || c == '+' || c == ',' || c == ':';
    if (!plain) return true;
  }
  // An empty path also counts as needing quotes, so it becomes '' and still appears as one word.
  return text.empty();
}

// Single quotes keep every character; a quote inside is closed, escaped and
// reopened, as the bus's Exec parser (shell rules) expects.
std::string Quote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

Status WriteActivationFile(const std::string& bus_name, const std::filesystem::path& program) {
  const std::filesystem::path file = ActivationFilePath(bus_name);
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  if (ec) return Status::IoError("cannot create " + file.parent_path().string() + ": " + ec.message());
  // Only a fully written file is ever renamed into place, so a half-written activation file never
  // appears under the real name.
  const std::filesystem::path temporary = file.string() + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << "[D-BUS Service]\nName=" << bus_name << "\nExec=" << LocalServerCommand(program) << "\n";
    // The flush comes before the stream check, so a write error held in the buffer shows up here.
    out.flush();
    if (!out) return Status::IoError("cannot write " + temporary.string());
  }
  std::filesystem::rename(temporary, file, ec);
  if (ec) {
    // Removes the temporary after a failed rename so that no ".tmp" file is left behind.
    std::filesystem::remove(temporary, ec);
    return Status::IoError("cannot write " + file.string());
  }
  return Status::Ok();
}

// The first error sticks: a later error never replaces it, and an ok status never does either.
void KeepFirst(Status& first, Status next) {
  if (first.ok() && !next.ok()) first = std::move(next);
}

}  // namespace

std::string LocalServerCommand(const std::filesystem::path& program) {
  const std::string path = program.string();
  // For example, "/usr/bin/veltipcc" becomes "/usr/bin/veltipcc /Automation".
  return (NeedsQuoting(path) ? Quote(path) : path) + " /Automation";
}

std::filesystem::path DBusServicesFolder() {
  const char* data_home = std::getenv("XDG_DATA_HOME");
  std::filesystem::path base;
  if (data_home != nullptr && std::filesystem::path(data_home).is_absolute()) {
    base = data_home;
  } else {
    const char* home = std::getenv("HOME");
    // With HOME unset the base becomes "/.local/share".
    base = std::filesystem::path(home != nullptr ? home : "/") / ".local" / "share";
  }
  return base / "dbus-1" / "services";
}

std::filesystem::path ActivationFilePath(std::string_view bus_name) {
  return DBusServicesFolder() / (std::string(bus_name) + ".service");
}

Status RegisterServer(const ServerRegistration& registration, const std::filesystem::path& program,
                      registry::Registry& registry) {
  Status first;
  for (const RegistryEntry& entry : registration.entries) {
    // Every entry is attempted even after a SetValue fails, and the activation file is written
    // afterwards regardless.
    KeepFirst(first, registry.SetValue(kRoot + entry.key, entry.name, registry::RegistryValue::String(entry.value)));
  }
  KeepFirst(first, WriteActivationFile(registration.bus_name, program));
  return first;
}

Status UnregisterServer(const ServerRegistration& registration, registry::Registry& registry) {
  Status first;
  for (const std::string& key : registration.owned_keys) {
    Status status = registry.DeleteTree(kRoot + key);
    // A key that is already gone is not counted, so unregistering twice still succeeds.
    if (!status.IsNotFound()) KeepFirst(first, std::move(status));
  }
  std::error_code ec;
  const std::filesystem::path file = ActivationFilePath(registration.bus_name);
  // Removing a file that does not exist returns false without setting ec, so a missing activation
  // file is no failure.
  std::filesystem::remove(file, ec);
  if (ec) KeepFirst(first, Status::IoError("cannot remove " + file.string() + ": " + ec.message()));
  return first;
}

Status ApplyRegistration(StartAction action, const ServerRegistration& registration,
                         const std::filesystem::path& program) {
  // kRun returns before the registry file is opened, so a start by the bus touches neither the
  // registry nor the activation file.
  if (action == StartAction::kRun) return Status::Ok();
  registry::Registry registry(registry::DesktopRegistryFile());
  if (action == StartAction::kUnregisterAndExit) return UnregisterServer(registration, registry);
  return RegisterServer(registration, program, registry);
}

std::filesystem::path CurrentProgramPath() {
  std::error_code ec;
  // On any error an empty path is returned instead of a partial one.
  std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : path;
}

}  // namespace veltrano::automation
