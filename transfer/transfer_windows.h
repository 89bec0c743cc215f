// The windows of the transfer server as the core sees them. A window front
// (Qt) supplies them; without one every call runs with no window.
#pragma once

#include <memory>

#include "transfer/ftp_session.h"
#include "transfer/http_progress.h"
#include "transfer/mail_form.h"
#include "transfer/ping_tester.h"

namespace veltrano::transfer {

class TransferWindows {
 public:
  virtual ~TransferWindows() = default;
  // The FTP session window, alive as long as the windows object.
  virtual FtpSessionView* FtpView() { return nullptr; }
  // A new window for one ping test or one web transfer.
  virtual std::unique_ptr<PingView> NewPingView() { return nullptr; }
  virtual std::unique_ptr<HttpView> NewHttpView(bool /*secure*/) { return nullptr; }
  // The window of one SendMail call.
  virtual std::unique_ptr<MailView> NewMailView() { return nullptr; }
};

}  // namespace veltrano::transfer
