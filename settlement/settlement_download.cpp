#include "settlement/settlement_download.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "platform/codepage/codepage.h"
#include "settlement/day_number.h"
#include "settlement/reply_merge.h"

namespace veltrano::settlement {
namespace {

namespace fs = std::filesystem;

constexpr char kUserAgent[] = "Mozilla/3.0 (compatible; Indy Library)";
constexpr char kAccept[] = "Accept: text/html, */*";

// The built files, in the order they are renamed at the end of a download.
const std::vector<std::pair<std::string, std::string>>& BuiltToResult() {
  static const std::vector<std::pair<std::string, std::string>> names = {{"slg.tmp", "slg.dat"},
                                                                         {"slgtic.tmp", "slgtic.dat"},
                                                                         {"slgsb.tmp", "slgsb.dat"},
                                                                         {"slgsap.tmp", "slgsap.dat"},
                                                                         {"slgdmc.tmp", "slgdmc.dat"}};
  return names;
}

void RemoveQuietly(const fs::path& path) {
  std::error_code ec;
  fs::remove(path, ec);
}

}  // namespace

SettlementDownload::SettlementDownload(fs::path folder, ServiceSettings services, DownloadUi& ui,
                                       RequestRunner& runner)
    : folder_(std::move(folder)), services_(std::move(services)), ui_(ui), runner_(runner) {}

bool SettlementDownload::Request(Service service, const RequestValues& values) {
  SettlementRequest built = BuildRequest(service, values);
  fs::path reply_path = folder_ / ReplyFileName(service);
  const bool plain = !UsesTls(service);

  inet::HttpRequest request;
  request.url = services_.ServerOf(service) + built.path_and_query;
  request.headers = {kAccept};
  request.user_agent = kUserAgent;
  request.connect_timeout = services_.connect_timeout;
  request.total_timeout = services_.request_timeout;
  request.tls.extra_ca_file = services_.extra_ca_file;
  if (built.auth_user) request.basic_auth = inet::BasicAuth{*built.auth_user, *built.auth_password};

  // Plain-HTTP requests report their progress in the status bar.
  bool told_connected = false;
  uint64_t told_received = 0;
  inet::ProgressCallback progress = [&](const inet::TransferProgress& p) {
    if (plain && p.connected && !told_connected) {
      told_connected = true;
      ui_.ShowStatus(texts::kConnected, false);
    }
    if (plain && p.received != told_received) {
      told_received = p.received;
      char text[64];
      std::snprintf(text, sizeof text, texts::kReceived, static_cast<unsigned long long>(p.received));
      ui_.ShowStatus(text, false);
    }
    return !cancelled_.load();
  };

  ui_.SetAnimation(true);
  inet::HttpReply reply;
  Status status;
  if (services_.ServerOf(service).empty()) {
    status = Status::InvalidArgument("no server address is set for this service");
  } else {
    inet::FileSink sink(reply_path);
    status = sink.status();
    if (status.ok()) {
      reply = runner_.Run(request, sink, progress);
      status = reply.status;
      if (status.ok() && !reply.Succeeded()) status = Status::ProtocolError(reply.status_line);
      Status closed = sink.Close();
      if (status.ok()) status = closed;
    }
  }
  if (!status.ok()) {
    // The reply file keeps what the server said: its status line or nothing.
    std::ofstream out(reply_path, std::ios::binary | std::ios::trunc);
    out << reply.status_line << "\r\n";
    out.close();
    ui_.SetAnimation(false);
    if (!cancelled_) {
      ui_.ShowStatus(texts::kNoConnection, true);
      ui_.ShowStatus(std::string(texts::kNoConnection) + " (" + status.message() + ")", false);
    }
    aborted_ = true;
  }
  ui_.SetAnimation(false);
  return aborted_;
}

void SettlementDownload::TakeReply(Service service, int64_t error_size) {
  fs::path reply = folder_ / ReplyFileName(service);
  fs::path built = folder_ / BuiltFileName(service);
  int64_t size = SizeOfFile(reply);
  if (size >= kSettlementMinBytes) {
    any_settlement_ = true;
    Status merged = service == Service::kSite ? MergeByHeaderRule(reply, built, header_pending_)
                                              : MergeWithSeparators(reply, built);
    if (!merged.ok()) {
      // The built file is incomplete: keep it from becoming a result file.
      ui_.ShowMessage(std::string(texts::kDownloadError) + merged.message());
      aborted_ = true;
    }
  } else if (size > error_size && !cancelled_) {
    // The reply is 8-bit text; the window speaks UTF-8.
    ui_.ShowMessage(std::string(texts::kDownloadError) +
                    codepage::ToUtf8(ReplyWords(reply), codepage::CodePage::kCp1252));
  }
  RemoveQuietly(reply);
}

void SettlementDownload::RenameBuiltFiles() {
  for (const auto& [from, to] : BuiltToResult()) {
    std::error_code ec;
    if (!fs::exists(folder_ / from, ec)) continue;
    fs::rename(folder_ / from, folder_ / to, ec);
    if (ec) {
      ui_.ShowMessage(std::string(texts::kDownloadError) + to + ": " + ec.message());
      aborted_ = true;
    }
  }
}

bool SettlementDownload::Run(const DownloadInput& input) {
  if (input.selected_suppliers.empty()) {
    ui_.ShowMessage(texts::kMarkSuppliers);
    return false;
  }
  const DayNumber today = TodayNumber();
  if (!(ParseDdmmyy(input.period_end) < today)) {
    ui_.ShowMessage(texts::kAtMostUntil + DayToDdmmyy(static_cast<DayNumber>(today - 1)));
    return false;
  }
  if (ParseDdmmyy(input.period_start) == 0 || ParseDdmmyy(input.period_end) == 0) {
    ui_.ShowMessage(texts::kIllegalDate);
    return false;
  }

  for (const std::string& name : ResultFileNames()) RemoveQuietly(folder_ / name);
  // Built files start empty, so the replies of an aborted download are never
  // merged into the next one.
  for (Service service : {Service::kPortal, Service::kWebService, Service::kSite, Service::kTicanProxy}) {
    RemoveQuietly(folder_ / BuiltFileName(service));
  }
  aborted_ = false;
  any_settlement_ = false;
  header_pending_ = true;

  RequestValues values;
  values.se_number = input.se_number;
  values.user_id = input.user_id.empty() ? input.se_number : input.user_id;
  values.password = input.password;
  values.category = input.category;
  const DayNumber first = ParseDdmmyy(input.period_start);
  const DayNumber last = ParseDdmmyy(input.period_end);

  for (const std::string& supplier : input.selected_suppliers) {
    if (aborted_ || cancelled_) break;
    values.supplier = supplier;
    if (input.slaughterhouse == Slaughterhouse::kBrorup) {
      values.first_day = first;
      values.last_day = last;
      RequestWebService(values);
      TakeReply(Service::kWebService, 3);
    } else if (input.slaughterhouse == Slaughterhouse::kTican) {
      values.first_day = first;
      values.last_day = last;
      RequestTican(values);
      TakeReply(Service::kTicanProxy, 0);
    } else {
      if (first < kCutOverDay) {
        values.first_day = first;
        values.last_day = std::min<DayNumber>(last, kCutOverDay - 1);
        RequestPortal(values);
        TakeReply(Service::kPortal, 0);
      }
      // The site request of the item runs even when the portal one failed.
      if (last >= kCutOverDay && !cancelled_) {
        values.first_day = std::max<DayNumber>(first, kCutOverDay);
        values.last_day = last;
        RequestSap(values);
        TakeReply(Service::kSite, 0);
      }
    }
  }
  if (cancelled_) return false;

  if (!aborted_) RenameBuiltFiles();
  if (!any_settlement_) {
    ui_.ShowMessage(texts::kNoSettlements);
    aborted_ = true;
  }
  return !aborted_;
}

}  // namespace veltrano::settlement
