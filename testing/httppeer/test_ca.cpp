/*
 * Builds a throwaway certificate authority by running the openssl command once per step, each as
 * its own process. Create makes the folder and the root key and certificate before handing out a
 * TestCa. IssueServer then chains request and signing steps down through any intermediates to a
 * server certificate and writes a chain file. SelfSigned makes one certificate that has nothing to
 * do with that root. Keys are P-256 EC keys without a passphrase, certificates are valid for two
 * days, and every file goes into the one folder named after the caller's `name`.
 */
#include "testing/httppeer/test_ca.h"

#include <chrono>
#include <fstream>
#include <vector>

#include "platform/process/process.h"

namespace veltrano::testing {
namespace {

namespace fs = std::filesystem;

// Prepends "openssl" and waits up to 60 seconds. A failure of Run itself passes through unchanged;
// any other ending than a normal exit with code 0 becomes an IoError naming the subcommand, e.g.
// "openssl x509 failed".
Status RunOpenssl(const std::vector<std::string>& args) {
  std::vector<std::string> argv{"openssl"};
  argv.insert(argv.end(), args.begin(), args.end());
  Result<process::WaitResult> run = process::Run(argv, std::chrono::seconds(60));
  if (!run.ok()) return run.status();
  if (run->outcome != process::Outcome::kExited || run->exit_code != 0) {
    return Status::IoError("openssl " + args.front() + " failed");
  }
  return Status::Ok();
}

// Truncates any existing file. Checking the stream after close also catches a failure of the final
// flush.
Status WriteText(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  return out ? Status::Ok() : Status::IoError("cannot write " + path.string());
}

// Appends all of `from` in binary, so PEM blocks land byte for byte after what `to` already holds.
Status AppendFile(const fs::path& to, const fs::path& from) {
  std::ifstream in(from, std::ios::binary);
  std::ofstream out(to, std::ios::binary | std::ios::app);
  out << in.rdbuf();
  out.close();
  return out ? Status::Ok() : Status::IoError("cannot write " + to.string());
}

// Extensions for intermediate CA certificates, written to an .ext file by Sign.
const char kCaExtensions[] = "basicConstraints=critical,CA:TRUE\nkeyUsage=critical,keyCertSign,cRLSign\n";

std::string ServerExtensions(const std::string& host) {
  return "basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature,keyEncipherment\n"
         "extendedKeyUsage=serverAuth\nsubjectAltName=DNS:" + host + ",IP:127.0.0.1\n";
}

// A new key and a request for `subject` in folder/name.key and name.csr.
Status MakeRequest(const fs::path& folder, const std::string& name, const std::string& subject) {
  return RunOpenssl({"req", "-new", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-keyout",
                     (folder / (name + ".key")).string(), "-out", (folder / (name + ".csr")).string(), "-subj",
                     subject});
}

// Signs folder/name.csr with the given CA into folder/name.pem.
Status Sign(const fs::path& folder, const std::string& name, const fs::path& ca, const fs::path& ca_key,
            const std::string& extensions) {
  // Each signed name gets its own .ext and .srl file, so certificates issued in the same folder
  // never share a serial file.
  fs::path ext = folder / (name + ".ext");
  if (Status s = WriteText(ext, extensions); !s.ok()) return s;
  return RunOpenssl({"x509", "-req", "-in", (folder / (name + ".csr")).string(), "-CA", ca.string(), "-CAkey",
                     ca_key.string(), "-CAcreateserial", "-CAserial", (folder / (name + ".srl")).string(), "-out",
                     (folder / (name + ".pem")).string(), "-days", "2", "-sha256", "-extfile", ext.string()});
}

}  // namespace

Result<TestCa> TestCa::Create(const fs::path& folder) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return Status::IoError("cannot create " + folder.string() + ": " + ec.message());
  TestCa ca(folder);
  // The CA is returned only once its root exists, so root() and the issue methods always have a
  // root to work from.
  if (Status s = ca.MakeRoot(); !s.ok()) return s;
  return ca;
}

Status TestCa::MakeRoot() {
  root_ = folder_ / "root.pem";
  root_key_ = folder_ / "root.key";
  return RunOpenssl({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-keyout",
                     root_key_.string(), "-out", root_.string(), "-subj", "/CN=Veltrano Test Root", "-days", "2",
                     "-sha256", "-addext", "basicConstraints=critical,CA:TRUE", "-addext",
                     "keyUsage=critical,keyCertSign,cRLSign"});
}

Result<ServerCertificate> TestCa::IssueServer(const std::string& name, const std::string& host,
                                              int intermediates) const {
  // Starts at the root and moves down, each new intermediate becoming the issuer of the next. With
  // intermediates = 2 and name "srv": srv-ca1 is signed by the root, srv-ca2 by srv-ca1 and srv by
  // srv-ca2, leaving chain_above as [srv-ca2, srv-ca1]. Zero or a negative count keeps the root as
  // the direct issuer.
  fs::path issuer = root_;
  fs::path issuer_key = root_key_;
  std::vector<fs::path> chain_above;  // intermediates, nearest the server first
  for (int i = 1; i <= intermediates; ++i) {
    std::string ca_name = name + "-ca" + std::to_string(i);
    if (Status s = MakeRequest(folder_, ca_name, "/CN=" + ca_name); !s.ok()) return s;
    if (Status s = Sign(folder_, ca_name, issuer, issuer_key, kCaExtensions); !s.ok()) return s;
    issuer = folder_ / (ca_name + ".pem");
    issuer_key = folder_ / (ca_name + ".key");
    chain_above.insert(chain_above.begin(), issuer);
  }
  if (Status s = MakeRequest(folder_, name, "/CN=" + host); !s.ok()) return s;
  if (Status s = Sign(folder_, name, issuer, issuer_key, ServerExtensions(host)); !s.ok()) return s;
  ServerCertificate cert{folder_ / (name + "-chain.pem"), folder_ / (name + ".key")};
  // Empties the chain file first, so the appends below start from nothing even when a file of that
  // name is already there.
  if (Status s = WriteText(cert.chain, ""); !s.ok()) return s;
  // Chain order is the server certificate, then the intermediates nearest first. The root is left
  // out; clients get it through root().
  if (Status s = AppendFile(cert.chain, folder_ / (name + ".pem")); !s.ok()) return s;
  for (const fs::path& ca : chain_above) {
    if (Status s = AppendFile(cert.chain, ca); !s.ok()) return s;
  }
  return cert;
}

Result<ServerCertificate> TestCa::SelfSigned(const std::string& name, const std::string& host) const {
  fs::path ext = folder_ / (name + ".ext");
  if (Status s = WriteText(ext, ServerExtensions(host)); !s.ok()) return s;
  ServerCertificate cert{folder_ / (name + ".pem"), folder_ / (name + ".key")};
  // Signed with its own new key and no CA extensions, so a client that trusts only root() rejects
  // it.
  if (Status s = RunOpenssl({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes",
                             "-keyout", cert.key.string(), "-out", cert.chain.string(), "-subj", "/CN=" + host,
                             "-days", "2", "-sha256", "-addext", "subjectAltName=DNS:" + host + ",IP:127.0.0.1"});
      !s.ok()) {
    return s;
  }
  return cert;
}

}  // namespace veltrano::testing
