// One press of Download: checks the input, asks the chosen slaughterhouse's
// services for each selected supplier's settlements, merges the replies into
// the built files and, when nothing failed, renames them to the result files
// Herdwise reads. The window is a thin front over this class.
#pragma once

#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/inet/http_request.h"
#include "settlement/download_settings.h"
#include "settlement/service_settings.h"
#include "settlement/settlement_request.h"

namespace veltrano::settlement {

// What a download needs of its window. Texts are UTF-8.
class DownloadUi {
 public:
  virtual ~DownloadUi() = default;
  // The status bar; with `with_box` also a message box captioned
  // "Slagteri afregning". Called on the thread that runs the download,
  // except the progress texts, which come on the RequestRunner's thread.
  virtual void ShowStatus(const std::string& text, bool with_box) = 0;
  // A message box captioned "Slagteri afregning" with an OK button.
  virtual void ShowMessage(const std::string& text) = 0;
  // Shows and starts (true) or stops (false) the busy animation.
  virtual void SetAnimation(bool running) = 0;
};

// Carries out one request; the window runs it off its own thread so that it
// keeps repainting and can be closed meanwhile.
class RequestRunner {
 public:
  virtual ~RequestRunner() = default;
  virtual inet::HttpReply Run(const inet::HttpRequest& request, inet::ByteSink& sink,
                              const inet::ProgressCallback& progress) = 0;
};

// Runs the request on the calling thread.
class DirectRequestRunner : public RequestRunner {
 public:
  inet::HttpReply Run(const inet::HttpRequest& request, inet::ByteSink& sink,
                      const inet::ProgressCallback& progress) override {
    return inet::PerformHttp(request, sink, progress);
  }
};

struct DownloadInput {
  Slaughterhouse slaughterhouse = Slaughterhouse::kNone;  // kNone works as Danish Crown
  std::string se_number;  // 8-bit texts as typed
  std::string user_id;    // empty: the SE number is the user id
  std::string password;
  std::string period_start;  // ddmmyy
  std::string period_end;    // ddmmyy
  std::string category;
  std::vector<std::string> selected_suppliers;  // in list order
};

// The window's texts, exactly as the user sees them.
namespace texts {
inline constexpr char kMarkSuppliers[] = "Marker de leverandørnumre som du ønsker at downloade for.";
inline constexpr char kAtMostUntil[] = "Du højst downloade data frem til ";
inline constexpr char kIllegalDate[] = "Ulovlig dato";
inline constexpr char kNoSettlements[] =
    "Der kunne ikke findes nogen afregninger,\nkontrollér alle oplysningerne og prøv igen.";
inline constexpr char kDownloadError[] = "Fejl under download:\n";
inline constexpr char kNoConnection[] = "Kunne ikke få forbindelse til server";
inline constexpr char kConnected[] = "Har forbindelse til server.";
inline constexpr char kReceived[] = "Har modtaget %llu bytes";
}  // namespace texts

// The result files, deleted when a download starts.
inline const std::vector<std::string>& ResultFileNames() {
  static const std::vector<std::string> names = {"slg.dat", "slgtic.dat", "slgsap.dat", "slgdmc.dat", "slgsb.dat"};
  return names;
}

class SettlementDownload {
 public:
  // `folder` holds the reply, built and result files (the current folder).
  // REQUIRES: `ui` and `runner` outlive the object.
  SettlementDownload(std::filesystem::path folder, ServiceSettings services, DownloadUi& ui, RequestRunner& runner);

  // The whole download. True when it went through (the window closes);
  // false when the input was refused, a request failed, no settlement was
  // found or the download was cancelled (the window stays open).
  bool Run(const DownloadInput& input);

  // Aborts the running request and ends the download quietly (no further
  // requests, messages or renames). Safe from any thread.
  void Cancel() { cancelled_ = true; }
  bool cancelled() const { return cancelled_; }

  // The abort flag: a request could not reach its server.
  bool aborted() const { return aborted_; }

  // One request of each kind into its reply file; each returns the abort flag.
  bool RequestPortal(const RequestValues& values) { return Request(Service::kPortal, values); }
  bool RequestWebService(const RequestValues& values) { return Request(Service::kWebService, values); }
  bool RequestSap(const RequestValues& values) { return Request(Service::kSite, values); }
  bool RequestTican(const RequestValues& values) { return Request(Service::kTicanProxy, values); }
  bool Request(Service service, const RequestValues& values);

 private:
  void TakeReply(Service service, int64_t error_size);
  void RenameBuiltFiles();

  std::filesystem::path folder_;
  ServiceSettings services_;
  DownloadUi& ui_;
  RequestRunner& runner_;
  std::atomic<bool> cancelled_{false};
  bool aborted_ = false;
  bool any_settlement_ = false;
  bool header_pending_ = true;
};

}  // namespace veltrano::settlement
