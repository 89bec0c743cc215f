// Stands in for COM server registration: the server's HKEY_CLASSES_ROOT
// entries go into the registry stand-in, and a D-Bus activation file lets
// the session bus start the server for a client, as COM starts a local
// server from its LocalServer32 entry.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/automation/switches.h"
#include "platform/base/status.h"
#include "platform/registry/registry.h"

namespace veltrano::automation {

// One REG_SZ value below HKEY_CLASSES_ROOT.
struct RegistryEntry {
  std::string key;    // e.g. "CLSID\\{...}\\LocalServer32", without the root
  std::string name;   // "" for the key's default value
  std::string value;
};

struct ServerRegistration {
  std::string bus_name;                // the ProgID, e.g. "VeltIPCC.IPCC"
  std::vector<RegistryEntry> entries;  // written in order on registration
  // Keys (below HKEY_CLASSES_ROOT) removed with everything below them on
  // unregistration, e.g. "CLSID\\{...}" and the ProgID key.
  std::vector<std::string> owned_keys;
};

// The command line the bus starts the server with: the program's absolute
// path followed by " /Automation" (LocalServer32's default value and the
// activation file's Exec line). A path holding blanks or shell characters is
// quoted so that the bus reads it as one word.
std::string LocalServerCommand(const std::filesystem::path& program);

// $XDG_DATA_HOME/dbus-1/services, with ~/.local/share for an unset or
// relative XDG_DATA_HOME.
std::filesystem::path DBusServicesFolder();

// DBusServicesFolder() / (bus_name + ".service").
std::filesystem::path ActivationFilePath(std::string_view bus_name);

// Writes the entries into `registry` and the activation file (Name = bus
// name, Exec = LocalServerCommand(program)); the file is replaced whole. Goes
// on after a failed step and returns the first failure.
Status RegisterServer(const ServerRegistration& registration, const std::filesystem::path& program,
                      registry::Registry& registry);

// Removes the owned keys and the activation file; what is already missing is
// not a failure. Returns the first failure.
Status UnregisterServer(const ServerRegistration& registration, registry::Registry& registry);

// The registration work of a start: RegisterServer for kRegisterAndExit and
// kRegisterAndRun, UnregisterServer for kUnregisterAndExit, nothing for kRun,
// on the registry file DesktopRegistryFile(). The program ends with 0 after
// the ...AndExit actions whatever this returns; a failure is worth a log line.
Status ApplyRegistration(StartAction action, const ServerRegistration& registration,
                         const std::filesystem::path& program);

// The running program's absolute path (/proc/self/exe).
std::filesystem::path CurrentProgramPath();

}  // namespace veltrano::automation
