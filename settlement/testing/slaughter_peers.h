// Test fixture: the settlement services of testing/slaughterpeer, one plain
// HTTP and one HTTPS process, with a CA made for the run.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "settlement/service_settings.h"
#include "testing/httppeer/test_ca.h"
#include "testing/support/python_peer.h"

namespace veltrano::settlement {

class SlaughterPeers {
 public:
  // Starts both peers with the login user/password; `scenario` is the JSON
  // text of their answers (may be empty). Requests are logged in `folder`.
  SlaughterPeers(const std::filesystem::path& folder, const std::string& scenario = {});

  bool ok() const { return plain_.has_value() && tls_.has_value(); }
  // The four services at the two peers, trusting the run's CA.
  ServiceSettings Services() const;
  // The request lines ("GET /... HTTP/1.1") both peers received, in order of
  // arrival per peer: the plain peer's first.
  std::vector<std::string> RequestLines() const;
  // The raw JSON log lines of both peers.
  std::string Log() const;

  static constexpr char kUser[] = "bruger";
  static constexpr char kPassword[] = "p&ss#1";

 private:
  std::filesystem::path folder_;
  std::optional<testing::TestCa> ca_;
  std::optional<testsupport::PythonPeer> plain_;
  std::optional<testsupport::PythonPeer> tls_;
};

}  // namespace veltrano::settlement
