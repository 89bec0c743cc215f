// The handheld's own IPv4 addresses, as the set-up screen lists them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace veltrano::trugo::sync {

inline constexpr size_t kMaxOwnAddresses = 20;

using Ipv4Bytes = std::array<uint8_t, 4>;  // first to last byte

// The IPv4 addresses of the interfaces that are up, loopback left out, in the
// system's order; at most 20.
std::vector<Ipv4Bytes> OwnAddresses();

// The address the set-up screen proposes: the last one whose first byte is
// 168, 172 or 192; -1 when there is none.
int PreferredAddressIndex(const std::vector<Ipv4Bytes>& addresses);

}  // namespace veltrano::trugo::sync
