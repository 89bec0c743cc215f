/*
 * Protects short byte strings with AES-256-GCM under a key file owned by the current user. Open
 * creates the key file when nothing exists at the path, then reads it with checks on type, owner,
 * mode and size. Protect produces Base64 of a version byte, a random nonce, the ciphertext and the
 * tag. Unprotect reverses this and fails unless the tag verifies under this key.
 */
#include "platform/dpapi/data_protector.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/dpapi/base64.h"

namespace veltrano::dpapi {
namespace {

namespace fs = std::filesystem;

// The version byte is also fed to GCM as additional authenticated data, so changing it breaks the
// tag.
constexpr unsigned char kVersion = 0x01;
// A fresh random 12-byte nonce is drawn for every Protect call.
constexpr size_t kNonceSize = 12;
constexpr size_t kTagSize = 16;

std::string Errno(const std::string& what) { return what + ": " + std::strerror(errno); }

struct CipherCtxFree {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree>;

// Owns a descriptor and closes it on scope exit. Copying is deleted so a descriptor is never
// closed twice.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

Status ReadKey(const fs::path& path, std::array<unsigned char, DataProtector::kKeySize>& key) {
  // O_NOFOLLOW makes the open fail when the last path component is a symbolic link.
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (fd.get() < 0) return Status::IoError(Errno("cannot open key file " + path.string()));
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) return Status::IoError(Errno("cannot read key file " + path.string()));
  if (!S_ISREG(info.st_mode)) return Status::InvalidArgument("key file " + path.string() + " is not a plain file");
  if (info.st_uid != ::geteuid()) {
    return Status::InvalidArgument("key file " + path.string() + " belongs to another user");
  }
  // Any group or other bit is refused. A file with mode 0640 is reported as "has mode 0640".
  if ((info.st_mode & 077) != 0) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(info.st_mode & 07777));
    return Status::InvalidArgument("key file " + path.string() + " has mode " + mode +
                                   "; only its owner may read it (mode 0600)");
  }
  // The size must equal the key size exactly, so a truncated or padded file is reported as
  // corruption.
  if (info.st_size != static_cast<off_t>(key.size())) {
    return Status::Corruption("key file " + path.string() + " has the wrong size");
  }
  size_t got = 0;
  // The loop handles short reads and retries after EINTR. End of file before the key is complete
  // is an error.
  while (got < key.size()) {
    ssize_t n = ::read(fd.get(), key.data() + got, key.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return Status::IoError(Errno("cannot read key file " + path.string()));
    got += static_cast<size_t>(n);
  }
  return Status::Ok();
}

// Writes a new key to a private temporary file and links it in under the
// final name, so a second process creating the key at the same moment never
// sees a half-written file: the loser of the race reads the winner's key.
Status CreateKey(const fs::path& path) {
  std::error_code ec;
  fs::path folder = path.parent_path();
  // Only a folder created here is set to owner-only access; an existing folder keeps its mode.
  if (!folder.empty() && !fs::exists(folder, ec)) {
    fs::create_directories(folder, ec);
    if (ec) return Status::IoError("cannot create " + folder.string() + ": " + ec.message());
    fs::permissions(folder, fs::perms::owner_all, ec);
  }
  std::array<unsigned char, DataProtector::kKeySize> key{};
  if (RAND_bytes(key.data(), static_cast<int>(key.size())) != 1) {
    return Status::IoError("no random bytes for a new key");
  }
  std::string temp_name = path.string() + ".new-XXXXXX";
  // mkstemp fills in the XXXXXX and creates the file exclusively, so two processes never share a
  // temporary file.
  int raw = ::mkstemp(temp_name.data());
  if (raw < 0) return Status::IoError(Errno("cannot create key file in " + folder.string()));
  Status status;
  {
    Fd fd(raw);
    // fsync runs before the link, so the final name never refers to unwritten contents.
    if (::fchmod(fd.get(), 0600) != 0 || ::write(fd.get(), key.data(), key.size()) != ssize_t(key.size()) ||
        ::fsync(fd.get()) != 0) {
      status = Status::IoError(Errno("cannot write key file " + temp_name));
    }
  }
  // EEXIST means another process linked its key first. That is treated as success, and Open then
  // reads that key.
  if (status.ok() && ::link(temp_name.c_str(), path.c_str()) != 0 && errno != EEXIST) {
    status = Status::IoError(Errno("cannot create key file " + path.string()));
  }
  ::unlink(temp_name.c_str());
  // The local copy of the key is wiped before returning.
  OPENSSL_cleanse(key.data(), key.size());
  return status;
}

}  // namespace

// Uses XDG_CONFIG_HOME when it is set and not empty, otherwise HOME/.config, and ./.config when
// HOME is unset.
fs::path DefaultKeyPath() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  fs::path base;
  if (config != nullptr && config[0] != '\0') {
    base = config;
  } else {
    const char* home = std::getenv("HOME");
    base = fs::path(home != nullptr ? home : ".") / ".config";
  }
  return base / "veltrano" / "dpapi.key";
}

Result<DataProtector> DataProtector::Open(const fs::path& key_file) {
  std::error_code ec;
  // symlink_status counts even a dangling symbolic link as present. In that case no key is
  // created, and ReadKey then refuses the link.
  if (!fs::exists(fs::symlink_status(key_file, ec))) {
    if (Status s = CreateKey(key_file); !s.ok()) return s;
  }
  std::array<unsigned char, kKeySize> key{};
  if (Status s = ReadKey(key_file, key); !s.ok()) return s;
  DataProtector protector(key);
  // The protector keeps its own copy, so the local array can be wiped.
  OPENSSL_cleanse(key.data(), key.size());
  return protector;
}

Result<std::string> DataProtector::Protect(std::string_view bytes) const {
  // The blob is 1 + 12 + n + 16 bytes. Protecting 5 bytes gives 34 bytes, which becomes 48 Base64
  // characters.
  std::string blob(1 + kNonceSize + bytes.size() + kTagSize, '\0');
  auto* out = reinterpret_cast<unsigned char*>(blob.data());
  out[0] = kVersion;
  if (RAND_bytes(out + 1, kNonceSize) != 1) return Status::IoError("no random bytes for a nonce");
  CipherCtx ctx(EVP_CIPHER_CTX_new());
  int len = 0;
  // The first update, with no output buffer, passes the version byte as additional data. GCM adds
  // no padding, so Final writes nothing and the tag is placed right after the ciphertext.
  bool ok = ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key_.data(), out + 1) == 1 &&
            EVP_EncryptUpdate(ctx.get(), nullptr, &len, out, 1) == 1 &&
            EVP_EncryptUpdate(ctx.get(), out + 1 + kNonceSize, &len,
                              reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size())) ==
                1 &&
            EVP_EncryptFinal_ex(ctx.get(), out + 1 + kNonceSize + len, &len) == 1 &&
            EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, out + 1 + kNonceSize + bytes.size()) == 1;
  if (!ok) return Status::IoError("encryption failed");
  return Base64Encode(blob);
}

Result<std::string> DataProtector::Unprotect(std::string_view text) const {
  std::optional<std::string> blob = Base64Decode(text);
  // The minimum is 29 bytes, which is the empty plaintext. Bad Base64, a short blob and a wrong
  // version byte all give the same error.
  if (!blob || blob->size() < 1 + kNonceSize + kTagSize || static_cast<unsigned char>((*blob)[0]) != kVersion) {
    return Status::Corruption("not a protected text");
  }
  const auto* in = reinterpret_cast<const unsigned char*>(blob->data());
  size_t data_size = blob->size() - 1 - kNonceSize - kTagSize;
  std::string bytes(data_size, '\0');
  std::array<unsigned char, kTagSize> tag{};
  // The tag is copied out because GCM must be given it before DecryptFinal can verify.
  std::memcpy(tag.data(), in + 1 + kNonceSize + data_size, kTagSize);
  CipherCtx ctx(EVP_CIPHER_CTX_new());
  int len = 0;
  bool ok = ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key_.data(), in + 1) == 1 &&
            EVP_DecryptUpdate(ctx.get(), nullptr, &len, in, 1) == 1 &&
            EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(bytes.data()), &len, in + 1 + kNonceSize,
                              static_cast<int>(data_size)) == 1 &&
            EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, tag.data()) == 1 &&
            EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(bytes.data()) + len, &len) == 1;
  // A changed version byte, nonce, ciphertext or tag, or a different key, makes DecryptFinal fail,
  // and the decrypted bytes are discarded.
  if (!ok) return Status::Corruption("protected text was changed or belongs to another key");
  return bytes;
}

}  // namespace veltrano::dpapi
