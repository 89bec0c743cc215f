/*
 * Test fixture that runs the same Python peer script twice: once over plain HTTP and once over TLS
 * with a server certificate from a fresh CA. Both processes share the login and the optional
 * scenario file. Services points the portal and web service at the plain peer and the site and
 * Tican proxy at the TLS peer. Log joins both JSONL logs, and RequestLines pulls the request_line
 * value out of each entry.
 */
#include "settlement/testing/slaughter_peers.h"

#include <fstream>
#include <sstream>

namespace veltrano::settlement {
namespace {

namespace fs = std::filesystem;

// A log that does not exist yet (no request came) reads empty.
std::string ReadIfPresent(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

SlaughterPeers::SlaughterPeers(const fs::path& folder, const std::string& scenario) : folder_(folder) {
  fs::create_directories(folder_);
  std::vector<std::string> common = {"--user", kUser, "--password", kPassword};
  if (!scenario.empty()) {
    // The scenario text goes to a file inside the folder, and both peers get its path.
    std::ofstream(folder_ / "scenario.json", std::ios::binary) << scenario;
    common.insert(common.end(), {"--scenario", (folder_ / "scenario.json").string()});
  }
  Result<testing::TestCa> ca = testing::TestCa::Create(folder_ / "ca");
  // If the CA or the certificate cannot be made, no peer is started and ok() stays false.
  if (!ca.ok()) return;
  ca_.emplace(std::move(ca).value());
  // The certificate is issued for "localhost", which is why Services names the TLS peer by that
  // host while the plain peer uses 127.0.0.1.
  Result<testing::ServerCertificate> cert = ca_->IssueServer("services", "localhost", 1);
  if (!cert.ok()) return;

  std::vector<std::string> plain_args = common;
  plain_args.insert(plain_args.end(), {"--log", (folder_ / "plain.jsonl").string()});
  std::vector<std::string> tls_args = common;
  tls_args.insert(tls_args.end(), {"--log", (folder_ / "tls.jsonl").string(), "--cert", cert->chain.string(),
                                   "--key", cert->key.string()});
  Result<testsupport::PythonPeer> plain =
      testsupport::PythonPeer::Start("testing/slaughterpeer/slaughterpeer.py", plain_args);
  Result<testsupport::PythonPeer> tls = testsupport::PythonPeer::Start("testing/slaughterpeer/slaughterpeer.py", tls_args);
  if (plain.ok()) plain_.emplace(std::move(plain).value());
  if (tls.ok()) tls_.emplace(std::move(tls).value());
}

ServiceSettings SlaughterPeers::Services() const {
  ServiceSettings services;
  // A peer that did not start shows up as port 0.
  std::string plain = "http://127.0.0.1:" + std::to_string(plain_ ? plain_->port() : 0);
  std::string tls = "https://localhost:" + std::to_string(tls_ ? tls_->port() : 0);
  services.portal = plain;
  services.web_service = plain;
  services.site = tls;
  services.tican_proxy = tls;
  // An empty CA path is given when the CA could not be made.
  services.extra_ca_file = ca_ ? ca_->root().string() : "";
  services.connect_timeout = std::chrono::seconds(30);
  services.request_timeout = std::chrono::seconds(60);
  return services;
}

std::string SlaughterPeers::Log() const { return ReadIfPresent(folder_ / "plain.jsonl") + ReadIfPresent(folder_ / "tls.jsonl"); }

std::vector<std::string> SlaughterPeers::RequestLines() const {
  std::vector<std::string> lines;
  std::istringstream log(Log());
  std::string entry;
  // This matches only entries written with one space after the colon; the value is taken up to the
  // next double quote.
  const std::string key = "\"request_line\": \"";
  while (std::getline(log, entry)) {
    size_t at = entry.find(key);
    // Log entries without a request line are skipped.
    if (at == std::string::npos) continue;
    at += key.size();
    lines.push_back(entry.substr(at, entry.find('"', at) - at));
  }
  return lines;
}

}  // namespace veltrano::settlement
