/*
 * Builds the request path and query for each of the four settlement services, plus the reply and
 * build file names and the TLS choice for each. BuildRequest picks a path constant and a fixed key
 * order per service. It feeds each value through Query::Add, which percent-encodes the value but
 * appends the key as given. Only the Tican case leaves the login out of the query and puts it in
 * the auth fields. The remaining functions are plain switches over Service with no shared state.
 */
#include "settlement/settlement_request.h"

namespace veltrano::settlement {
namespace {

// These bytes pass through PercentEncode unchanged; every other byte, including each byte above
// 0x7F, becomes "%XX".
bool Unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

// key=value pairs: "&" between them, or before each with `lead`.
class Query {
 public:
  explicit Query(bool lead) : lead_(lead) {}
  Query& Add(std::string_view key, std::string_view value) {
    // With lead false the first pair gets no "&", so the result is "A=1&B=2". With lead true every
    // pair gets one, giving "&A=1&B=2", which is why the Tican query starts with "?&".
    if (lead_ || !text_.empty()) text_ += '&';
    text_ += key;
    text_ += '=';
    // Only the value is encoded; keys are appended raw, so they must already be made of unreserved
    // characters.
    text_ += PercentEncode(value);
    return *this;
  }
  std::string text() const { return text_; }

 private:
  bool lead_;
  std::string text_;
};

}  // namespace

std::string PercentEncode(std::string_view value) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(value.size());
  for (char ch : value) {
    // The cast makes bytes above 0x7F give 0..255, so both nibbles index kHex in range. For
    // example, 0xE6 gives kHex[14] and kHex[6], which is "%E6", and '&' (0x26) gives "%26".
    auto c = static_cast<unsigned char>(ch);
    if (Unreserved(c)) {
      out += ch;
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

SettlementRequest BuildRequest(Service service, const RequestValues& v) {
  // Both auth fields start empty and only the Tican case fills them.
  SettlementRequest request{service, {}, std::nullopt, std::nullopt};
  switch (service) {
    case Service::kPortal:
      // The portal wants dates as YYYYMMDD ("20020915") and a fixed DATALEV=D.
      request.path_and_query = std::string(kPortalPath) + Query(false)
                                                              .Add("BRUGERID", v.user_id)
                                                              .Add("KODEORD", v.password)
                                                              .Add("DATALEV", "D")
                                                              .Add("SENR", v.se_number)
                                                              .Add("LEVNR", v.supplier)
                                                              .Add("KAT", v.category)
                                                              .Add("DATOFRA", DayToYyyymmdd(v.first_day))
                                                              .Add("DATOTIL", DayToYyyymmdd(v.last_day))
                                                              .text();
      break;
    case Service::kWebService:
      // The web service sends no SE number or category, and its dates are DD-MM-YYYY
      // ("15-09-2002").
      request.path_and_query = std::string(kWebServicePath) + Query(false)
                                                                  .Add("USERID", v.user_id)
                                                                  .Add("PASSWORD", v.password)
                                                                  .Add("SUPPLIER", v.supplier)
                                                                  .Add("FROMDATE", DayToDdMmYyyy(v.first_day))
                                                                  .Add("TODATE", DayToDdMmYyyy(v.last_day))
                                                                  .text();
      break;
    case Service::kSite:
      // The site query carries the SE number and category and a fixed SOURCE=DC; its dates use the
      // same DD-MM-YYYY form as the web service.
      request.path_and_query = std::string(kSitePath) + Query(false)
                                                            .Add("USERID", v.user_id)
                                                            .Add("PASSWORD", v.password)
                                                            .Add("SENO", v.se_number)
                                                            .Add("KAT", v.category)
                                                            .Add("SUPPLIER", v.supplier)
                                                            .Add("SOURCE", "DC")
                                                            .Add("FROMDATE", DayToDdMmYyyy(v.first_day))
                                                            .Add("TODATE", DayToDdMmYyyy(v.last_day))
                                                            .text();
      break;
    case Service::kTicanProxy:
      // The Tican query has a leading "&", dates as YYYY-MM-DD and no user or password; the login
      // goes unencoded into the auth fields below.
      request.path_and_query = std::string(kTicanPath) + Query(true)
                                                             .Add("SupplierIds", v.supplier)
                                                             .Add("FromDate", DayToYyyyMmDd(v.first_day))
                                                             .Add("ToDate", DayToYyyyMmDd(v.last_day))
                                                             .text();
      request.auth_user = v.user_id;
      request.auth_password = v.password;
      break;
  }
  return request;
}

const char* ReplyFileName(Service service) {
  switch (service) {
    case Service::kPortal:
      return "slg.dat";
    case Service::kWebService:
      return "slgsb.dat";
    case Service::kSite:
      return "slgsap.dat";
    case Service::kTicanProxy:
      return "slgtic.dat";
  }
  // This is reached only for a value outside the four enumerators.
  return "";
}

const char* BuiltFileName(Service service) {
  switch (service) {
    case Service::kPortal:
      return "slg.tmp";
    case Service::kWebService:
      return "slgsb.tmp";
    case Service::kSite:
      return "slgsap.tmp";
    case Service::kTicanProxy:
      return "slgtic.tmp";
  }
  return "";
}

bool UsesTls(Service service) { return service == Service::kSite || service == Service::kTicanProxy; }

}  // namespace veltrano::settlement
