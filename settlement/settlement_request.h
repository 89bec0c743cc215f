// The four settlement requests: their paths and query layouts, one builder
// per service. Query values are percent-encoded where they hold characters
// other than letters, digits and "-._~", so a password with "&" or "#"
// cannot change the query; plain values travel exactly as typed.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "settlement/day_number.h"

namespace veltrano::settlement {

enum class Service {
  kPortal,      // Danish Crown before the cut-over day, plain HTTP
  kWebService,  // Slagteriet Brørup, plain HTTP
  kSite,        // Danish Crown from the cut-over day, HTTPS
  kTicanProxy,  // Tican, HTTPS with basic authentication
};

inline constexpr char kPortalPath[] = "/DownloadVelt?";
inline constexpr char kWebServicePath[] = "/SlaughterData/Download/?";
inline constexpr char kSitePath[] = "/DownloadSlaughter/?";
inline constexpr char kTicanPath[] = "/TicanSlaughterDataProxy/?";

// What one request needs; texts are 8-bit bytes as typed.
struct RequestValues {
  std::string se_number;
  std::string user_id;
  std::string password;
  std::string supplier;
  std::string category;
  DayNumber first_day = 0;
  DayNumber last_day = 0;
};

struct SettlementRequest {
  Service service;
  std::string path_and_query;  // e.g. "/DownloadVelt?BRUGERID=..."
  // Tican only: the login goes as basic authentication, not in the query.
  std::optional<std::string> auth_user;
  std::optional<std::string> auth_password;
};

// Percent-encodes every byte but ASCII letters, digits and "-._~".
std::string PercentEncode(std::string_view value);

SettlementRequest BuildRequest(Service service, const RequestValues& values);

// The service's reply and result file name ("slg.dat" and so on) and the
// name its result is built under ("slg.tmp" and so on).
const char* ReplyFileName(Service service);
const char* BuiltFileName(Service service);

// Whether the service is reached over TLS.
bool UsesTls(Service service);

}  // namespace veltrano::settlement
