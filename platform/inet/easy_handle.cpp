/*
 * Implements the libcurl building blocks: a process-wide init guarded by call_once, the EasyHandle
 * that owns a handle plus a heap error buffer registered with it, and the mapping of CURLcode
 * results to Status kinds. Perform clears the buffer, runs the transfer and hands the code and
 * detail to CurlStatus.
 */
#include "platform/inet/easy_handle.h"

#include <cstdlib>
#include <mutex>
#include <utility>

namespace veltrano::inet {

void EnsureCurlGlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] {
    // Without it the process would not work at all; the cleanup is left to exit.
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) std::abort();
  });
}

EasyHandle::EasyHandle() {
  EnsureCurlGlobalInit();
  handle_ = curl_easy_init();
  // Value-initialised so ErrorDetail reads an empty string before any transfer; allocated even
  // when curl_easy_init fails, and freed by Release either way.
  error_buffer_ = new char[CURL_ERROR_SIZE]();
  if (handle_ != nullptr) curl_easy_setopt(handle_, CURLOPT_ERRORBUFFER, error_buffer_);
}

EasyHandle::~EasyHandle() { Release(); }

// The source is left holding null pointers, so its destructor frees nothing the new owner uses.
EasyHandle::EasyHandle(EasyHandle&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), error_buffer_(std::exchange(other.error_buffer_, nullptr)) {}

EasyHandle& EasyHandle::operator=(EasyHandle&& other) noexcept {
  if (this != &other) {
    Release();
    handle_ = std::exchange(other.handle_, nullptr);
    error_buffer_ = std::exchange(other.error_buffer_, nullptr);
  }
  return *this;
}

void EasyHandle::Release() {
  if (handle_ != nullptr) curl_easy_cleanup(handle_);
  delete[] error_buffer_;
  handle_ = nullptr;
  error_buffer_ = nullptr;
}

Status EasyHandle::Perform() {
  if (handle_ == nullptr) return Status::IoError("libcurl could not create a handle");
  // Cleared so a message from an earlier transfer on the same handle is not reported with this
  // one.
  error_buffer_[0] = '\0';
  CURLcode code = curl_easy_perform(handle_);
  return CurlStatus(code, error_buffer_);
}

Status ApplyStallTimeout(CURL* handle, std::chrono::seconds stall) {
  const long seconds = static_cast<long>(stall.count());
  // Less than 1 byte per second for `seconds` seconds ends the transfer; with a stall of 5 s, a
  // peer silent for 5 s is cut off. Zero or negative turns both limits off.
  CURLcode code = curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, seconds > 0 ? 1L : 0L);
  if (code == CURLE_OK) code = curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, seconds > 0 ? seconds : 0L);
  return CurlStatus(code);
}

Status CurlStatus(CURLcode code, const std::string& detail) {
  if (code == CURLE_OK) return Status::Ok();
  std::string message = curl_easy_strerror(code);
  // Appending only a differing detail avoids messages that repeat the same text twice.
  if (!detail.empty() && detail != message) message += ": " + detail;
  switch (code) {
    case CURLE_ABORTED_BY_CALLBACK:
      return Status::Cancelled(message);
    case CURLE_OPERATION_TIMEDOUT:
      return Status::TimedOut(message);
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
      return Status::Unavailable(message);
    case CURLE_WRITE_ERROR:
    case CURLE_READ_ERROR:
    case CURLE_FILE_COULDNT_READ_FILE:
    case CURLE_OUT_OF_MEMORY:
      return Status::IoError(message);
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_BAD_FUNCTION_ARGUMENT:
      return Status::InvalidArgument(message);
    // Every code not listed, TLS certificate failures among them, counts as a protocol error.
    default:
      return Status::ProtocolError(message);
  }
}

}  // namespace veltrano::inet
