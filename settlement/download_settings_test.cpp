#include "settlement/download_settings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "testing/support/file_text.h"
#include "testing/support/temp_dir.h"

namespace veltrano::settlement {
namespace {

namespace fs = std::filesystem;

class DownloadSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Result<dpapi::DataProtector> p = dpapi::DataProtector::Open(dir_ / "key" / "dpapi.key");
    ASSERT_TRUE(p.ok()) << p.status().ToString();
    protector_.emplace(std::move(p).value());
  }
  testsupport::TempDir dir_;
  std::optional<dpapi::DataProtector> protector_;
};

TEST_F(DownloadSettingsTest, RoundTripKeepsPasswordProtected) {
  DownloadSettings saved;
  saved.se_number = "12345678";
  // The password includes a byte above 0x7F, so 8-bit text must survive protection.
  saved.password = "p&ss#\xe6";
  saved.remember_password = true;
  saved.period_start = "010924";
  saved.period_end = "300924";
  saved.slaughterhouse = Slaughterhouse::kTican;
  saved.user_id = "farmer";
  fs::path path = dir_ / "download.dat";
  ASSERT_TRUE(SaveDownloadSettings(path, saved, &*protector_).ok());

  std::string text = testsupport::ReadFileBytes(path);
  EXPECT_EQ(text.find("p&ss#"), std::string::npos) << text;
  std::istringstream lines(text);
  std::string line2;
  std::getline(lines, line2);
  std::getline(lines, line2);
  line2.pop_back();  // CR
  EXPECT_TRUE(text.starts_with("12345678\r\n" + line2 + "\r\n\r\n010924\r\n300924\r\n2\r\nfarmer"));
  EXPECT_TRUE(text.ends_with("\r\n2\r\nfarmer"));  // no line end after the user id

  DownloadSettings loaded = LoadDownloadSettings(path, &*protector_);
  EXPECT_EQ(loaded.se_number, "12345678");
  EXPECT_EQ(loaded.password, "p&ss#\xe6");
  EXPECT_TRUE(loaded.remember_password);
  EXPECT_EQ(loaded.period_start, "300924");  // the previous end starts the next period
  EXPECT_EQ(loaded.slaughterhouse, Slaughterhouse::kTican);
  EXPECT_EQ(loaded.user_id, "farmer");

  // Another user's key cannot read it: the stored text is then taken as it stands.
  Result<dpapi::DataProtector> other = dpapi::DataProtector::Open(dir_ / "other.key");
  ASSERT_TRUE(other.ok());
  EXPECT_EQ(LoadDownloadSettings(path, &*other).password, line2);
}

TEST_F(DownloadSettingsTest, LongPasswordSurvives) {
  DownloadSettings saved;
  // At 120 characters, this is longer than the 99 characters a line was once limited to. The
  // default kNone is saved as 1 and reads back as Danish Crown.
  saved.password = std::string(120, 'k');
  fs::path path = dir_ / "download.dat";
  ASSERT_TRUE(SaveDownloadSettings(path, saved, &*protector_).ok());
  DownloadSettings loaded = LoadDownloadSettings(path, &*protector_);
  EXPECT_EQ(loaded.password, saved.password);
  EXPECT_EQ(loaded.slaughterhouse, Slaughterhouse::kDanishCrown);
}

TEST_F(DownloadSettingsTest, PlainTextPasswordOfEarlierVersionsIsRead) {
  fs::path path = dir_ / "download.dat";
  {
    std::ofstream out(path, std::ios::binary);
    // "hemmelig" cannot be unprotected and is therefore taken as a plain-text password.
    out << "87654321\r\nhemmelig\r\n\r\n010324\r\n010324\r\n2\r\nbruger";
  }
  DownloadSettings loaded = LoadDownloadSettings(path, &*protector_);
  EXPECT_EQ(loaded.password, "hemmelig");
  EXPECT_TRUE(loaded.remember_password);
  EXPECT_EQ(loaded.period_start, "010324");
  EXPECT_EQ(loaded.slaughterhouse, Slaughterhouse::kTican);
  EXPECT_EQ(loaded.user_id, "bruger");
}

TEST_F(DownloadSettingsTest, DefaultsAndLineSixRules) {
  DownloadSettings none = LoadDownloadSettings(dir_ / "missing.dat", &*protector_);
  EXPECT_TRUE(none.remember_password);
  EXPECT_EQ(none.slaughterhouse, Slaughterhouse::kNone);
  // An empty path returns the defaults without reading anything.
  EXPECT_EQ(LoadDownloadSettings({}, &*protector_).slaughterhouse, Slaughterhouse::kNone);

  const struct {
    const char* line6;
    Slaughterhouse house;
  } cases[] = {{"3", Slaughterhouse::kBrorup}, {"2", Slaughterhouse::kTican}, {"1", Slaughterhouse::kDanishCrown},
               {"7", Slaughterhouse::kDanishCrown}, {"", Slaughterhouse::kDanishCrown}};
  for (const auto& c : cases) {
    fs::path path = dir_ / "download.dat";
    {
      std::ofstream out(path, std::ios::binary);
      out << "1\r\n\r\n\r\n\r\n\r\n" << c.line6 << "\r\n";
    }
    DownloadSettings loaded = LoadDownloadSettings(path, &*protector_);
    EXPECT_EQ(loaded.slaughterhouse, c.house) << c.line6;
    EXPECT_FALSE(loaded.remember_password);  // line 2 empty
  }
}

TEST_F(DownloadSettingsTest, SavingWithoutRememberingOrChoice) {
  DownloadSettings saved;
  saved.se_number = "1";
  saved.password = "secret";
  saved.remember_password = false;
  saved.user_id = "someone";
  saved.slaughterhouse = Slaughterhouse::kNone;  // a download then went to Danish Crown
  fs::path path = dir_ / "download.dat";
  ASSERT_TRUE(SaveDownloadSettings(path, saved, &*protector_).ok());
  // When not remembered, both the password and the user id are omitted, and kNone is written as 1.
  EXPECT_EQ(testsupport::ReadFileBytes(path), "1\r\n\r\n\r\n\r\n\r\n1\r\n");

  // Without a key the password is left out rather than written in clear.
  saved.remember_password = true;
  Status status = SaveDownloadSettings(path, saved, nullptr);
  EXPECT_FALSE(status.ok());
  EXPECT_EQ(testsupport::ReadFileBytes(path), "1\r\n\r\n\r\n\r\n\r\n1\r\nsomeone");
}

}  // namespace
}  // namespace veltrano::settlement
