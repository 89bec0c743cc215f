/*
 * Table-driven checks of HostfromURL and PingTarget that print the failing input beside the
 * expected value.
 */
#include "transfer/host_from_url.h"

#include <gtest/gtest.h>

namespace veltrano::transfer {
namespace {

TEST(HostfromURL, KeepsWhatCallersRelyOn) {
  // A user part and a port survive HostfromURL; only the scheme and the path are removed.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"http://www.example.com/path/file.htm", "www.example.com"},
      {"www.example.com", "www.example.com"},
      {"https://www.example.com", "www.example.com"},
      {"http://www.example.com:8080/path", "www.example.com:8080"},
      {"ftp://user:pw@host.dk/x", "user:pw@host.dk"},
      {"", ""},
      {"host/path://odd", "odd"},  // the first "://" counts wherever it stands
  };
  for (const auto& [url, host] : cases) EXPECT_EQ(HostfromURL(url), host) << url;
}

TEST(PingTarget, DropsUserAndPort) {
  // Removing brackets also drops the port that follows them; a bare IPv6 address and an IPv4
  // address pass through whole.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"www.example.com:8080", "www.example.com"},
      {"user:pw@host.dk", "host.dk"},
      {"user@host.dk:21", "host.dk"},
      {"[::1]:443", "::1"},
      {"::1", "::1"},
      {"127.0.0.1", "127.0.0.1"},
      {"", ""},
  };
  for (const auto& [host, target] : cases) EXPECT_EQ(PingTarget(host), target) << host;
}

}  // namespace
}  // namespace veltrano::transfer
