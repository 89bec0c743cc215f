// The automation object IPCC (TIPCCImpl): interface VeltIPCC.IIIPCC at
// "/IPCC" under the bus name "VeltIPCC.IPCC". The object holds no state of
// its own: every client works on the one link of the process.
#pragma once

#include <filesystem>

#include "feedlink/ipcc_link.h"
#include "platform/automation/automation_server.h"
#include "platform/automation/registration.h"

namespace veltrano::feedlink {

inline constexpr char kBusName[] = "VeltIPCC.IPCC";
inline constexpr char kObjectPath[] = "/IPCC";
inline constexpr char kInterfaceName[] = "VeltIPCC.IIIPCC";
inline constexpr char kClsid[] = "{961595E7-FF88-4EF1-9E2C-9B9F9FDA25D4}";
inline constexpr char kIid[] = "{CB98F1CB-6A1C-409C-9405-06DE63F6E39A}";
inline constexpr char kLibid[] = "{E22EC6EC-00AC-463F-9FE4-BFE6A6849243}";
inline constexpr char kDescription[] = "VeltranoIPCC Object";
inline constexpr char kLibraryHelp[] = "veltipcc Library";

class TIPCCImpl {
 public:
  // SelectDevice(n DevviceId), SendData(n len, s data), ChkData(n len, s data)
  // -> (n len, s data). Every call succeeds; failures show only in the data
  // and in the link's log. SelectDevice answers `select_pause_ms` after a
  // selection was sent, through a delayed reply, so the event loop goes on.
  // REQUIRES: `link` outlives the server that uses the interface.
  static automation::InterfaceSpec Interface(IpccLink& link, int select_pause_ms = kSelectPauseMs);

  // The HKEY_CLASSES_ROOT entries of the server and its type library; the
  // type library's keys stay on unregistration.
  static automation::ServerRegistration Registration(const std::filesystem::path& program);
};

}  // namespace veltrano::feedlink
