/*
 * Wraps one libcurl easy handle as an FTP session with a tracked working directory. Connect
 * configures the handle and probes the server with a no-body request; each later operation calls
 * Prepare to reset per-transfer options and set a URL, adds its own options and runs Perform.
 * Perform routes body data through WriteBody and ReadBody via a Transfer, gathers server reply
 * lines through OnHeader into replies_, lets abort_ stop a transfer through the progress callback,
 * and sorts failures into FtpFailure kinds. Paths are made absolute against cwd_ and sent whole
 * behind a %2F prefix.
 */
#include "transfer/ftp_client.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/inet/proxy_settings.h"
#include "transfer/replacing_file.h"

namespace veltrano::transfer {

namespace {

// Appends to transfer->text when it is set; otherwise it writes every byte to write_fd, retrying
// on EINTR and short writes. Returning 0 on a write error makes libcurl stop the transfer, and
// local_failed lets Perform report the errno instead of libcurl's code.
size_t WriteBody(char* data, size_t size, size_t count, void* user) {
  auto* transfer = static_cast<FtpClient::Transfer*>(user);
  const size_t bytes = size * count;
  if (transfer->text != nullptr) {
    transfer->text->append(data, bytes);
    return bytes;
  }
  size_t done = 0;
  while (done < bytes) {
    ssize_t written = ::write(transfer->write_fd, data + done, bytes - done);
    if (written < 0) {
      if (errno == EINTR) continue;
      transfer->local_failed = true;
      transfer->local_errno = errno;
      return 0;
    }
    done += static_cast<size_t>(written);
  }
  return bytes;
}

// A read of 0 at end of file tells libcurl the upload is complete; a read error sets local_failed
// and aborts the transfer.
size_t ReadBody(char* data, size_t size, size_t count, void* user) {
  auto* transfer = static_cast<FtpClient::Transfer*>(user);
  for (;;) {
    ssize_t got = ::read(transfer->read_fd, data, size * count);
    if (got >= 0) return static_cast<size_t>(got);
    if (errno == EINTR) continue;
    transfer->local_failed = true;
    transfer->local_errno = errno;
    return CURL_READFUNC_ABORT;
  }
}

// These codes mean the connection itself failed, so Perform reports them as kSocket together with
// the OS errno.
bool IsSocketFailure(CURLcode code) {
  switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_FTP_ACCEPT_FAILED:
    case CURLE_FTP_ACCEPT_TIMEOUT:
    case CURLE_FTP_CANT_GET_HOST:
    case CURLE_FTP_PORT_FAILED:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
      return true;
    default:
      return false;
  }
}

std::string ErrnoText(int error) { return std::strerror(error); }

}  // namespace

// Extracts the quoted path of a 257 reply, where a doubled quote stands for one quote. Example:
// 257 "/a""b" is current gives /a"b. It returns empty when the opening or the closing quote is
// missing.
std::string ParsePwdReply(const std::string& line) {
  auto open = line.find('"');
  if (open == std::string::npos) return {};
  std::string path;
  for (size_t i = open + 1; i < line.size(); ++i) {
    if (line[i] == '"') {
      if (i + 1 < line.size() && line[i + 1] == '"') {  // "" stands for one quote
        path.push_back('"');
        ++i;
        continue;
      }
      return path;
    }
    path.push_back(line[i]);
  }
  return {};
}

// Percent-encodes every byte except letters, digits, -._~ and the slash, in upper-case hex.
// Example: a space (0x20) becomes %20, so my file becomes my%20file.
std::string EscapeFtpPath(const std::string& path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : path) {
    if (std::isalnum(c) || std::strchr("-._~/", c) != nullptr) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
  return out;
}

FtpClient::FtpClient() = default;

FtpClient::~FtpClient() {
  if (connected_) Disconnect();
}

void FtpClient::Report(const std::string& text) {
  if (status_handler_) status_handler_(text);
}

// libcurl passes each server response line here. Trailing CR and LF are cut before the line is
// kept in replies_ for Perform and ChangeDir.
size_t FtpClient::OnHeader(char* data, size_t size, size_t count, void* self) {
  auto* client = static_cast<FtpClient*>(self);
  std::string line(data, size * count);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  client->replies_.push_back(std::move(line));
  return size * count;
}

// A nonzero return makes libcurl abort with CURLE_ABORTED_BY_CALLBACK, which Perform turns into
// kAborted.
int FtpClient::OnProgress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<FtpClient*>(self)->abort_.load() ? 1 : 0;
}

// A name with a leading slash is kept as it is; otherwise cwd_ and name are joined with one slash
// between them. Example: cwd_ /in and x.txt give /in/x.txt, and cwd_ / gives /x.txt.
std::string FtpClient::Absolute(const std::string& name) const {
  if (!name.empty() && name.front() == '/') return name;
  return cwd_ + (cwd_.empty() || cwd_.back() != '/' ? "/" : "") + name;
}

std::string FtpClient::UrlFor(const std::string& absolute_path, bool directory) const {
  // "%2F" makes the path absolute on the server; libcurl sends it whole
  // (no CWD walk) because of CURLFTPMETHOD_NOCWD.
  std::string path = absolute_path;
  if (!path.empty() && path.front() == '/') path.erase(0, 1);
  // A trailing slash makes libcurl treat the URL as a directory, so it is listed rather than
  // fetched as a file.
  if (directory && !path.empty() && path.back() != '/') path.push_back('/');
  return "ftp://" + options_.host + ":" + std::to_string(options_.port) + "/%2F" + EscapeFtpPath(path);
}

// Resets every option an earlier operation may have set, so each call starts as a plain download
// of the new URL; an empty path means the server root.
FtpError FtpClient::Prepare(const std::string& path, bool directory) {
  CURL* curl = handle_.get();
  if (curl == nullptr) return {FtpFailure::kOther, "libcurl could not be initialised"};
  const std::string url = path.empty() ? "ftp://" + options_.host + ":" + std::to_string(options_.port) + "/"
                                       : UrlFor(path, directory);
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_NOBODY, 0L);
  curl_easy_setopt(curl, CURLOPT_UPLOAD, 0L);
  curl_easy_setopt(curl, CURLOPT_DIRLISTONLY, 0L);
  curl_easy_setopt(curl, CURLOPT_QUOTE, nullptr);
  curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(-1));
  return {};
}

FtpError FtpClient::Perform(Transfer& transfer) {
  CURL* curl = handle_.get();
  // replies_ and abort_ are cleared first, so the reply scan and any earlier abort concern this
  // transfer only.
  replies_.clear();
  abort_.store(false);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(curl, CURLOPT_READFUNCTION, ReadBody);
  curl_easy_setopt(curl, CURLOPT_READDATA, &transfer);
  const CURLcode code = curl_easy_perform(curl);
  if (code == CURLE_OK) return {};
  FtpError error;
  // A local file failure is checked first because libcurl reports it only as its own write or read
  // error.
  if (transfer.local_failed) {
    error.kind = FtpFailure::kLocalFile;
    error.message = ErrnoText(transfer.local_errno);
    return error;
  }
  if (code == CURLE_ABORTED_BY_CALLBACK) return {FtpFailure::kAborted, "Aborted"};
  std::string detail = handle_.ErrorDetail();
  if (detail.empty()) detail = curl_easy_strerror(code);
  if (code == CURLE_OPERATION_TIMEDOUT) return {FtpFailure::kTimedOut, detail};
  if (IsSocketFailure(code)) {
    long os_errno = 0;
    curl_easy_getinfo(curl, CURLINFO_OS_ERRNO, &os_errno);
    error.kind = FtpFailure::kSocket;
    error.socket_error = static_cast<int>(os_errno);
    error.message = detail;
    return error;
  }
  error.kind = FtpFailure::kReply;
  // The server's own refusal says most; libcurl's text when there is none.
  error.message = detail;
  // Scanning from the end finds the latest 4xx or 5xx reply, which is the one that refused the
  // command.
  for (auto it = replies_.rbegin(); it != replies_.rend(); ++it) {
    if (it->size() >= 3 && ((*it)[0] == '4' || (*it)[0] == '5')) {
      error.message = *it;
      break;
    }
  }
  return error;
}

FtpError FtpClient::Connect(const FtpOptions& options) {
  if (connected_) Disconnect();
  options_ = options;
  // cwd_ starts at the root and is replaced by the server's entry path once libcurl reports one.
  cwd_ = "/";
  handle_ = inet::EasyHandle();
  CURL* curl = handle_.get();
  if (curl == nullptr) return {FtpFailure::kOther, "libcurl could not be initialised"};
  curl_easy_setopt(curl, CURLOPT_USERNAME, options.user.c_str());
  curl_easy_setopt(curl, CURLOPT_PASSWORD, options.password.c_str());
  curl_easy_setopt(curl, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_NOCWD));
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, options.connect_timeout_ms);
  // libcurl takes this timeout in whole seconds, so the milliseconds are rounded up: 1500 becomes
  // 2.
  curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, (options.response_timeout_ms + 999) / 1000);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, OnHeader);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, this);
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this);
  curl_easy_setopt(curl, CURLOPT_FTP_CREATE_MISSING_DIRS, static_cast<long>(CURLFTP_CREATE_DIR_NONE));
  curl_easy_setopt(curl, CURLOPT_TRANSFERTEXT, 0L);
  curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, 256L * 1024L);
  curl_easy_setopt(curl, CURLOPT_UPLOAD_BUFFERSIZE, 256L * 1024L);
  if (options.passive) {
    curl_easy_setopt(curl, CURLOPT_FTPPORT, nullptr);
  } else {
    curl_easy_setopt(curl, CURLOPT_FTPPORT, "-");  // the control connection's own address
  }
  inet::ProxySettings proxy;
  proxy.host = options.proxy_host;
  proxy.port = options.proxy_port;
  if (Status applied = inet::ApplyStallTimeout(curl, options.stall_timeout); !applied.ok()) {
    return {FtpFailure::kOther, applied.message()};
  }
  if (Status applied = inet::ApplyProxy(curl, proxy); !applied.ok()) return {FtpFailure::kOther, applied.message()};
  if (!proxy.host.empty()) curl_easy_setopt(curl, CURLOPT_HTTPPROXYTUNNEL, 1L);

  Report("Resolving hostname " + options.host + ".");
  Report("Connecting to " + options.host + ".");
  // The root URL with NOBODY set logs in and stops there, testing the connection and the
  // credentials without any transfer.
  if (FtpError prepared = Prepare({}, true); !prepared.ok()) return prepared;
  curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
  Transfer transfer;
  FtpError error = Perform(transfer);
  if (!error.ok()) {
    Report(error.message);
    // A failed connect discards the handle and leaves connected_ false, so later operations report
    // kNotConnected.
    handle_ = inet::EasyHandle();
    return error;
  }
  char* entry = nullptr;
  if (curl_easy_getinfo(curl, CURLINFO_FTP_ENTRY_PATH, &entry) == CURLE_OK && entry != nullptr && *entry != '\0') {
    cwd_ = entry;
  }
  connected_ = true;
  Report("Connected.");
  return {};
}

FtpError FtpClient::Disconnect() {
  if (!connected_) return {};
  Report("Disconnecting.");
  handle_ = inet::EasyHandle();  // cleaning up the handle sends QUIT
  connected_ = false;
  Report("Disconnected.");
  return {};
}

FtpError FtpClient::Store(const std::filesystem::path& local, const std::string& remote) {
  if (!connected_) return {FtpFailure::kNotConnected, "Not connected."};
  Transfer transfer;
  transfer.read_fd = ::open(local.c_str(), O_RDONLY | O_CLOEXEC);
  if (transfer.read_fd < 0) {
    return {FtpFailure::kLocalFile, "Cannot open file \"" + local.string() + "\". " + ErrnoText(errno)};
  }
  struct stat info {};
  ::fstat(transfer.read_fd, &info);
  FtpError error = Prepare(Absolute(remote), false);
  if (error.ok()) {
    curl_easy_setopt(handle_.get(), CURLOPT_UPLOAD, 1L);
    // The size from fstat tells libcurl how many bytes the upload will carry.
    curl_easy_setopt(handle_.get(), CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(info.st_size));
    error = Perform(transfer);
  }
  ::close(transfer.read_fd);
  return error;
}

FtpError FtpClient::Retrieve(const std::string& remote, const std::filesystem::path& local) {
  if (!connected_) return {FtpFailure::kNotConnected, "Not connected."};
  // The download goes into a ReplacingFile, and Commit runs only after Perform succeeded; on
  // failure the file object is dropped without Commit.
  auto file = ReplacingFile::Create(local);
  if (!file.ok()) return {FtpFailure::kLocalFile, file.status().message()};
  Transfer transfer;
  transfer.write_fd = file->fd();
  FtpError error = Prepare(Absolute(remote), false);
  if (error.ok()) error = Perform(transfer);
  if (!error.ok()) return error;
  if (Status committed = file->Commit(); !committed.ok()) return {FtpFailure::kLocalFile, committed.message()};
  return {};
}

FtpError FtpClient::RunCommands(const std::vector<std::string>& commands) {
  if (!connected_) return {FtpFailure::kNotConnected, "Not connected."};
  for (const auto& command : commands) {
    // A line break would let a name smuggle in a command of its own.
    if (command.find_first_of(std::string("\r\n\0", 3)) != std::string::npos) {
      return {FtpFailure::kOther, "Invalid character in an FTP name."};
    }
  }
  FtpError error = Prepare({}, true);
  if (!error.ok()) return error;
  curl_slist* quote = nullptr;
  // Each command becomes a QUOTE entry, which libcurl sends after login and before the empty
  // transfer.
  for (const auto& command : commands) quote = curl_slist_append(quote, command.c_str());
  curl_easy_setopt(handle_.get(), CURLOPT_NOBODY, 1L);
  curl_easy_setopt(handle_.get(), CURLOPT_QUOTE, quote);
  Transfer transfer;
  error = Perform(transfer);
  // The list is detached from the handle before it is freed, because the handle still points to
  // it.
  curl_easy_setopt(handle_.get(), CURLOPT_QUOTE, nullptr);
  curl_slist_free_all(quote);
  return error;
}

FtpError FtpClient::Delete(const std::string& remote) { return RunCommands({"DELE " + Absolute(remote)}); }

FtpError FtpClient::List(std::vector<std::string>& lines) {
  lines.clear();
  if (!connected_) return {FtpFailure::kNotConnected, "Not connected."};
  // Fetching cwd_ as a directory URL makes libcurl return the server's listing as the body, which
  // is collected into text.
  FtpError error = Prepare(cwd_, true);
  if (!error.ok()) return error;
  std::string text;
  Transfer transfer;
  transfer.text = &text;
  error = Perform(transfer);
  if (!error.ok()) return error;
  // Splits on LF and drops a trailing CR, so both line-end styles give the same lines; a final
  // line without LF is still kept.
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return {};
}

FtpError FtpClient::ChangeDir(const std::string& directory) {
  // Start from the directory we believe in, so a reconnect in between does
  // not make a relative change land elsewhere.
  std::vector<std::string> commands;
  if (directory.empty() || directory.front() != '/') commands.push_back("CWD " + cwd_);
  commands.push_back("CWD " + directory);
  commands.push_back("PWD");
  if (FtpError error = RunCommands(commands); !error.ok()) return error;
  // The PWD reply (code 257) is searched from the end. cwd_ changes only when a quoted path can be
  // parsed; otherwise it keeps its old value even though the CWD succeeded.
  for (auto it = replies_.rbegin(); it != replies_.rend(); ++it) {
    if (it->rfind("257", 0) == 0) {
      std::string path = ParsePwdReply(*it);
      if (!path.empty()) cwd_ = path;
      break;
    }
  }
  return {};
}

}  // namespace veltrano::transfer
