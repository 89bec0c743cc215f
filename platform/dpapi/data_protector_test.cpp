/*
 * Exercises the data protector and its Base64 helpers with gtest. Each fixture test works in a
 * fresh folder of its own: a key file is created there, text is protected and unprotected under
 * it, and changed, foreign or non-Base64 input must come back as kCorruption. Other tests change
 * the key file's mode and size to check that Open refuses it. Two plain tests check how the
 * default key path follows XDG_CONFIG_HOME and pin Base64 to known vectors and strict decoding.
 */
#include "platform/dpapi/data_protector.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "platform/dpapi/base64.h"

namespace veltrano::dpapi {
namespace {

namespace fs = std::filesystem;

class DataProtectorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* out = std::getenv("VELTRANO_TEST_OUTPUT");
    // Each test gets its own folder, named after the test, under VELTRANO_TEST_OUTPUT or else the
    // system temp folder.
    dir_ = fs::path(out != nullptr ? out : fs::temp_directory_path().string()) /
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // Wiped first so a key file left by an earlier run is not read instead of being created.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  static unsigned Mode(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0);
    // Keeps only the permission, set-id and sticky bits, so the result compares directly with
    // values such as 0600.
    return info.st_mode & 07777;
  }
  fs::path dir_;
};

TEST_F(DataProtectorTest, RoundTripAndNewKeyFileIsPrivate) {
  // The folders cfg/veltrano do not exist yet, so Open must create them as well as the key; only
  // the nearest folder's mode is checked.
  fs::path key = dir_ / "cfg" / "veltrano" / "dpapi.key";
  Result<DataProtector> protector = DataProtector::Open(key);
  ASSERT_TRUE(protector.ok()) << protector.status().ToString();
  EXPECT_EQ(Mode(key), 0600u);
  EXPECT_EQ(Mode(key.parent_path()), 0700u);
  // The key file holds the raw 32 key bytes and nothing more.
  EXPECT_EQ(fs::file_size(key), DataProtector::kKeySize);

  // Cases: empty, ASCII, UTF-8 bytes, a 10-byte string starting with NUL (the explicit length
  // keeps the NUL from ending it), and 5000 bytes.
  for (std::string plain : {std::string(), std::string("kodeord"), std::string("p&ss#\xe6\xf8\xe5"),
                            std::string("\0\x01\xff binary", 10), std::string(5000, 'z')}) {
    Result<std::string> text = protector->Protect(plain);
    ASSERT_TRUE(text.ok());
    // For the empty case find("") would always match, so it checks instead that the raw version
    // byte does not appear, which Base64 text never contains.
    EXPECT_EQ(text->find(plain.empty() ? "\x01" : plain), std::string::npos) << "clear text in " << *text;
    Result<std::string> back = protector->Unprotect(*text);
    ASSERT_TRUE(back.ok()) << back.status().ToString();
    EXPECT_EQ(*back, plain);
  }
  // A fresh nonce each time: the same bytes never give the same text.
  EXPECT_NE(*protector->Protect("same"), *protector->Protect("same"));

  // Opening again reads the same key.
  Result<DataProtector> again = DataProtector::Open(key);
  ASSERT_TRUE(again.ok());
  // A second protector over the same file unprotects what the first protected, so the key was
  // stored and read back, not made anew.
  EXPECT_EQ(*again->Unprotect(*protector->Protect("kodeord")), "kodeord");
}

TEST_F(DataProtectorTest, ChangedOrForeignTextIsRefused) {
  Result<DataProtector> protector = DataProtector::Open(dir_ / "a.key");
  ASSERT_TRUE(protector.ok());
  // 15 bytes become 1 + 12 + 15 + 16 = 44 protected bytes, which is 60 Base64 characters.
  std::string text = *protector->Protect("secret password");

  // Empty text, text that is not Base64, the text shortened by one 4-character group (cutting into
  // the tag), and the text with one group appended.
  std::vector<std::string> bad = {"", "plain text password", text.substr(0, text.size() - 4), text + "AAAA"};
  // Changes every 7th character, 9 of the 60 (positions 0, 7, ..., 56), so the version, nonce,
  // ciphertext and tag are each hit.
  for (size_t i = 0; i < text.size(); i += 7) {
    std::string changed = text;
    // 'A' becomes 'B' and anything else becomes 'A', so the character always changes.
    changed[i] = changed[i] == 'A' ? 'B' : 'A';
    bad.push_back(changed);
  }
  for (const std::string& t : bad) {
    SCOPED_TRACE(t);
    Result<std::string> back = protector->Unprotect(t);
    ASSERT_FALSE(back.ok());
    // Failures in Base64 decoding and in authentication must all surface as the same kind.
    EXPECT_EQ(back.status().kind(), StatusKind::kCorruption);
  }

  // A second key file holds a second random key, so authentication under it must fail.
  Result<DataProtector> other = DataProtector::Open(dir_ / "b.key");
  ASSERT_TRUE(other.ok());
  EXPECT_EQ(other->Unprotect(text).status().kind(), StatusKind::kCorruption);
}

TEST_F(DataProtectorTest, KeyFileOthersMayReadIsRefused) {
  fs::path key = dir_ / "dpapi.key";
  ASSERT_TRUE(DataProtector::Open(key).ok());
  // Each mode adds one group or other bit to owner read/write; any single one must be enough to
  // refuse the file.
  for (unsigned mode : {0644u, 0640u, 0604u, 0620u, 0602u}) {
    SCOPED_TRACE(mode);
    ASSERT_EQ(::chmod(key.c_str(), mode), 0);
    Result<DataProtector> opened = DataProtector::Open(key);
    ASSERT_FALSE(opened.ok());
    EXPECT_EQ(opened.status().kind(), StatusKind::kInvalidArgument);
    EXPECT_NE(opened.status().message().find("0600"), std::string::npos);
  }
  // Owner read-only is accepted, so Open refuses group and other bits rather than demanding
  // exactly 0600.
  ASSERT_EQ(::chmod(key.c_str(), 0400), 0);
  EXPECT_TRUE(DataProtector::Open(key).ok());
}

TEST_F(DataProtectorTest, KeyFileOfWrongSizeIsRefused) {
  fs::path key = dir_ / "short.key";
  // Five bytes instead of 32, with a private mode so only the size is wrong.
  FILE* f = std::fopen(key.c_str(), "wb");
  std::fputs("short", f);
  std::fclose(f);
  ::chmod(key.c_str(), 0600);
  // A wrong-size key is kCorruption, unlike the kInvalidArgument given for an open mode.
  EXPECT_EQ(DataProtector::Open(key).status().kind(), StatusKind::kCorruption);
}

TEST(DefaultKeyPathTest, FollowsXdgConfigHome) {
  // Saved so the process environment is put back for later tests.
  const char* saved_xdg = std::getenv("XDG_CONFIG_HOME");
  std::string saved = saved_xdg != nullptr ? saved_xdg : "";
  ::setenv("XDG_CONFIG_HOME", "/tmp/cfg", 1);
  EXPECT_EQ(DefaultKeyPath(), fs::path("/tmp/cfg/veltrano/dpapi.key"));
  ::setenv("XDG_CONFIG_HOME", "", 1);
  // An empty value counts as unset and falls back to HOME.
  EXPECT_EQ(DefaultKeyPath(), fs::path(std::getenv("HOME")) / ".config/veltrano/dpapi.key");
  if (saved_xdg != nullptr) {
    ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  } else {
    ::unsetenv("XDG_CONFIG_HOME");
  }
}

TEST(Base64Test, KnownVectorsAndStrictDecoding) {
  // Lengths 0 to 6 cover both padding forms; the last pair checks the '/' letter and bytes above
  // 0x7f.
  const std::pair<std::string, std::string> vectors[] = {
      {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {"\xff\xfe", "//4="},
  };
  for (const auto& [bytes, text] : vectors) {
    EXPECT_EQ(Base64Encode(bytes), text);
    EXPECT_EQ(Base64Decode(text), bytes);
  }
  // Missing or short padding, non-zero leftover bits ('h' where 'g' is canonical), too much
  // padding, whitespace, a character outside the alphabet and leading padding must all be refused,
  // not repaired.
  for (std::string bad : {"Zg", "Zg=", "Zh==", "Z===", "Zm9v\n", "Zm 9", "Zm9v!A==", "=Zm9"}) {
    EXPECT_EQ(Base64Decode(bad), std::nullopt) << bad;
  }
}

}  // namespace
}  // namespace veltrano::dpapi
