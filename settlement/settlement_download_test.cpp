#include "settlement/settlement_download.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/base/clock.h"
#include "settlement/testing/slaughter_peers.h"
#include "testing/support/file_text.h"
#include "testing/support/temp_dir.h"

namespace veltrano::settlement {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

class RecordingUi : public DownloadUi {
 public:
  void ShowStatus(const std::string& text, bool with_box) override {
    statuses.push_back(text);
    if (with_box) messages.push_back(text);
    if (on_status) on_status(text);
  }
  void ShowMessage(const std::string& text) override { messages.push_back(text); }
  void SetAnimation(bool running) override { animation.push_back(running); }

  std::vector<std::string> statuses;
  std::vector<std::string> messages;
  std::vector<bool> animation;
  std::function<void(const std::string&)> on_status;
};

class SettlementDownloadTest : public ::testing::Test {
 protected:
  // "Today" is 20 October 2002 unless a test moves it.
  SettlementDownloadTest() : clock_(LocalTime{2002, 10, 20, 9, 0, 0, 0}), guard_(&clock_) {}

  void StartPeers(const std::string& scenario = {}) {
    peers_.emplace(dir_ / "peers", scenario);
    ASSERT_TRUE(peers_->ok());
  }
  SettlementDownload MakeDownload() { return SettlementDownload(dir_ / "work", peers_->Services(), ui_, runner_); }

  static DownloadInput Input(Slaughterhouse house, std::vector<std::string> suppliers, std::string start,
                             std::string end) {
    DownloadInput input;
    input.slaughterhouse = house;
    input.se_number = "12345678";
    input.user_id = SlaughterPeers::kUser;
    input.password = SlaughterPeers::kPassword;
    input.category = "S";
    input.period_start = std::move(start);
    input.period_end = std::move(end);
    input.selected_suppliers = std::move(suppliers);
    return input;
  }
  fs::path Work(const std::string& name) const { return dir_ / "work" / name; }

  void SetUp() override { fs::create_directories(dir_ / "work"); }

  FixedClock clock_;
  ScopedClockOverride guard_;
  testsupport::TempDir dir_;
  std::optional<SlaughterPeers> peers_;
  RecordingUi ui_;
  DirectRequestRunner runner_;
};

TEST_F(SettlementDownloadTest, DanishCrownPeriodIsSplitAtTheCutOverDay) {
  StartPeers();
  SettlementDownload download = MakeDownload();
  ASSERT_TRUE(download.Run(Input(Slaughterhouse::kDanishCrown, {"4711"}, "150902", "151002")));
  EXPECT_THAT(
      peers_->RequestLines(),
      ElementsAre("GET /DownloadVelt?BRUGERID=bruger&KODEORD=p%26ss%231&DATALEV=D&SENR=12345678&LEVNR=4711&KAT=S"
                  "&DATOFRA=20020915&DATOTIL=20020930 HTTP/1.1",
                  "GET /DownloadSlaughter/?USERID=bruger&PASSWORD=p%26ss%231&SENO=12345678&KAT=S&SUPPLIER=4711"
                  "&SOURCE=DC&FROMDATE=01-10-2002&TODATE=15-10-2002 HTTP/1.1"));
  // The services read the password back exactly as typed.
  std::string log = peers_->Log();
  EXPECT_EQ(Count(log, "\"p&ss#1\""), 2u) << log;
  EXPECT_EQ(Count(log, "\"User-Agent\": \"Mozilla/3.0 (compatible; Indy Library)\""), 2u);
  EXPECT_EQ(Count(log, "\"Accept\": \"text/html, */*\""), 2u);

  std::string slg = testsupport::ReadFileBytes(Work("slg.dat"));
  EXPECT_TRUE(slg.starts_with("Afregning for leverand\xF8r 4711\r\nPeriode 20020915 - 20020930\r\n")) << slg;
  EXPECT_TRUE(slg.ends_with("\r\n\r\n<sep>\r\n\r\n"));
  std::string sap = testsupport::ReadFileBytes(Work("slgsap.dat"));
  EXPECT_TRUE(sap.starts_with("\"Leverand\xF8r\";\"Slagtedato\";\"Antal\";\"V\xE6gt\";\"Fakturabel\xF8" "b\"\r\n"
                              "\"4711\";\"01-10-2002\";"))
      << sap;
  for (const char* gone : {"slg.tmp", "slgsap.tmp"}) EXPECT_FALSE(fs::exists(Work(gone))) << gone;
  EXPECT_TRUE(ui_.messages.empty()) << ui_.messages.front();
  EXPECT_THAT(ui_.statuses, ::testing::Contains("Har forbindelse til server."));
  EXPECT_THAT(ui_.statuses, ::testing::Contains(::testing::StartsWith("Har modtaget ")));
  EXPECT_EQ(ui_.animation.front(), true);
  EXPECT_EQ(ui_.animation.back(), false);
}

TEST_F(SettlementDownloadTest, DanishCrownPeriodsOnOneSideOfTheCutOver) {
  StartPeers();
  {
    SettlementDownload download = MakeDownload();
    ASSERT_TRUE(download.Run(Input(Slaughterhouse::kNone, {"1"}, "011002", "011002")));
  }
  {
    SettlementDownload download = MakeDownload();
    ASSERT_TRUE(download.Run(Input(Slaughterhouse::kDanishCrown, {"2", "3"}, "051002", "101002")));
  }
  {
    SettlementDownload download = MakeDownload();
    ASSERT_TRUE(download.Run(Input(Slaughterhouse::kDanishCrown, {"4"}, "010902", "300902")));
  }
  EXPECT_THAT(peers_->RequestLines(),
              ElementsAre(HasSubstr("/DownloadVelt?") /* the last run: plain peer first */,
                          HasSubstr("SUPPLIER=1&SOURCE=DC&FROMDATE=01-10-2002&TODATE=01-10-2002 "),
                          HasSubstr("SUPPLIER=2&SOURCE=DC&FROMDATE=05-10-2002&TODATE=10-10-2002 "),
                          HasSubstr("SUPPLIER=3&SOURCE=DC&FROMDATE=05-10-2002&TODATE=10-10-2002 ")));
  EXPECT_THAT(peers_->RequestLines()[0], HasSubstr("LEVNR=4&KAT=S&DATOFRA=20020901&DATOTIL=20020930 "));
}

TEST_F(SettlementDownloadTest, TicanRepliesMergedInListOrder) {
  StartPeers();
  clock_.Set(LocalTime{2024, 11, 1, 9, 0, 0, 5});
  DownloadInput input = Input(Slaughterhouse::kTican, {"300", "100", "200"}, "010924", "300924");
  input.user_id.clear();  // the SE number is the login then
  input.se_number = SlaughterPeers::kUser;
  SettlementDownload download = MakeDownload();
  ASSERT_TRUE(download.Run(input)) << (ui_.messages.empty() ? "" : ui_.messages.front());
  EXPECT_THAT(peers_->RequestLines(),
              ElementsAre("GET /TicanSlaughterDataProxy/?&SupplierIds=300&FromDate=2024-09-01&ToDate=2024-09-30 HTTP/1.1",
                          HasSubstr("?&SupplierIds=100&"), HasSubstr("?&SupplierIds=200&")));
  EXPECT_EQ(Count(peers_->Log(), "\"Authorization\": \"Basic YnJ1Z2VyOnAmc3MjMQ==\""), 3u);

  std::string tic = testsupport::ReadFileBytes(Work("slgtic.dat"));
  size_t a = tic.find("leverand\xF8r 300\r\n");
  size_t b = tic.find("leverand\xF8r 100\r\n");
  size_t c = tic.find("leverand\xF8r 200\r\n");
  EXPECT_TRUE(a < b && b < c) << tic;
  EXPECT_EQ(Count(tic, "\r\n\r\n<sep>\r\n\r\n"), 3u);
  EXPECT_TRUE(tic.ends_with("\r\n\r\n<sep>\r\n\r\n"));
}

TEST_F(SettlementDownloadTest, SiteHeaderOnceAcrossReplies) {
  StartPeers();
  SettlementDownload download = MakeDownload();
  ASSERT_TRUE(download.Run(Input(Slaughterhouse::kDanishCrown, {"11", "22"}, "011002", "101002")));
  std::string sap = testsupport::ReadFileBytes(Work("slgsap.dat"));
  EXPECT_EQ(Count(sap, "Fakturabel\xF8" "b"), 1u);
  EXPECT_EQ(Count(sap, "\r\n\"11\";"), 6u) << sap;
  EXPECT_EQ(Count(sap, "\r\n\"22\";"), 6u);
  EXPECT_EQ(Count(sap, "<sep>"), 0u);
}

TEST_F(SettlementDownloadTest, ShortAndFailedRepliesAreNotMerged) {
  StartPeers(R"({"tican": {"2": "empty", "3": "long"}, "webservice": {"5": "empty"}})");
  clock_.Set(LocalTime{2024, 11, 1, 9, 0, 0, 5});
  {
    SettlementDownload download = MakeDownload();
    ASSERT_TRUE(download.Run(Input(Slaughterhouse::kTican, {"1", "2", "3"}, "010924", "300924")));
  }
  std::string tic = testsupport::ReadFileBytes(Work("slgtic.dat"));
  EXPECT_EQ(Count(tic, "<sep>"), 2u);
  EXPECT_EQ(tic.find("Ingen data"), std::string::npos);
  EXPECT_NE(tic.find(std::string(5000, 'L') + "\r\n"), std::string::npos);  // the long line whole
  EXPECT_THAT(ui_.messages, ElementsAre("Fejl under download:\nIngen data i perioden "));
  EXPECT_FALSE(fs::exists(Work("slgtic.tmp")));

  // Nothing found at all: the window stays open with the hint.
  ui_.messages.clear();
  SettlementDownload brorup = MakeDownload();
  EXPECT_FALSE(brorup.Run(Input(Slaughterhouse::kBrorup, {"5"}, "010924", "300924")));
  EXPECT_THAT(ui_.messages, ElementsAre("Fejl under download:\nIngen data i perioden ",
                                        std::string(texts::kNoSettlements)));
  EXPECT_FALSE(fs::exists(Work("slgsb.dat")));
  EXPECT_FALSE(fs::exists(Work("slgtic.dat")));  // result files go when a download starts
}

TEST_F(SettlementDownloadTest, AbortedRunThenFullRun) {
  StartPeers(R"({"tican": {"2": "drop"}, "site": {"9": "error:500"}})");
  clock_.Set(LocalTime{2024, 11, 1, 9, 0, 0, 5});
  {
    SettlementDownload download = MakeDownload();
    EXPECT_FALSE(download.Run(Input(Slaughterhouse::kTican, {"1", "2", "3"}, "010924", "300924")));
    EXPECT_TRUE(download.aborted());
  }
  EXPECT_EQ(peers_->RequestLines().size(), 2u);  // the third supplier was not asked
  EXPECT_THAT(ui_.messages, ElementsAre(std::string(texts::kNoConnection), "Fejl under download:\n"));
  EXPECT_FALSE(fs::exists(Work("slgtic.dat")));
  EXPECT_EQ(Count(testsupport::ReadFileBytes(Work("slgtic.tmp")), "<sep>"), 1u);  // supplier 1 stays built

  ui_.messages.clear();
  {
    SettlementDownload download = MakeDownload();
    EXPECT_TRUE(download.Run(Input(Slaughterhouse::kTican, {"1", "3"}, "010924", "300924")));
  }
  std::string tic = testsupport::ReadFileBytes(Work("slgtic.dat"));
  EXPECT_EQ(Count(tic, "<sep>"), 2u) << "supplier 1 merged twice";
  EXPECT_EQ(Count(tic, "leverand\xF8r 1\r\n"), 1u);
  EXPECT_FALSE(fs::exists(Work("slgtic.tmp")));

  // An error status: its status line is what the user reads.
  ui_.messages.clear();
  SettlementDownload site = MakeDownload();
  EXPECT_FALSE(site.Run(Input(Slaughterhouse::kDanishCrown, {"9"}, "011024", "301024")));
  EXPECT_THAT(ui_.messages, ElementsAre(std::string(texts::kNoConnection),
                                        "Fejl under download:\nHTTP/1.1 500 Internal Server Error ",
                                        std::string(texts::kNoSettlements)));
  EXPECT_THAT(ui_.statuses, ::testing::Contains(HasSubstr("HTTP/1.1 500 Internal Server Error")));
}

TEST_F(SettlementDownloadTest, PortalFailureStillAsksTheSite) {
  StartPeers(R"({"portal": {"7": "drop"}})");
  SettlementDownload download = MakeDownload();
  EXPECT_FALSE(download.Run(Input(Slaughterhouse::kDanishCrown, {"7", "8"}, "150902", "151002")));
  EXPECT_THAT(peers_->RequestLines(), ElementsAre(HasSubstr("LEVNR=7&"), HasSubstr("SUPPLIER=7&")));
  EXPECT_FALSE(fs::exists(Work("slgsap.dat")));
  EXPECT_TRUE(fs::exists(Work("slgsap.tmp")));
}

TEST_F(SettlementDownloadTest, UntrustedCertificateAndWrongLoginFail) {
  StartPeers();
  ServiceSettings services = peers_->Services();
  services.extra_ca_file.clear();
  SettlementDownload untrusted(dir_ / "work", services, ui_, runner_);
  EXPECT_FALSE(untrusted.Run(Input(Slaughterhouse::kDanishCrown, {"1"}, "011002", "101002")));
  EXPECT_EQ(ui_.messages.front(), texts::kNoConnection);
  EXPECT_TRUE(peers_->RequestLines().empty());  // nothing was sent to an unverified server

  ui_.messages.clear();
  DownloadInput wrong = Input(Slaughterhouse::kTican, {"1"}, "011002", "101002");
  wrong.password = "guess";
  SettlementDownload tican = MakeDownload();
  EXPECT_FALSE(tican.Run(wrong));
  EXPECT_EQ(ui_.messages.front(), texts::kNoConnection);
  EXPECT_EQ(ui_.messages[1], "Fejl under download:\nHTTP/1.1 401 Unauthorized ");
}

TEST_F(SettlementDownloadTest, InputIsCheckedBeforeAnyRequest) {
  StartPeers();
  const struct {
    std::vector<std::string> suppliers;
    const char* start;
    const char* end;
    std::string message;
  } cases[] = {
      {{}, "011002", "101002", texts::kMarkSuppliers},
      {{"1"}, "011002", "201002", std::string(texts::kAtMostUntil) + "191002"},
      {{"1"}, "011002", "211102", std::string(texts::kAtMostUntil) + "191002"},
      {{"1"}, "311302", "101002", texts::kIllegalDate},
      {{"1"}, "011002", "1010", texts::kIllegalDate},
  };
  for (const auto& c : cases) {
    ui_.messages.clear();
    SettlementDownload download = MakeDownload();
    EXPECT_FALSE(download.Run(Input(Slaughterhouse::kDanishCrown, c.suppliers, c.start, c.end)));
    EXPECT_THAT(ui_.messages, ElementsAre(c.message)) << c.start << "-" << c.end;
  }
  EXPECT_TRUE(peers_->RequestLines().empty());
  // Yesterday is the last day allowed; a start after the end is not refused.
  SettlementDownload download = MakeDownload();
  EXPECT_TRUE(download.Run(Input(Slaughterhouse::kDanishCrown, {"1"}, "191002", "191002")));
}

TEST_F(SettlementDownloadTest, CancelEndsTheDownloadQuietly) {
  StartPeers();
  SettlementDownload download = MakeDownload();
  ui_.on_status = [&](const std::string& text) {
    if (text == texts::kConnected) download.Cancel();
  };
  EXPECT_FALSE(download.Run(Input(Slaughterhouse::kDanishCrown, {"1", "2"}, "150902", "151002")));
  EXPECT_TRUE(download.cancelled());
  EXPECT_TRUE(ui_.messages.empty());
  EXPECT_LE(peers_->RequestLines().size(), 1u);
  for (const char* name : {"slg.dat", "slgsap.dat", "slg.tmp", "slgsap.tmp"}) {
    EXPECT_FALSE(fs::exists(Work(name))) << name;
  }
}

TEST_F(SettlementDownloadTest, BrorupSendsLoginInQuery) {
  StartPeers();
  SettlementDownload download = MakeDownload();
  ASSERT_TRUE(download.Run(Input(Slaughterhouse::kBrorup, {"55"}, "010902", "300902")));
  EXPECT_THAT(peers_->RequestLines(),
              ElementsAre("GET /SlaughterData/Download/?USERID=bruger&PASSWORD=p%26ss%231&SUPPLIER=55"
                          "&FROMDATE=01-09-2002&TODATE=30-09-2002 HTTP/1.1"));
  EXPECT_TRUE(testsupport::ReadFileBytes(Work("slgsb.dat")).ends_with("<sep>\r\n\r\n"));
}

}  // namespace
}  // namespace veltrano::settlement
