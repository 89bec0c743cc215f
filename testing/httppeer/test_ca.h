// Certificates for TLS tests, made with the openssl command at test time:
// a root CA, optional intermediates and a server certificate for
// "localhost" and 127.0.0.1, plus a self-signed server certificate.
#pragma once

#include <filesystem>
#include <string>

#include "platform/base/status.h"

namespace veltrano::testing {

struct ServerCertificate {
  std::filesystem::path chain;  // the server certificate, then its intermediates (PEM)
  std::filesystem::path key;    // its private key (PEM)
};

class TestCa {
 public:
  // Makes a root CA in `folder` (created when missing).
  static Result<TestCa> Create(const std::filesystem::path& folder);

  // The root certificate (PEM) clients are told to trust.
  const std::filesystem::path& root() const { return root_; }

  // A server certificate named `name` for `host` (DNS name) and 127.0.0.1,
  // signed through `intermediates` CA certificates below the root.
  Result<ServerCertificate> IssueServer(const std::string& name, const std::string& host, int intermediates) const;

  // A self-signed server certificate for `host` and 127.0.0.1, outside this CA.
  Result<ServerCertificate> SelfSigned(const std::string& name, const std::string& host) const;

 private:
  explicit TestCa(std::filesystem::path folder) : folder_(std::move(folder)) {}
  Status MakeRoot();

  std::filesystem::path folder_;
  std::filesystem::path root_;
  std::filesystem::path root_key_;
};

}  // namespace veltrano::testing
