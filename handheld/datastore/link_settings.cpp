/*
 * Reads the settings of the two network links from the registry into socket addresses, and writes
 * the gateway settings back. Every read goes through Query, so a registry error, a missing value
 * and a value of the wrong type all count as absent. Each read stops at the first absent value and
 * keeps what it filled in up to then.
 */
#include "handheld/datastore/link_settings.h"

#include <arpa/inet.h>

#include <optional>
#include <string>

namespace veltrano::trugo {
namespace {

// At most this many characters of "Ip" are handed to inet_pton.
constexpr size_t kIpTextRoom = 40;

std::string KeyOf(std::string_view name) { return std::string(kTrugoRegistryKey) + std::string(name); }

std::optional<registry::RegistryValue> Query(const registry::Registry& registry, const std::string& key,
                                             std::string_view name) {
  auto value = registry.QueryValue(key, name);
  if (!value.ok() || !value->has_value()) return std::nullopt;
  return **value;
}

std::optional<uint32_t> QueryDword(const registry::Registry& registry, const std::string& key,
                                   std::string_view name) {
  auto value = Query(registry, key, name);
  if (!value || value->type != registry::ValueType::kDword) return std::nullopt;
  return value->dword;
}

// "Ip" as an IPv4 address (network byte order). A text that is no dotted
// address leaves the link unconfigured rather than aiming it anywhere.
std::optional<in_addr> QueryAddress(const registry::Registry& registry, const std::string& key) {
  auto value = Query(registry, key, "Ip");
  if (!value || value->type != registry::ValueType::kString) return std::nullopt;
  const std::string text = value->text.substr(0, kIpTextRoom);
  in_addr address{};
  if (inet_pton(AF_INET, text.c_str(), &address) != 1) return std::nullopt;
  return address;
}

bool LastByteSet(const in_addr& address) { return (ntohl(address.s_addr) & 0xFF) != 0; }

}  // namespace

SyncLinkSettings ReadSyncSettings(const registry::Registry& registry) {
  SyncLinkSettings settings;
  // The family is set before any check, so even an unconfigured link comes back as AF_INET.
  settings.SyncServerAddress.sin_family = AF_INET;
  const std::string key = KeyOf("VeltSync");
  const std::optional<in_addr> address = QueryAddress(registry, key);
  if (!address) return settings;
  settings.SyncServerAddress.sin_addr = *address;
  const std::optional<uint32_t> port = QueryDword(registry, key, "Port");
  if (!port) return settings;
  // The address and port are stored even when the mode stays off. The mask tests the same 16 bits
  // that the cast keeps, so a value of 0x10000 counts as port 0.
  settings.SyncServerAddress.sin_port = htons(static_cast<uint16_t>(*port));
  if ((*port & 0xFFFF) != 0 && LastByteSet(*address)) {
    settings.NetworkSyncMode = true;
    // Timeout is read only when the mode is on; otherwise it keeps its default of 3.
    settings.Timeout = static_cast<int32_t>(QueryDword(registry, key, "Timeout").value_or(kDefaultSyncTimeout));
  }
  return settings;
}

bool ReadFeedNodeSettings(const registry::Registry& registry, std::string_view kind_name,
                          FeedNodeSettings& settings) {
  // Clearing first means a failed read leaves no address from an earlier call in the same
  // settings.
  settings.FeedNodeAddress = sockaddr_in{};
  settings.FeedNodeAddress.sin_family = AF_INET;
  settings.FeedNodeAddress.sin_port = htons(kFeedNodePort);
  const std::string key = KeyOf(kind_name);
  const std::optional<in_addr> address = QueryAddress(registry, key);
  if (!address) return false;
  // The address is kept even when Node then rules the gateway out.
  settings.FeedNodeAddress.sin_addr = *address;
  const std::optional<uint32_t> node = QueryDword(registry, key, "Node");
  if (!node || *node == 0 || !LastByteSet(*address)) return false;
  settings.FeedNodeNumber = static_cast<int16_t>(*node);
  return true;
}

void WriteFeedNodeSettings(registry::Registry& registry, std::string_view kind_name,
                           const FeedNodeSettings& settings) {
  char text[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &settings.FeedNodeAddress.sin_addr, text, sizeof text);
  // Both values go under one key, and their results are ignored. The node number is widened
  // through int32_t, so -2 is stored as 0xFFFFFFFE.
  const std::string key = KeyOf(kind_name);
  (void)registry.SetValue(key, "Ip", registry::RegistryValue::String(text));
  (void)registry.SetValue(key, "Node",
                          registry::RegistryValue::Dword(static_cast<uint32_t>(static_cast<int32_t>(settings.FeedNodeNumber))));
}

}  // namespace veltrano::trugo
