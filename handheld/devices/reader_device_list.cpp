/*
 * Builds the list of readers a user can choose. It holds five fixed entries, then devices found by
 * walking a Bluetooth stack's registry keys, where each binary Name value adds an entry whose
 * address is the last part of its key's path. The list is capped at kCapacity entries, and
 * additions past the cap are refused without error. Walk's count of added entries tells
 * BuildReaderDeviceList whether to fall back to the Widcomm key.
 */
#include "handheld/devices/reader_device_list.h"

#include <algorithm>

#include "handheld/devices/reader_types.h"
#include "platform/base/byte_order.h"

namespace veltrano::trugo {
namespace {

// Bluetooth stacks keep one level of device keys; deeper walking is only a
// guard against a damaged registry.
constexpr int kMaxDepth = 16;

std::string LastPart(std::string_view key) {
  // For example, "...\\Devices\\001122aabbcc" gives "001122aabbcc"; a key with no backslash is
  // returned whole.
  const size_t slash = key.rfind('\\');
  return std::string(slash == std::string_view::npos ? key : key.substr(slash + 1));
}

int Walk(const registry::Registry& registry, const std::string& key, ReaderDeviceList& list, int depth) {
  // The starting key is depth 0, so keys down to 16 levels below it are read.
  if (depth > kMaxDepth) return 0;
  int added = 0;
  auto subkeys = registry.EnumKeys(key);
  // A key whose subkeys cannot be listed is skipped entirely, values included.
  if (!subkeys.ok()) return 0;
  for (const std::string& subkey : *subkeys) added += Walk(registry, key + "\\" + subkey, list, depth + 1);
  auto values = registry.EnumValues(key);
  if (!values.ok()) return added;
  for (const auto& [name, value] : *values) {
    if (name != "Name" || value.type != registry::ValueType::kBinary) continue;
    // An entry refused because the list is full is not counted.
    if (list.Add(LastPart(key), LoadFixedText(value.binary))) ++added;
  }
  return added;
}

}  // namespace

bool ReaderDeviceList::Add(std::string address, std::string name) {
  if (entries_.size() >= kCapacity) return false;
  entries_.push_back({std::move(address), std::move(name)});
  return true;
}

void ReaderDeviceList::AddFixedEntries() {
  Add("0", "IsoReader");
  Add("1", "AllflexBT");
  Add("2", "MultiReader");
  Add("3", "Destron DTR-1");
  Add("4", "PSION AIR200");
}

bool ReaderDeviceList::Contains(std::string_view address) const {
  return std::any_of(entries_.begin(), entries_.end(), [&](const auto& e) { return e.address == address; });
}

int ReadBtDevices(const registry::Registry& registry, std::string_view key, ReaderDeviceList& list) {
  return Walk(registry, std::string(key), list, 0);
}

ReaderDeviceList BuildReaderDeviceList(const registry::Registry& registry) {
  ReaderDeviceList list;
  list.AddFixedEntries();
  // The Widcomm key is read whenever the Broadcom walk added nothing: a missing key, no Name
  // values, or a list that was already full.
  if (ReadBtDevices(registry, kBroadcomDevicesKey, list) == 0) ReadBtDevices(registry, kWidcommDevicesKey, list);
  return list;
}

bool IsFixedReaderAddress(std::string_view address) {
  // Exactly one character from '0' to '4'; "04", "5" and "" are all false.
  return address.size() == 1 && address[0] >= '0' && address[0] <= '4';
}

ReaderKindChoice ReaderKindFromName(std::string_view name) {
  // Tested one after the other; a name holding two words takes the later.
  ReaderKindChoice choice;
  const auto has = [&](std::string_view word) { return name.find(word) != std::string_view::npos; };
  // Each test overwrites the last, so "Allflex MultiReader" yields MultiReader. A name matching
  // none returns kind 0 with a null id_text.
  if (has("Allflex")) choice = {kReaderAllflex, "AllflexBT3"};
  if (has("MultiReader")) choice = {kReaderMultiReader, "MultiReader 0.9:  "};
  if (has("DTR-1")) choice = {kReaderDestron, "Destron   DTR-1"};
  if (has("AIR200")) choice = {kReaderPsion, "PSION     AIR200"};
  return choice;
}

ReaderSelection& ProcessReaderSelection() {
  // A function-local static, created on the first call and shared by every later caller.
  static ReaderSelection selection;
  return selection;
}

}  // namespace veltrano::trugo
