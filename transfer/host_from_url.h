// Host parts of URLs for the transfer methods.
#pragma once

#include <string>

namespace veltrano::transfer {

// The host part as callers of HostfromURL know it: everything after the
// first "://" (when present) up to the first "/". A user part or a port
// stays in it ("user@host:8080").
std::string HostfromURL(const std::string& url);

// The name to send echo requests to: the host part without a user part
// ("user:pw@") and without a port (":8080"); a bracketed IPv6 address loses
// its brackets.
std::string PingTarget(const std::string& host_part);

}  // namespace veltrano::transfer
