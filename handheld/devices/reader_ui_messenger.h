// The reader messages through the user-interface layer: posted to the
// owner's window id (dropped when the screen has closed), and the failed
// binding's message box on the owner's widget.
#pragma once

#include <filesystem>

#include "handheld/devices/reader_messenger.h"

namespace veltrano::trugo {

class UiReaderMessenger : public ReaderMessenger {
 public:
  void Post(ReaderWindow owner, std::uint32_t message) override;
  void ShowError(ReaderWindow owner, const std::string& text, const std::string& caption) override;
};

// Installs the program's reader environment for a device root: ports mapped
// through the root's registry, the Bluetooth utility root/Windows/BTConnect.exe
// (or the program named by the registry value "Utility" under
// kBluetoothUtilityKey), and this messenger. Objects live for the process.
void InstallDeviceReaderEnvironment(const std::filesystem::path& registry_file,
                                    const std::filesystem::path& windows_folder);

}  // namespace veltrano::trugo
