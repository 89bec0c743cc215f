// Drives the built "GB.dll" through dlopen/dlsym, the way the transfer server
// binds it.
#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "textlib/hent_tekst.h"

namespace {

// Each test loads the library anew from GB_DLL_PATH and resolves HentTekst by name, as a run-time
// caller would.
class GbLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    // RTLD_NOW resolves every symbol at load, so a missing dependency fails here rather than
    // inside a test.
    handle_ = dlopen(GB_DLL_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle_, nullptr) << dlerror();
    hent_ = reinterpret_cast<HentTekstFunc>(dlsym(handle_, "HentTekst"));
    ASSERT_NE(hent_, nullptr);
  }
  void TearDown() override {
    // A failed assertion in SetUp still leads here, hence the null check.
    if (handle_ != nullptr) dlclose(handle_);
  }

  // Calls HentTekst on a buffer of `size` bytes pre-filled with 'x', so that
  // every byte written (or not) is visible.
  std::pair<int32_t, std::vector<char>> Call(int32_t index, int32_t length, size_t size) {
    // Size may exceed length, and the 'x' filler shows any write beyond length.
    std::vector<char> buffer(size, 'x');
    const int32_t count = hent_(index, buffer.data(), length);
    return {count, buffer};
  }

  void* handle_ = nullptr;
  HentTekstFunc hent_ = nullptr;
};

// The English table as users see it, written out independently of the library.
const std::array<std::string, 64> kExpected = {
    "Error", "Done", "Downloading from ", "Logging in", "Logged on", "Connecting", "Resolving host",
    "Host resovled", "Connected to ", "Disconnecting", "Disconnected", "Error : ", "Uploading to ",
    "FTP Session", "From :", "To :", "Disconnect", "Error connecting", "Username/password not valid",
    "ChangeDir failure", "MakeDir failure", "Delete failure", "RemoveDir failure", "List failure",
    "Rename failure", "UploadRestore failure", "DownloadRestore failure", "Download failure",
    "Upload failure", "UploadAppend failure", "ReInit failure", "Allocate failure", "NList failure",
    "DoCommand failure", "Unrecognized command failed.", "Could not resolve host", "Transaktion started",
    "Transaktion finnished", "%d from %d bytes recieved", "%d bytes recieved", "the server",
    "%d of %d bytes has been sent", "%d bytes has been sent", "Mail delivered", "No reply, try again?",
    "Error connecting through modem", "dll load error, index out of range", "Connection failed",
    "Connection failed", "Connect", "Choose a connection", "Unable to load RASAPI32.DLL.", "Connecting",
    "Excisting connection is used...", "Disconnected", "Connected ", "Error loading RAS functions",
    "Disconnected", "No connection to www", "Connection established by another application",
    "The connection is possibly used by another application,\ndisconnect anyway?",
    "Existing connection found:", "Device type: ", "Device name: "};

TEST_F(GbLibrary, EveryIndexYieldsItsTextPaddedWithZerosTo200Bytes) {
  for (int32_t index = 0; index < 64; ++index) {
    SCOPED_TRACE(index);
    // Length 200 in a 201-byte buffer leaves the last byte as a guard.
    auto [count, buffer] = Call(index, 200, 201);
    const std::string& text = kExpected[static_cast<size_t>(index)];
    ASSERT_EQ(count, static_cast<int32_t>(text.size()));
    EXPECT_EQ(std::string(buffer.data(), text.size()), text);
    // Every text is shorter than 200, so the rest up to length must be zero.
    for (size_t i = text.size(); i < 200; ++i) ASSERT_EQ(buffer[i], '\0') << "byte " << i;
    EXPECT_EQ(buffer[200], 'x') << "wrote past length";
  }
}

TEST_F(GbLibrary, KnownLengthsAndTheTwoLineText) {
  EXPECT_EQ(Call(0, 200, 200).first, 5);
  // Text 63, "Device name: ", is 13 characters.
  EXPECT_EQ(Call(63, 200, 200).first, 13);
  auto [count, buffer] = Call(60, 200, 200);
  // Text 60 is 74 characters, including one embedded newline that is copied like any other byte.
  EXPECT_EQ(count, 74);
  EXPECT_EQ(std::count(buffer.begin(), buffer.begin() + count, '\n'), 1);
}

TEST_F(GbLibrary, IndexOutsideTableAndUpperBitsIgnored) {
  struct Case {
    int32_t index;
    std::string text;
  };
  // The indices straddle the 16-bit cut: 0x10001 keeps low half 1 ("Done"), 0xABCD0000 keeps 0,
  // 0x7FFF003F keeps 63, and 32767 and -32768 fall outside 0-63.
  const std::vector<Case> cases = {
      {64, kExpected[46]},         {1000, kExpected[46]},   {-1, kExpected[46]},
      {32767, kExpected[46]},      {-32768, kExpected[46]}, {0x10001, "Done"},
      {static_cast<int32_t>(0xABCD0000u), "Error"},       {0x7FFF003F, "Device name: "},
      {0x0000FFFF, kExpected[46]},  // low half reads -1
      {0x00010040, kExpected[46]},  // low half reads 64
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    auto [count, buffer] = Call(c.index, 200, 200);
    EXPECT_EQ(count, static_cast<int32_t>(c.text.size()));
    EXPECT_EQ(std::string(buffer.data(), static_cast<size_t>(count)), c.text);
  }
  // The fallback text is 34 characters.
  EXPECT_EQ(Call(64, 200, 200).first, 34);
}

TEST_F(GbLibrary, ShortBuffersFollowStrncpy) {
  struct Case {
    int32_t length;
    int32_t count;
    std::string written;  // bytes expected at the start of the buffer
  };
  // Length 3 cuts the text, 5 fills the buffer with no terminator, and 6 leaves room for exactly
  // one zero. Bytes past length must stay 'x'.
  const std::vector<Case> cases = {
      {3, 3, "Err"},
      {5, 5, "Error"},
      {6, 5, std::string("Error\0", 6)},
      {1, 1, "E"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    auto [count, buffer] = Call(0, c.length, 16);
    EXPECT_EQ(count, c.count);
    EXPECT_EQ(std::string(buffer.data(), c.written.size()), c.written);
    for (size_t i = c.written.size(); i < buffer.size(); ++i) ASSERT_EQ(buffer[i], 'x') << "byte " << i;
  }
}

TEST_F(GbLibrary, ZeroOrNegativeLengthWritesNothing) {
  for (int32_t length : {0, -1, -200}) {
    auto [count, buffer] = Call(0, length, 8);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(std::string(buffer.begin(), buffer.end()), std::string(8, 'x'));
  }
  // A null buffer is never touched when length is 0, because the length check comes before any
  // copy.
  EXPECT_EQ(hent_(0, nullptr, 0), 0);
}

// The looked-up name is the mangled form of the table, so it must change if the table's name or
// namespace does.
TEST_F(GbLibrary, ExportsOnlyHentTekst) {
  // The table itself must not leak out as a symbol of the library.
  EXPECT_EQ(dlsym(handle_, "_ZN8veltrano7textlib13kEnglishTextsE"), nullptr);
}

}  // namespace
