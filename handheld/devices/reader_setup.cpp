/*
 * Holds the process-wide reader state: an installed environment, a holder that owns the single
 * IsoReader, and theIsoReader, a non-owning pointer to it. SetUpReaders rebuilds the device list
 * first, then creates, reconfigures or ends the reader according to the tag format, and finally
 * passes the I/O settings to io_links. EndReaders clears the pointer, destroys the reader and sets
 * the I/O links to none.
 */
#include "handheld/devices/reader_setup.h"

#include <memory>

#include "handheld/datastore/data_file_set.h"

namespace veltrano::trugo {

IsoReader* theIsoReader = nullptr;

namespace {

// The only owner of the reader. theIsoReader is cleared before each reset, so it never points at a
// destroyed reader.
std::unique_ptr<IsoReader>& IsoReaderHolder() {
  static std::unique_ptr<IsoReader> holder;
  return holder;
}

}  // namespace

void InstallReaderEnvironment(ReaderEnvironment environment) { ProcessReaderEnvironment() = std::move(environment); }

ReaderEnvironment& ProcessReaderEnvironment() {
  static ReaderEnvironment environment;
  return environment;
}

ReaderSelection& ActiveReaderSelection() {
  ReaderEnvironment& environment = ProcessReaderEnvironment();
  // Falls back to the process selection when the environment names none; tests point it at their
  // own.
  return environment.services.selection ? *environment.services.selection : ProcessReaderSelection();
}

void StartWorkerThread(IsoReader& reader) { reader.Start(); }

void SetUpReaders() {
  const HandheldSettings& settings = ProcessDataFileSet().settings();
  SetUpReaders(settings.reader, settings.BluetoothAddress);
}

void SetUpReaders(const ReaderSettings& settings, std::string_view bluetooth_address) {
  ReaderEnvironment& environment = ProcessReaderEnvironment();
  ReaderSelection& selection = ActiveReaderSelection();
  // Without a registry, the list holds only the fixed entries.
  if (environment.registry) {
    selection.devices = BuildReaderDeviceList(*environment.registry);
  } else {
    selection.devices.Clear();
    selection.devices.AddFixedEntries();
  }
  selection.bluetooth_address = std::string(bluetooth_address);

  if (settings.tag_format < 1) {
    // The pointer goes at once; the thread ends at its next step.
    theIsoReader = nullptr;
    IsoReaderHolder().reset();
  } else {
    // An address that is no longer paired is dropped (in memory only).
    if (!selection.bluetooth_address.empty() && !selection.devices.Contains(selection.bluetooth_address)) {
      selection.bluetooth_address.clear();
    }
    // Only the first call creates the reader and starts its thread. Later calls keep the same
    // object and only change its settings.
    if (!IsoReaderHolder()) {
      IsoReaderHolder() = std::make_unique<IsoReader>(environment.services);
      StartWorkerThread(*IsoReaderHolder());
    }
    theIsoReader = IsoReaderHolder().get();
    theIsoReader->SetSettings(settings.port, settings.turn_off_seconds, settings.tag_format);
  }
  // The I/O links are set up whether or not a tag reader exists.
  if (environment.io_links) environment.io_links->SetUp(settings.io_device, settings.io_port);
}

void EndReaders() {
  theIsoReader = nullptr;
  IsoReaderHolder().reset();
  // Device 0 with an empty port tells the links that there is no I/O device.
  if (ProcessReaderEnvironment().io_links) ProcessReaderEnvironment().io_links->SetUp(0, {});
}

}  // namespace veltrano::trugo
