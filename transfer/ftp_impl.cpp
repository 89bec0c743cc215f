/*
 * Carries out the FTP automation methods. Each public method wraps its work in Frame, which writes
 * a trace line and, for methods that need the network, first lets the dial keeper bring the line
 * up. Frame also turns any std::exception into a traced "ERROR: " line plus an AutomationError.
 * FTP operations go to the one FtpSession owned by the object and answer 1 or 0. The web methods
 * share WebTransfer, which opens a view, pings the URL's host through PingHost and only then runs
 * the HTTP form. Report printing hands the heap's free pages back once the form is gone.
 */
#include "transfer/ftp_impl.h"

#include <malloc.h>

#include <exception>

#include "platform/codepage/codepage.h"
#include "platform/process/process.h"
#include "transfer/automation_error.h"
#include "transfer/dial_keeper.h"
#include "transfer/echo_client.h"
#include "transfer/hent_sprog.h"
#include "transfer/host_from_url.h"
#include "transfer/http_forms.h"
#include "transfer/mail_form.h"
#include "transfer/message_host.h"
#include "transfer/my_documents.h"
#include "transfer/print_pdf_form.h"
#include "transfer/ping_tester.h"
#include "transfer/trace_log.h"

namespace veltrano::transfer {
namespace {

// Hands the heap's free pages back to the system when it goes: a report's
// document may take hundreds of megabytes that the allocator would
// otherwise keep for the life of the server.
struct HeapReturn {
  HeapReturn() = default;
  HeapReturn(const HeapReturn&) = delete;
  HeapReturn& operator=(const HeapReturn&) = delete;
  ~HeapReturn() { ::malloc_trim(0); }
};

}  // namespace

// session_ is built from the windows' FTP view, so windows_ must be bound first; the class
// declares windows_ before session_, which gives that order.
TFTPImpl::TFTPImpl(TransferWindows& windows) : windows_(windows), session_(windows.FtpView()) {}

void TFTPImpl::TakeKeeper() {
  TDialSingleton& keeper = TDialSingleton::Instance();
  // Dials only when the keeper is offline and reports no earlier attempt; otherwise the work runs
  // on whatever line is up.
  if (!keeper.IsOnline() && !keeper.Attempted()) keeper.EnsureConnected();
}

template <typename Work>
auto TFTPImpl::Frame(const char* trace, bool keeper, Work work) -> decltype(work()) {
  WriteTrace(trace);
  try {
    // The keeper runs inside the try, so a failure to dial is traced and reported to the caller
    // like a failure of the work.
    if (keeper) TakeKeeper();
    return work();
  } catch (const std::exception& error) {
    WriteTrace(std::string("ERROR: ") + error.what());
    // Only the message travels on; the caller cannot see the original exception type.
    throw AutomationError(error.what());
  }
}

template <typename Transfer>
int16_t TFTPImpl::WebTransfer(const std::string& url, bool secure, Transfer transfer) {
  // The view may be null; the transfer gets the raw pointer, possibly null, and the view is
  // destroyed when WebTransfer returns.
  std::unique_ptr<HttpView> view = windows_.NewHttpView(secure);
  if (view) view->SetVisible(true);
  // Both HostfromURL and PingHost go through the object's own framed methods, so each adds its own
  // trace line, and PingHost may consult the keeper again. A host that does not answer ends the
  // method with 0 before any HTTP request is made.
  const std::string host = HostfromURL(url);
  if (PingHost(host) == 0) return 0;
  return transfer(view.get());
}

int16_t TFTPImpl::Connect(const std::string& server, const std::string& user, const std::string& pass) {
  return Frame("TFTPImpl::Connect", true, [&]() -> int16_t {
    // The session window is shown before connecting, so its log lines are visible while the login
    // runs.
    session_.SetVisible(true);
    return session_.Connect(server, user, pass) ? 1 : 0;
  });
}

int16_t TFTPImpl::Disconnect() {
  return Frame("TFTPImpl::DisConnect", false, [&]() -> int16_t {
    session_.SetVisible(false);
    return session_.Disconnect() ? 1 : 0;
  });
}

int16_t TFTPImpl::CloseApp() {
  return Frame("TFTPImpl::CloseApp", false, [&]() -> int16_t {
    // Releases the keeper singleton; the program exit itself is left to the interface layer once
    // this 0 has been answered.
    TDialSingleton::Release();
    session_.SetVisible(false);
    return 0;
  });
}

int16_t TFTPImpl::Put(const std::string& from, const std::string& to) {
  return Frame("TFTPImpl::Put", false, [&]() -> int16_t { return session_.Put(from, to) ? 1 : 0; });
}

int16_t TFTPImpl::Get(const std::string& from, const std::string& to) {
  return Frame("TFTPImpl::Get", false, [&]() -> int16_t { return session_.Get(from, to) ? 1 : 0; });
}

int16_t TFTPImpl::Remove(const std::string& fil) {
  return Frame("TFTPImpl::Remove", false, [&]() -> int16_t { return session_.Remove(fil) ? 1 : 0; });
}

int16_t TFTPImpl::List() {
  return Frame("TFTPImpl::List", false, [&]() -> int16_t { return session_.List() ? 1 : 0; });
}

int16_t TFTPImpl::Exists(const std::string& file) {
  return Frame("TFTPImpl::Exists", false, [&]() -> int16_t { return session_.Exists(file) ? 1 : 0; });
}

int16_t TFTPImpl::ChDir(const std::string& dir) {
  return Frame("TFTPImpl::chDir", false, [&]() -> int16_t { return session_.ChDir(dir) ? 1 : 0; });
}

int16_t TFTPImpl::PingHost(const std::string& host) {
  return Frame("TFTPImpl::PingHost", true, [&]() -> int16_t {
    std::unique_ptr<PingView> view = windows_.NewPingView();
    // The ping uses the process's current echo client with the new view, which is freed on return.
    PingTester ping(CurrentEchoClient(), view.get());
    return ping.PingWithForm(host) ? 1 : 0;
  });
}

int16_t TFTPImpl::GemURL(const std::string& url, const std::string& filnavn, int16_t vis_url) {
  return Frame("TFTPImpl::GEmURL", true, [&]() -> int16_t {
    return WebTransfer(url, false, [&](HttpView* view) -> int16_t {
      // Download's nonzero result maps to 1. The two empty strings sit where GemURLAuth passes the
      // user name and password.
      return THttpForm(view).Download(url, filnavn, "", "", vis_url != 0) != 0 ? 1 : 0;
    });
  });
}

int16_t TFTPImpl::PostURL(const std::string& url, const std::string& sendfilnavn, const std::string& resultatfilnavn,
                          int16_t vis_url, int16_t mime_encoded) {
  return Frame("TFTPImpl::PostURL", true, [&]() -> int16_t {
    return WebTransfer(url, false, [&](HttpView* view) -> int16_t {
      return THttpForm(view).Post(url, sendfilnavn, "", mime_encoded != 0, vis_url != 0, resultatfilnavn) != 0 ? 1 : 0;
    });
  });
}

int16_t TFTPImpl::SendMail(const std::string& server, const std::string& from, const std::string& to,
                           const std::string& subject, const std::string& body, const std::string& attach) {
  return Frame("TFTPImpl::SendMail", true, [&]() -> int16_t {
    std::unique_ptr<MailView> view = windows_.NewMailView();
    TMailForm form(view.get());
    if (view) view->SetVisible(true);
    if (PingHost(server) == 0) return 0;
    return form.Send(server, from, to, subject, body, attach) ? 1 : 0;
  });
}

int16_t TFTPImpl::OpenURL(const std::string& url) {
  return Frame("TFTPImpl::OpenURL", true, [&]() -> int16_t {
    // The URL is one argument of xdg-open, never shell text; a leading "-"
    // would read as an option.
    if (url.empty() || url.front() == '-') return 0;
    return process::StartDetached({"xdg-open", url}).ok() ? 1 : 0;
  });
}

int16_t TFTPImpl::MsgBox(const std::string& msg, const std::string& cap, int16_t flags) {
  // flags pass through as their unsigned 16-bit pattern, and the dialog's answer is narrowed back
  // to int16_t.
  return Frame("TFTPImpl::MsgBox", false,
               [&]() -> int16_t { return static_cast<int16_t>(ShowMessage(msg, cap, static_cast<uint16_t>(flags))); });
}

std::string TFTPImpl::HostfromURL(const std::string& url) {
  return Frame("TFTPImpl::HostFromURL", false, [&]() { return transfer::HostfromURL(url); });
}

void TFTPImpl::PDFRapport(int16_t nr, const std::string& filnavn) {
  Frame("TFTPImpl::PDFRapport", false, [&]() {
    // Declared first, so it runs after the form has freed the document.
    const HeapReturn give_back_after_report;
    TFormPrintToPDF form;
    form.PrintReport(nr, filnavn);
  });
}

void TFTPImpl::SetSprog(const std::string& sprog) {
  Frame("TFTPImpl::SetSprog", false, [&]() {
    // The text source takes code page 1252 text, so the UTF-8 language name is converted before it
    // is set.
    SharedHentSprog().setSprog(codepage::FromUtf8(sprog, codepage::CodePage::kCp1252));
  });
}

int16_t TFTPImpl::SGemURL(const std::string& url, const std::string& filnavn, int16_t vis_url) {
  return Frame("TFTPImpl::SGEmURL", true, [&]() -> int16_t {
    return WebTransfer(url, true, [&](HttpView* view) -> int16_t {
      // THttpSForm is used together with a view that WebTransfer opened with secure set.
      return THttpSForm(view).Download(url, filnavn, vis_url != 0) ? 1 : 0;
    });
  });
}

int16_t TFTPImpl::SPostURL(const std::string& url, const std::string& sendfilnavn, const std::string& res_filnavn,
                           int16_t vis_url, int16_t mime_encoded) {
  return Frame("TFTPImpl::SPostURL", true, [&]() -> int16_t {
    return WebTransfer(url, true, [&](HttpView* view) -> int16_t {
      return THttpSForm(view).Post(url, sendfilnavn, "", "", "", mime_encoded != 0, vis_url != 0, res_filnavn) ? 1 : 0;
    });
  });
}

int16_t TFTPImpl::SPostURLEx(const std::string& url, const std::string& sendfilnavn, const std::string& res_filnavn,
                             int16_t vis_url, const std::string& content) {
  return Frame("TFTPImpl::SPostURLEx", true, [&]() -> int16_t {
    return WebTransfer(url, true, [&](HttpView* view) -> int16_t {
      // Here content is posted and MIME encoding is always off, and the user name and password
      // fields stay empty.
      return THttpSForm(view).Post(url, sendfilnavn, "", "", content, false, vis_url != 0, res_filnavn) ? 1 : 0;
    });
  });
}

int16_t TFTPImpl::GemURLAuth(const std::string& url, const std::string& filnavn, int16_t vis_url,
                             const std::string& username, const std::string& password) {
  return Frame("TFTPImpl::GEmURLAuth", true, [&]() -> int16_t {
    return WebTransfer(url, false, [&](HttpView* view) -> int16_t {
      return THttpForm(view).Download(url, filnavn, username, password, vis_url != 0);
    });
  });
}

// Runs outside Frame: no trace line is written and an exception is not converted to
// AutomationError.
std::string TFTPImpl::GetMyDocuments() { return MyDocumentsFolder(); }

int16_t TFTPImpl::SPostURLAuth(const std::string& url, const std::string& sendfilnavn, const std::string& res_filnavm,
                               int16_t vis_url, const std::string& content, const std::string& user,
                               const std::string& pass) {
  return Frame("TFTPImpl::SPostURLAuth", true, [&]() -> int16_t {
    return WebTransfer(url, true, [&](HttpView* view) -> int16_t {
      // The same post as SPostURLEx, with the user name and password filled in.
      return THttpSForm(view).Post(url, sendfilnavn, user, pass, content, false, vis_url != 0, res_filnavm) ? 1 : 0;
    });
  });
}

}  // namespace veltrano::transfer
