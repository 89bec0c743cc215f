// The readers a user can choose from: five fixed entries that name a reader
// kind, then the Bluetooth devices the device's Bluetooth stack has paired,
// read from the stack's keys in the registry. Also the reader kind a device
// name selects.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry/registry.h"

namespace veltrano::trugo {

inline constexpr std::string_view kBroadcomDevicesKey = "HKEY_LOCAL_MACHINE\\Software\\Broadcom\\BtConfig\\Devices";
inline constexpr std::string_view kWidcommDevicesKey = "HKEY_LOCAL_MACHINE\\Software\\Widcomm\\BtConfig\\Devices";

struct ReaderDeviceEntry {
  std::string address;
  std::string name;
  bool operator==(const ReaderDeviceEntry&) const = default;
};

class ReaderDeviceList {
 public:
  static constexpr size_t kCapacity = 40;
  static constexpr size_t kFixedCount = 5;

  void Clear() { entries_.clear(); }
  // Adds the entry; false (and nothing added) when the list is full.
  bool Add(std::string address, std::string name);
  void AddFixedEntries();

  const std::vector<ReaderDeviceEntry>& entries() const { return entries_; }
  int16_t count() const { return static_cast<int16_t>(entries_.size()); }
  bool empty() const { return entries_.empty(); }
  bool Contains(std::string_view address) const;

 private:
  std::vector<ReaderDeviceEntry> entries_;
};

// Walks one key of a Bluetooth stack: its subkeys first, depth first, then
// its own values; a binary value "Name" adds an entry with the key's own name
// as the address and the data, as 8-bit text up to its first zero byte, as
// the name. A key that cannot be read adds nothing. Returns how many entries
// were added.
int ReadBtDevices(const registry::Registry& registry, std::string_view key, ReaderDeviceList& list);

// The fixed entries, then the devices of the Broadcom stack, or of the
// Widcomm stack when the Broadcom key added none.
ReaderDeviceList BuildReaderDeviceList(const registry::Registry& registry);

// The addresses "0".."4" of the fixed entries: they select a reader kind,
// not a Bluetooth device.
bool IsFixedReaderAddress(std::string_view address);

// The reader kind a device name selects, and the identification text that
// goes with it (unchanged for the own protocol). Case-sensitive "contains".
struct ReaderKindChoice {
  int16_t kind = 0;
  const char* id_text = nullptr;  // null: keep the identification text
};
ReaderKindChoice ReaderKindFromName(std::string_view name);

// The device list and the selected Bluetooth address as the reader set-up
// left them; used by the user-interface thread only.
struct ReaderSelection {
  ReaderDeviceList devices;
  std::string bluetooth_address;  // empty: no device selected
};
ReaderSelection& ProcessReaderSelection();

}  // namespace veltrano::trugo
