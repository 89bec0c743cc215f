// The handheld's two network links keep their settings in the registry, so
// they survive a synchronisation that replaces the data files:
//   HKLM\Software\Veltrano\Trugo\VeltSync   "Ip" (text), "Port", "Timeout"
//   HKLM\Software\Veltrano\Trugo\<barn kind> "Ip" (text), "Node"
#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <string_view>

#include "platform/registry/registry.h"

namespace veltrano::trugo {

inline constexpr std::string_view kTrugoRegistryKey = "HKEY_LOCAL_MACHINE\\Software\\Veltrano\\Trugo\\";
inline constexpr uint16_t kFeedNodePort = 34378;
inline constexpr int32_t kDefaultSyncTimeout = 3;

struct SyncLinkSettings {
  sockaddr_in SyncServerAddress{};  // AF_INET; port and address in network byte order
  int32_t Timeout = kDefaultSyncTimeout;  // receive time-out in seconds
  bool NetworkSyncMode = false;         // synchronisation over the network is configured
};

struct FeedNodeSettings {
  sockaddr_in FeedNodeAddress{};  // the gateway: AF_INET, port 34378
  int16_t FeedNodeNumber = 0;       // the feeding node behind it
};

// Reads the synchronisation link. The mode is on only when "Ip" is a dotted
// IPv4 address whose last byte is not 0 and "Port" is not 0; "Timeout" is
// then read (3 when missing). Whatever is missing leaves the link off.
SyncLinkSettings ReadSyncSettings(const registry::Registry& registry);

// Reads the gateway of a barn kind into `settings` (address cleared first,
// port 34378). True when "Ip" is a usable address and "Node" is not 0; the
// node number is then taken.
bool ReadFeedNodeSettings(const registry::Registry& registry, std::string_view kind_name,
                          FeedNodeSettings& settings);

// Stores the gateway's address (dotted text) and node number for a barn kind.
// Failures are ignored, as the caller has nothing to offer instead.
void WriteFeedNodeSettings(registry::Registry& registry, std::string_view kind_name,
                           const FeedNodeSettings& settings);

}  // namespace veltrano::trugo
