// The I/O device links beside the tag reader: at most one of theTarq7PNet
// and theTarq7IO, made, reconfigured and ended by SetUpReaders through
// IoDeviceLinks. User-interface thread only.
#pragma once

#include <memory>

#include "handheld/devices/reader_setup.h"
#include "handheld/devices/tarq7_io.h"
#include "handheld/devices/tarq7_pnet.h"

namespace veltrano::trugo {

// Null when the settings name another I/O device. Read them afresh before
// every use: SetUpReaders may drop them.
extern Tarq7PNet* theTarq7PNet;
extern Tarq7IO* theTarq7IO;

class TarqDeviceLinks : public IoDeviceLinks {
 public:
  // REQUIRES: the pointed-to services outlive the links.
  explicit TarqDeviceLinks(ReaderServices services) : services_(std::move(services)) {}
  ~TarqDeviceLinks() override;

  // Keeps a link the setting still names (only its port name changes, for
  // its next opening), starts one it newly names, and ends the other.
  void SetUp(int16_t io_device, const std::string& io_port) override;

 private:
  ReaderServices services_;
  std::unique_ptr<Tarq7PNet> pnet_;
  std::unique_ptr<Tarq7IO> io_;
};

}  // namespace veltrano::trugo
