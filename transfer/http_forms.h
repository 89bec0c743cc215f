// The web transfers of the automation methods: THttpForm for plain HTTP
// (GemURL, GemURLAuth, PostURL) and THttpSForm for HTTPS (SGemURL,
// SPostURL, SPostURLEx, SPostURLAuth). Each call makes one object with its
// own window (HttpView), runs one transfer and is freed. Replies stream to
// their files; nothing holds a whole body in memory.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "platform/inet/http_request.h"
#include "transfer/internet_settings.h"
#include "transfer/http_progress.h"

namespace veltrano::transfer {

// The request headers every web transfer sends.
inline constexpr char kAcceptHeader[] = "Accept: text/html, */*";
inline constexpr char kUserAgent[] = "Mozilla/3.0 (compatible; Indy Library)";
inline constexpr char kFormContentType[] = "application/x-www-form-urlencoded";
inline constexpr char kMultipartContentType[] = "multipart/form-data; boundary=AaB03x";

class THttpForm {
 public:
  // Traces "THttpForm::THttpForm"; reads HttpProxy, HttpProxyPort and
  // StallTimeout (a transfer that moves no byte for so long fails as any
  // failed transfer does).
  explicit THttpForm(HttpView* view);

  // GET url into file_name. The status code on success; 0 on failure, when
  // file_name holds the reply's status line (or nothing) and a line end.
  int16_t Download(const std::string& url, const std::string& file_name, const std::string& user,
                   const std::string& password, bool show_url);

  // POSTs the bytes of send_file_name; the reply body goes to
  // result_file_name. 200 on success, else the failure's trace line and 0.
  // A file to send that cannot be opened raises AutomationError.
  int16_t Post(const std::string& url, const std::string& send_file_name, const std::string& content_type,
               bool mime_encoded, bool show_url, const std::string& result_file_name);

 private:
  HttpView* view_;
  inet::ProxySettings proxy_;
  std::chrono::seconds stall_timeout_ = kDefaultStallTimeout;
};

class THttpSForm {
 public:
  // Reads HttpProxy, HttpProxyPort, StallTimeout and the extra CA file (CaFile).
  explicit THttpSForm(HttpView* view);

  // GET; on failure a message box, what arrived is left in file_name.
  bool Download(const std::string& url, const std::string& file_name, bool show_url);

  bool Post(const std::string& url, const std::string& send_file_name, const std::string& user,
            const std::string& password, const std::string& content_type, bool mime_encoded, bool show_url,
            const std::string& result_file_name);

 private:
  HttpView* view_;
  inet::ProxySettings proxy_;
  std::chrono::seconds stall_timeout_ = kDefaultStallTimeout;
  inet::TlsOptions tls_;
};

}  // namespace veltrano::transfer
