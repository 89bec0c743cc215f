/*
 * Two string cutters: HostfromURL removes a scheme and everything from the first '/', and
 * PingTarget then strips a user part, a port and IPv6 brackets. Neither validates its input.
 */
#include "transfer/host_from_url.h"

namespace veltrano::transfer {

std::string HostfromURL(const std::string& url) {
  std::string rest = url;
  if (auto scheme_end = rest.find("://"); scheme_end != std::string::npos) rest.erase(0, scheme_end + 3);
  if (auto slash = rest.find('/'); slash != std::string::npos) rest.erase(slash);
  return rest;
}

std::string PingTarget(const std::string& host_part) {
  std::string host = host_part;
  // Uses the last '@', so "user:p@ss@host" gives "host".
  if (auto at = host.rfind('@'); at != std::string::npos) host.erase(0, at + 1);
  if (!host.empty() && host.front() == '[') {
    auto close = host.find(']');
    // Without a closing ']' everything after the '[' is kept.
    return close == std::string::npos ? host.substr(1) : host.substr(1, close - 1);
  }
  // One colon is a port; several mean a bare IPv6 address, left whole.
  if (auto colon = host.find(':'); colon != std::string::npos && host.find(':', colon + 1) == std::string::npos) {
    host.erase(colon);
  }
  return host;
}

}  // namespace veltrano::transfer
