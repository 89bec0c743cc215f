/*
 * Tests the dial-up component and the keeper on a fake remote-access API. The loader hook returns
 * a FakeRas over shared global state, the echo client never answers, and each test runs with its
 * program folder as the current directory. Message boxes and chooser calls are recorded by a host,
 * whose choice field scripts the user's pick. SetUp installs these hooks and TearDown removes them
 * in reverse.
 */
#include "transfer/auto_dialer.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/dialup/fake_ras.h"
#include "transfer/dial_keeper.h"
#include "transfer/echo_client.h"
#include "transfer/forb_dat.h"
#include "transfer/testing/test_folder.h"

namespace veltrano::transfer {
namespace {

using dialup::kStateConnected;

// Shared by every FakeRas the loader hands out and cleared in SetUp, so entries, active
// connections and the call log start empty in each test.
dialup::FakeRasState g_ras;
dialup::RasAvailability g_availability = dialup::RasAvailability::kAvailable;

dialup::RasLoad LoadFake() {
  dialup::RasLoad load;
  load.availability = g_availability;
  // The API is given only when available, so the missing cases get a null API just as the
  // component expects.
  if (g_availability == dialup::RasAvailability::kAvailable) load.api = std::make_unique<dialup::FakeRas>(g_ras);
  return load;
}

// Every echo fails and is counted, so the keeper never believes a ping got through.
class NoReply : public EchoClient {
 public:
  Result<bool> Echo(const std::string&, int) override {
    ++requests;
    return false;
  }
  int requests = 0;
};

// Each test runs in its own program folder, which is also the current
// directory (where "forb.dat" lives).
class DialUp : public ::testing::Test {
 protected:
  void SetUp() override {
    g_ras = {};
    g_availability = dialup::RasAvailability::kAvailable;
    dialup::SetRasLoader(&LoadFake);
    SetEchoClient(&echo_);
    old_cwd_ = std::filesystem::current_path();
    // The current directory is where forb.dat is read and written, so it must change before any
    // dialer or keeper runs.
    std::filesystem::current_path(folder_.path());
  }
  void TearDown() override {
    // The keeper is released while the test folder is still current, then the directory is
    // restored.
    TDialSingleton::Release();
    std::filesystem::current_path(old_cwd_);
    SetEchoClient(nullptr);
    dialup::SetRasLoader(nullptr);
  }

  TestProgramFolder folder_;
  RecordingMessageHost host_;
  NoReply echo_;
  std::filesystem::path old_cwd_;
};

TEST_F(DialUp, MissingRemoteAccessCountsAsOnlineAfterOneMessage) {
  for (auto availability : {dialup::RasAvailability::kLibraryMissing, dialup::RasAvailability::kFunctionsMissing}) {
    g_availability = availability;
    host_.boxes.clear();
    TAutoDialer dialer;
    ASSERT_EQ(host_.boxes.size(), 1u);
    EXPECT_EQ(host_.boxes[0].text, availability == dialup::RasAvailability::kLibraryMissing
                                       ? "Unable to load RASAPI32.DLL."
                                       : "Error loading RAS functions");
    EXPECT_EQ(host_.boxes[0].caption, "Error");
    EXPECT_TRUE(dialer.OpretForbindelse());
    EXPECT_FALSE(dialer.dialled_here());
  }
  // Neither missing case may reach the API at all.
  EXPECT_TRUE(g_ras.calls.empty());
}

TEST_F(DialUp, ExistingConnectionIsUsedAndLeftUpByTheKeeper) {
  g_ras.active = {{7, "Mobil", "modem", "USB Modem"}};
  folder_.WriteInternetSection({"IgnorePing=0"});
  TDialSingleton& keeper = TDialSingleton::Instance();
  EXPECT_FALSE(keeper.IsOnline());
  // With pinging enabled, IsOnline is expected to send four echo requests before reporting
  // offline.
  EXPECT_EQ(echo_.requests, 4);
  EXPECT_TRUE(keeper.EnsureConnected());
  EXPECT_TRUE(keeper.Attempted());
  keeper.HangUp();
  // The keeper must not hang up a connection it found rather than dialled.
  EXPECT_EQ(std::count(g_ras.calls.begin(), g_ras.calls.end(), "HangUp 7"), 0);
  EXPECT_EQ(g_ras.active.size(), 1u);
  const std::vector<std::string> trace = folder_.TraceTexts();
  EXPECT_NE(std::find(trace.begin(), trace.end(), "OpretForbindelse() 2"), trace.end());
}

TEST_F(DialUp, StatusTextOfAnExistingConnection) {
  g_ras.active = {{7, "Mobil", "modem", "USB Modem"}};
  TAutoDialer dialer;
  EXPECT_TRUE(dialer.OpretForbindelse());
  // Status lines arrive in the order CheckForConnections and OpretForbindelse append them.
  EXPECT_EQ(dialer.AflaesStatusString(),
            "\nExisting connection found:\nDevice type: modem\nDevice name: USB Modem\nConnected to Mobil"
            "\nExcisting connection is used...");
  EXPECT_EQ(dialer.AflaesStatusString(), "");
  dialer.Afbryd();  // made by another program: not hung up
  EXPECT_EQ(dialer.AflaesStatusString(), " \nConnection established by another application");
  EXPECT_EQ(g_ras.active.size(), 1u);
}

TEST_F(DialUp, OneEntryAndNoConnectionNeitherAsksNorDials) {
  g_ras.entries = {"Only"};
  TAutoDialer dialer;
  EXPECT_TRUE(dialer.OpretForbindelse());
  // With no active connection, remote access never becomes ready, so the component counts as
  // online and does not ask.
  EXPECT_TRUE(host_.choosers.empty());
  EXPECT_EQ(std::count_if(g_ras.calls.begin(), g_ras.calls.end(), [](auto& c) { return c.rfind("Dial", 0) == 0; }), 0);
  EXPECT_EQ(dialer.AflaesStatusString(), "\nNo connection to www");
}

TEST_F(DialUp, ChooserPreselectsRememberedEntryExactlyAndDialIsHungUp) {
  // A connection that is not in the connected state makes remote access
  // ready, so the component looks for an entry to dial.
  g_ras.active = {{3, "Other", "vpn", "tun0"}};
  // State 0 is not the connected state, so the connection makes remote access ready without being
  // reused.
  g_ras.active_states = {0};
  g_ras.entries = {"Home", "Office", "office"};
  // The fake lingers after hang-up, which the later check for at least four status calls relies
  // on.
  g_ras.hangup_lingers = 3;
  // "office" matches index 2 exactly, not "Office" at 1.
  WriteRememberedEntry("office");
  host_.choice = "Office";
  TAutoDialer dialer;
  dialer.ForbindFormCaption("Connect");
  dialer.ForbindFormTekst("Choose a connection");
  EXPECT_TRUE(dialer.OpretForbindelse());
  ASSERT_EQ(host_.choosers.size(), 1u);
  EXPECT_EQ(host_.choosers[0].selected, 2);
  EXPECT_EQ(host_.choosers[0].entries, g_ras.entries);
  EXPECT_EQ(host_.choosers[0].caption, "Connect");
  // The entry chosen in the chooser replaces the remembered one.
  EXPECT_EQ(ReadRememberedEntry(), "Office");
  EXPECT_TRUE(dialer.dialled_here());
  const dialup::ConnectionHandle handle = dialer.handle();
  dialer.Afbryd();
  EXPECT_FALSE(dialer.connected());
  EXPECT_EQ(std::count(g_ras.calls.begin(), g_ras.calls.end(), "HangUp " + std::to_string(handle)), 1);
  EXPECT_GE(std::count(g_ras.calls.begin(), g_ras.calls.end(), "GetConnectStatus " + std::to_string(handle)), 4);
  EXPECT_NE(dialer.AflaesStatusString().find("\nConnecting\nConnected \nDisconnected"), std::string::npos);
}

TEST_F(DialUp, RememberedNameMatchesCaseSensitivelyOnly) {
  g_ras.active = {{3, "Other", "vpn", "tun0"}};
  g_ras.active_states = {0};
  g_ras.entries = {"Home", "Office"};
  WriteRememberedEntry("office");
  TAutoDialer dialer;  // the chooser is cancelled
  EXPECT_FALSE(dialer.OpretForbindelse());
  ASSERT_EQ(host_.choosers.size(), 1u);
  EXPECT_EQ(host_.choosers[0].selected, -1);
  // Cancelling leaves the remembered entry untouched.
  EXPECT_EQ(ReadRememberedEntry(), "office");
  EXPECT_NE(dialer.AflaesStatusString().find("\nDisconnected"), std::string::npos);
}

TEST_F(DialUp, FailedDialShowsKeeperMessageOnceAndIsNotRetried) {
  g_ras.active = {{3, "Other", "vpn", "tun0"}};
  g_ras.active_states = {0};
  g_ras.entries = {"Home", "Office"};
  g_ras.dial_error = dialup::kErrorDialFailed;
  host_.choice = "Home";
  folder_.WriteInternetSection({"IgnorePing=0", "TimeoutPing=10"});
  TDialSingleton& keeper = TDialSingleton::Instance();
  EXPECT_FALSE(keeper.EnsureConnected());
  // The dialer shows no box on its own by default, so the single box comes from the keeper.
  ASSERT_EQ(host_.boxes.size(), 1u);
  EXPECT_EQ(host_.boxes[0].text, "Error connecting through modem");
  EXPECT_TRUE(keeper.Attempted());
  EXPECT_FALSE(keeper.IsOnline());
}

TEST_F(DialUp, ForbDatKeepsRawBytesAndAtMost256) {
  WriteRememberedEntry(std::string(300, 'x'));
  // Reading stops at 256 bytes of a longer stored name.
  EXPECT_EQ(ReadRememberedEntry().size(), 256u);
  WriteRememberedEntry("A\xE6" "B");
  // A byte above 127 is stored as is, with no encoding change.
  EXPECT_EQ(ReadWholeFile("forb.dat"), "A\xE6" "B");
}

}  // namespace
}  // namespace veltrano::transfer
