// SetUpReaders: turns the reader settings into running links. Rebuilds the
// reader device list (fixed entries, then the paired Bluetooth devices),
// drops a selected address that is no longer paired, and creates,
// reconfigures or ends the tag reader (theIsoReader). User-interface thread
// only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "handheld/datastore/handheld_settings.h"
#include "handheld/devices/iso_reader.h"
#include "platform/registry/registry.h"

namespace veltrano::trugo {

// The I/O device links (Tarq7PNet, Tarq7IO) are set up by their own unit;
// SetUpReaders hands it the I/O device setting and port.
class IoDeviceLinks {
 public:
  virtual ~IoDeviceLinks() = default;
  // io_device: 0 none, 1 Tarq7PNet, 2 Tarq7IO.
  virtual void SetUp(int16_t io_device, const std::string& io_port) = 0;
};

// What the links are made with. Installed once at start-up.
struct ReaderEnvironment {
  const registry::Registry* registry = nullptr;  // null: no paired devices
  ReaderServices services;                       // for a new IsoReader
  IoDeviceLinks* io_links = nullptr;              // null: no I/O links yet
};

// REQUIRES: the pointed-to services outlive every reader made with them.
void InstallReaderEnvironment(ReaderEnvironment environment);
ReaderEnvironment& ProcessReaderEnvironment();

// The device list and selected address the readers are set up with.
ReaderSelection& ActiveReaderSelection();

// The tag reader; null while the tag format is 0. Read it afresh before
// every use: SetUpReaders may drop it.
extern IsoReader* theIsoReader;

// With the settings and Bluetooth address of the settings file.
void SetUpReaders();
void SetUpReaders(const ReaderSettings& settings, std::string_view bluetooth_address);

// Starts the worker thread of a link object (normal priority).
void StartWorkerThread(IsoReader& reader);

// Ends and deletes every link (at program end).
void EndReaders();

}  // namespace veltrano::trugo
