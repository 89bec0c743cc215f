/*
 * Lists the handheld's IPv4 interface addresses as four bytes each by walking the getifaddrs list,
 * and picks the one the set-up screen proposes by looking only at each address's first byte.
 */
#include "handheld/devices/sync/own_addresses.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

namespace veltrano::trugo::sync {

std::vector<Ipv4Bytes> OwnAddresses() {
  std::vector<Ipv4Bytes> addresses;
  ifaddrs* list = nullptr;
  // When getifaddrs fails no list is returned, so there is nothing to free and the empty vector
  // goes back.
  if (::getifaddrs(&list) != 0) return addresses;
  for (const ifaddrs* it = list; it && addresses.size() < kMaxOwnAddresses; it = it->ifa_next) {
    if (!it->ifa_addr || it->ifa_addr->sa_family != AF_INET) continue;
    if (!(it->ifa_flags & IFF_UP) || (it->ifa_flags & IFF_LOOPBACK)) continue;
    const uint32_t host = ntohl(reinterpret_cast<const sockaddr_in*>(it->ifa_addr)->sin_addr.s_addr);
    addresses.push_back({static_cast<uint8_t>(host >> 24), static_cast<uint8_t>(host >> 16),
                         static_cast<uint8_t>(host >> 8), static_cast<uint8_t>(host)});
  }
  ::freeifaddrs(list);
  return addresses;
}

int PreferredAddressIndex(const std::vector<Ipv4Bytes>& addresses) {
  int chosen = -1;
  for (size_t i = 0; i < addresses.size(); ++i) {
    const uint8_t first = addresses[i][0];
    // There is no break, so a later match overwrites an earlier one and the last match wins: for
    // {10.x, 192.x, 172.x} the result is 2.
    if (first == 168 || first == 172 || first == 192) chosen = static_cast<int>(i);
  }
  return chosen;
}

}  // namespace veltrano::trugo::sync
