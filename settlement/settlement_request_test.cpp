/*
 * Pins the exact path and query text built for each service from one fixed set of values. It
 * checks which bytes are escaped, including 8-bit bytes, and that the Tican login moves into the
 * auth fields unescaped. It also checks the reply and build file names of every service.
 */
#include "settlement/settlement_request.h"

#include <gtest/gtest.h>

namespace veltrano::settlement {
namespace {

// "150902" and "300902" are DDMMYY days, which the expected queries show as 15 and 30 September
// 2002.
RequestValues Example() {
  RequestValues v;
  v.se_number = "12345678";
  v.user_id = "bruger";
  v.password = "kode1";
  v.supplier = "4711";
  v.category = "S";
  v.first_day = ParseDdmmyy("150902");
  v.last_day = ParseDdmmyy("300902");
  return v;
}

TEST(SettlementRequestTest, PathsAndQueryLayouts) {
  RequestValues v = Example();
  EXPECT_EQ(BuildRequest(Service::kPortal, v).path_and_query,
            "/DownloadVelt?BRUGERID=bruger&KODEORD=kode1&DATALEV=D&SENR=12345678&LEVNR=4711&KAT=S"
            "&DATOFRA=20020915&DATOTIL=20020930");
  EXPECT_EQ(BuildRequest(Service::kWebService, v).path_and_query,
            "/SlaughterData/Download/?USERID=bruger&PASSWORD=kode1&SUPPLIER=4711&FROMDATE=15-09-2002"
            "&TODATE=30-09-2002");
  EXPECT_EQ(BuildRequest(Service::kSite, v).path_and_query,
            "/DownloadSlaughter/?USERID=bruger&PASSWORD=kode1&SENO=12345678&KAT=S&SUPPLIER=4711&SOURCE=DC"
            "&FROMDATE=15-09-2002&TODATE=30-09-2002");
  SettlementRequest tican = BuildRequest(Service::kTicanProxy, v);
  // The "?&" is expected: the Tican query is built with a leading separator.
  EXPECT_EQ(tican.path_and_query,
            "/TicanSlaughterDataProxy/?&SupplierIds=4711&FromDate=2002-09-15&ToDate=2002-09-30");
  EXPECT_EQ(tican.auth_user, "bruger");
  EXPECT_EQ(tican.auth_password, "kode1");
  // Services other than Tican leave the auth fields empty.
  EXPECT_FALSE(BuildRequest(Service::kSite, v).auth_user.has_value());
}

TEST(SettlementRequestTest, ReservedCharactersArePercentEncoded) {
  EXPECT_EQ(PercentEncode("Abc-123._~"), "Abc-123._~");
  // '&' is 0x26 and '#' is 0x23, so neither can start a new pair or cut the query short.
  EXPECT_EQ(PercentEncode("p&ss#1"), "p%26ss%231");
  EXPECT_EQ(PercentEncode("a b=c?d/e+f%"), "a%20b%3Dc%3Fd%2Fe%2Bf%25");
  // Each byte above 0x7F is escaped on its own, in uppercase hex.
  EXPECT_EQ(PercentEncode("\xe6\xf8\xe5"), "%E6%F8%E5");  // 8-bit bytes as typed

  RequestValues v = Example();
  v.password = "p&ss#1";
  v.user_id = "a=b";
  // The "=" in the user id is escaped as %3D, so it cannot split the pair.
  EXPECT_EQ(BuildRequest(Service::kWebService, v).path_and_query,
            "/SlaughterData/Download/?USERID=a%3Db&PASSWORD=p%26ss%231&SUPPLIER=4711&FROMDATE=15-09-2002"
            "&TODATE=30-09-2002");
  // Basic authentication carries the login unchanged.
  EXPECT_EQ(BuildRequest(Service::kTicanProxy, v).auth_password, "p&ss#1");
}

TEST(SettlementRequestTest, FileNames) {
  EXPECT_STREQ(ReplyFileName(Service::kPortal), "slg.dat");
  EXPECT_STREQ(BuiltFileName(Service::kPortal), "slg.tmp");
  EXPECT_STREQ(ReplyFileName(Service::kWebService), "slgsb.dat");
  EXPECT_STREQ(BuiltFileName(Service::kWebService), "slgsb.tmp");
  EXPECT_STREQ(ReplyFileName(Service::kSite), "slgsap.dat");
  EXPECT_STREQ(BuiltFileName(Service::kSite), "slgsap.tmp");
  EXPECT_STREQ(ReplyFileName(Service::kTicanProxy), "slgtic.dat");
  EXPECT_STREQ(BuiltFileName(Service::kTicanProxy), "slgtic.tmp");
}

}  // namespace
}  // namespace veltrano::settlement
