// The synchronisation screen's rules, driven without a window against the
// desktop service's stand-in.
#include "handheld/devices/sync/sync_screen.h"

#include <gtest/gtest.h>

#include <optional>

#include "handheld/devices/sync/testing/sync_test_support.h"
#include "testing/support/file_text.h"
#include "testing/support/loopback_port.h"
#include "testing/support/temp_dir.h"

namespace veltrano::trugo::sync {
namespace {

namespace fs = std::filesystem;
using testsupport::PythonPeer;
using testsupport::ReadFileBytes;
using testsupport::TempDir;
using testsupport::WriteFileBytes;
using namespace std::chrono_literals;

// Used as the device name written to the registry, as the folder name under desk_ (see Desk()) and
// in the peer's "--device name=state" arguments.
constexpr const char* kScreenDevice = "PDA1";

// Records what the screen asks for instead of drawing it. answer_ok scripts every AskOkCancel
// answer. Progress calls and Pause do nothing, so a Step runs without waiting.
class RecordingView : public SyncScreenView {
 public:
  void ShowMessage(const std::string& text, const std::string&) override { messages.push_back(text); }
  bool AskOkCancel(const std::string& text) override {
    questions.push_back(text);
    return answer_ok;
  }
  void ShowProgress(bool) override {}
  void SetProgressRange(uint32_t) override {}
  void SetProgressPosition(uint32_t) override {}
  void ShowSetupMode(bool on) override { setup_mode = on; }
  void ShowLoadButton(bool visible) override { load_visible = visible; }
  void StartStepTimer(unsigned ms) override { timer = ms; }
  void StopStepTimer() override { timer.reset(); }
  // WriteJobRow uses at(), so writing a row beyond the count set here throws and fails the test.
  void SetJobRowCount(int count) override { rows.resize(static_cast<size_t>(count)); }
  void WriteJobRow(int row, const JobRow& cells) override { rows.at(static_cast<size_t>(row)) = cells; }
  // Collects each transfer state in order. Tests compare the whole vector, so one extra or missing
  // line fails them.
  void WriteTransferState(int row, const std::string& text) override { green.emplace_back(row, text); }
  void Pause(std::chrono::milliseconds) override {}
  void Close() override { closed = true; }

  std::vector<std::string> messages;
  std::vector<std::string> questions;
  bool answer_ok = true;
  // Left empty until the screen calls ShowSetupMode. value_or in the tests chooses how an
  // untouched view counts.
  std::optional<bool> setup_mode;
  bool load_visible = false;
  // Empty once StopStepTimer has run, or when no timer was ever started. Otherwise it holds the
  // last interval in ms.
  std::optional<unsigned> timer;
  std::vector<JobRow> rows;
  std::vector<std::pair<int, std::string>> green;
  bool closed = false;
};

class SyncScreenTest : public ::testing::Test {
 protected:
  // Members are built in declaration order, so root_ exists before files_ and registry_ take paths
  // under it.
  SyncScreenTest() : files_(DeviceRoot{root_.path()}, PosixFileSystem(), prompts_), registry_(DeviceRoot{root_.path()}.RegistryFile()) {
    // The device name stored below is what InitDialog shows through DeviceNameText.
    fs::create_directories(DeviceRoot{root_.path()}.WindowsFolder());
    EXPECT_TRUE(registry_.SetValue(kIdentRegistryKey, "Name", registry::RegistryValue::String(kScreenDevice)).ok());
    link_.Timeout = 60;  // long: only the tests of the time-out shorten it
  }

  // The peer serves desk_. Its arguments give each listed device with a numeric job state; for
  // example, "PDA1=2" is kReadyForPda.
  void StartPeer(std::vector<std::string> args) {
    auto peer = testing::StartSyncPeer(desk_.path(), std::move(args));
    ASSERT_TRUE(peer.ok()) << peer.status().ToString();
    peer_.emplace(std::move(*peer));
  }
  // Network synchronisation configured to the peer.
  void Configure() {
    // Dereferences peer_, so StartPeer must run first.
    link_.SyncServerAddress = testsupport::LoopbackAddress(peer_->port());
    link_.NetworkSyncMode = true;
    // Both the link settings and the file set are put into network mode, as for a device that is
    // already configured.
    files_.SetNetworkSyncMode(true);
    fs::create_directories(Data());
  }
  // Tests call this once per expected hello, in the order the screen sent them.
  std::string PeerLine(std::string_view prefix) { return testing::NextPeerLine(*peer_, prefix); }
  // A set in the handheld's data location (network or not), or in `folder`.
  void WriteHerd(bool network, const fs::path& folder = {}) {
    // An empty `folder` selects the device's data folder for the given mode. 40 is passed as the
    // sample set's size.
    testing::WriteSampleSet(folder.empty() ? DeviceRoot{root_.path()}.DataFolder(network) : folder, 40);
  }
  fs::path Data() const { return DeviceRoot{root_.path()}.ProgramFolder(); }
  // The peer keeps one folder per device name under desk_. The tests use its outbox, inbox,
  // backup, state and name entries.
  fs::path Desk() const { return desk_.path() / kScreenDevice; }
  // The job state the peer stored for this device, as a number to compare with SyncJobState.
  int PeerState() const { return std::stoi(ReadFileBytes(Desk() / "state")); }

  TempDir root_;
  TempDir desk_;
  testing::AnsweringPrompts prompts_;
  DataFileSet files_;
  registry::Registry registry_;
  SyncLinkSettings link_;
  RecordingView view_;
  // Declared after view_, files_, link_ and registry_, so all of them exist when the screen is
  // built.
  SyncScreen screen_{view_, files_, link_, registry_};
  std::optional<PythonPeer> peer_;
};

// The command of the next hello the peer saw.
int HelloCommand(const std::string& line) { return line.starts_with("HELLO ") ? std::stoi(line.substr(6)) : -1; }

TEST_F(SyncScreenTest, ANewDeviceDownloadsTheSetReadyForItAndCloses) {
  // The device is in state 2 (kReadyForPda), so one Step polls and then downloads with kGet.
  StartPeer({"--device", "Other=0", "--device", std::string(kScreenDevice) + "=2"});
  Configure();
  WriteHerd(true, Desk() / "outbox");
  screen_.InitDialog({});
  EXPECT_EQ(screen_.DeviceNameText(), kScreenDevice);
  EXPECT_EQ(view_.timer, kFirstStepMs);
  EXPECT_FALSE(view_.setup_mode.value_or(false));

  screen_.Step();
  // The streamed text is built only when the check fails, so front() is read only when a message
  // exists.
  EXPECT_TRUE(view_.messages.empty()) << view_.messages.front();
  EXPECT_TRUE(view_.closed);
  EXPECT_EQ(HelloCommand(PeerLine("HELLO")), static_cast<int>(SyncCommand::kPoll));
  EXPECT_EQ(HelloCommand(PeerLine("HELLO")), static_cast<int>(SyncCommand::kGet));
  // With two listed devices the screen writes three rows, and the devices sit at indices 1 and 2.
  ASSERT_EQ(view_.rows.size(), 3u);
  EXPECT_EQ(view_.rows[1].device, "Other");
  EXPECT_FALSE(view_.rows[1].own);
  EXPECT_EQ(view_.rows[2].device, kScreenDevice);
  EXPECT_TRUE(view_.rows[2].own);
  EXPECT_EQ(view_.rows[2].state, "Ready for PDA");
  EXPECT_EQ(view_.green, (std::vector<std::pair<int, std::string>>{{2, "PDA is receiving"}}));
  // After the download the peer has moved the device to kInPda.
  EXPECT_EQ(PeerState(), static_cast<int>(SyncJobState::kInPda));

  ASSERT_TRUE(files_.OpenDataFiles());
  EXPECT_TRUE(files_.LocalDataPending());
  files_.CloseDataFiles();
}

TEST_F(SyncScreenTest, LocalDataIsUploadedFirstAndLoadFetchesItBack) {
  StartPeer({"--device", std::string(kScreenDevice) + "=4"});
  Configure();
  WriteHerd(true);
  // Opening and closing the written set is what leaves local data pending, as the next line
  // asserts.
  ASSERT_TRUE(files_.OpenDataFiles());
  files_.CloseDataFiles();
  ASSERT_TRUE(files_.LocalDataPending());
  screen_.InitDialog({});

  screen_.Step();  // poll with data, state InPda: upload
  EXPECT_TRUE(view_.messages.empty()) << view_.messages.front();
  EXPECT_EQ(HelloCommand(PeerLine("HELLO")), static_cast<int>(SyncCommand::kPollWithData));
  EXPECT_EQ(HelloCommand(PeerLine("HELLO")), static_cast<int>(SyncCommand::kSend));
  EXPECT_FALSE(view_.closed);
  EXPECT_FALSE(files_.LocalDataPending());
  // The connection stays open after the upload, and the next Step sends a new hello on it.
  EXPECT_TRUE(screen_.hello_pending());
  EXPECT_EQ(view_.timer, kPollIntervalMs);
  EXPECT_FALSE(fs::exists(Data() / "Soer.dat"));
  EXPECT_TRUE(fs::exists(Desk() / "inbox" / "Soer.dat"));

  screen_.Step();  // plain poll; ReadyForPc offers Load, nothing starts by itself
  EXPECT_EQ(HelloCommand(PeerLine("HELLO")), static_cast<int>(SyncCommand::kPoll));
  EXPECT_TRUE(view_.load_visible);
  EXPECT_EQ(view_.timer, kPollIntervalMs);
  screen_.Step();
  EXPECT_FALSE(view_.closed);

  // Load only sets a request, and the following Step acts on it and clears it.
  screen_.Load();
  screen_.Step();  // the same connection: the list again, then the download
  EXPECT_TRUE(view_.messages.empty()) << view_.messages.front();
  EXPECT_EQ(HelloCommand(PeerLine("HELLO")), static_cast<int>(SyncCommand::kGet));
  EXPECT_TRUE(view_.closed);
  EXPECT_FALSE(screen_.load_requested());
  // The file that comes back is byte for byte the one uploaded to the inbox.
  EXPECT_EQ(ReadFileBytes(Data() / "Soer.dat"), ReadFileBytes(Desk() / "inbox" / "Soer.dat"));
}

// The peer lists only "Other", so the device keeps kNotListed. It keeps polling on one connection,
// shows no message and writes no transfer state.
TEST_F(SyncScreenTest, ADeviceTheListDoesNotNameKeepsPolling) {
  StartPeer({"--device", "Other=2"});
  Configure();
  screen_.InitDialog({});
  for (int step = 0; step < 3; ++step) {
    screen_.Step();
    EXPECT_EQ(view_.timer, kPollIntervalMs);
    EXPECT_EQ(screen_.client().device_state(), kNotListed);
  }
  EXPECT_FALSE(view_.closed);
  EXPECT_TRUE(view_.messages.empty());
  EXPECT_TRUE(screen_.client().connected());
  EXPECT_TRUE(view_.green.empty());
}

TEST_F(SyncScreenTest, BackupStartsWhateverTheStateAndKeepsTheData) {
  StartPeer({"--device", std::string(kScreenDevice) + "=0"});
  Configure();
  WriteHerd(true);
  files_.SetLocalDataPending(true);
  // Set before InitDialog. The device's state 0 (kEmpty) would start nothing on its own.
  screen_.backup = 1;
  screen_.InitDialog({});
  screen_.Step();
  EXPECT_TRUE(view_.closed);
  EXPECT_TRUE(fs::exists(Desk() / "backup" / "Soer.dat"));
  EXPECT_TRUE(fs::exists(Data() / "Soer.dat"));
  EXPECT_TRUE(files_.LocalDataPending());
  // The state goes to row 1, because the device is the only listed one.
  EXPECT_EQ(view_.green, (std::vector<std::pair<int, std::string>>{{1, "Backup"}}));
}

TEST_F(SyncScreenTest, AFailureEndsInSetUpModeWithTheLinkClosed) {
  StartPeer({"--device", std::string(kScreenDevice) + "=0"});
  Configure();
  // Points the link at a loopback port with no peer, so the connect step fails.
  link_.SyncServerAddress = testsupport::LoopbackAddress(testsupport::FreeLoopbackPort());
  screen_.InitDialog({});
  screen_.Step();
  EXPECT_EQ(view_.messages, std::vector<std::string>{"No connection to: VeltSync (connect)"});
  EXPECT_TRUE(view_.setup_mode.value_or(false));
  EXPECT_FALSE(view_.timer.has_value());
  EXPECT_FALSE(screen_.client().connected());
}

TEST_F(SyncScreenTest, OpeningProposesAServerInTheOwnNetwork) {
  // The screen selects the third address and proposes its network with last byte 100. Nothing is
  // configured, so it stays in setup mode with no timer.
  screen_.InitDialog({{10, 0, 0, 5}, {192, 168, 1, 7}, {172, 16, 0, 2}, {10, 1, 1, 1}});
  EXPECT_EQ(screen_.selected_address(), 2);
  EXPECT_EQ(screen_.fields().address, (std::array<int, 4>{172, 16, 0, 100}));
  EXPECT_TRUE(view_.setup_mode.value_or(false));  // not configured
  EXPECT_FALSE(view_.timer.has_value());
}

TEST_F(SyncScreenTest, APassedTestRegistersTheDeviceMovesTheFilesAndStoresTheLink) {
  StartPeer({});
  // The device is not yet known to the peer, so Test asks to create it, and answer_ok accepts.
  WriteHerd(false);  // a set in "My Documents", synchronised by file so far
  ASSERT_TRUE(files_.OpenDataFiles());
  files_.CloseDataFiles();
  screen_.InitDialog({});
  screen_.fields().address = {127, 0, 0, 1};
  screen_.fields().port = peer_->port();
  // The value 7 is read back from the registry at the end of the test.
  screen_.fields().timeout = 7;
  screen_.Test();

  EXPECT_EQ(view_.questions, std::vector<std::string>{"Create PDA in VeltSync ?"});
  EXPECT_TRUE(view_.messages.empty()) << view_.messages.front();
  EXPECT_TRUE(files_.NetworkSyncMode());
  EXPECT_TRUE(fs::exists(Data() / "Soer.dat"));
  EXPECT_FALSE(fs::exists(DeviceRoot{root_.path()}.MyDocuments() / "Soer.dat"));
  EXPECT_FALSE(view_.setup_mode.value_or(true));
  EXPECT_EQ(view_.timer, kFirstStepMs);
  EXPECT_FALSE(screen_.client().connected());
  // The peer writes this file when it registers the device.
  EXPECT_TRUE(fs::exists(Desk() / "name"));

  const SyncLinkSettings stored = ReadSyncSettings(registry_);
  EXPECT_TRUE(stored.NetworkSyncMode);
  // sin_port is in network byte order.
  EXPECT_EQ(ntohs(stored.SyncServerAddress.sin_port), peer_->port());
  EXPECT_EQ(stored.Timeout, 7);
}

TEST_F(SyncScreenTest, ATestWithLastAddressByteZeroSwitchesTheNetworkOff) {
  StartPeer({});
  Configure();
  WriteHerd(true);
  ASSERT_TRUE(files_.OpenDataFiles());
  files_.CloseDataFiles();
  screen_.setUpMode = 1;
  screen_.InitDialog({});
  // A last address byte of 0 switches network synchronisation off without connecting. The files
  // move back to My Documents, and the address is still stored as "Ip".
  screen_.fields().address = {192, 168, 1, 0};
  screen_.Test();
  EXPECT_TRUE(view_.closed);
  EXPECT_FALSE(files_.NetworkSyncMode());
  EXPECT_TRUE(fs::exists(DeviceRoot{root_.path()}.MyDocuments() / "Soer.dat"));
  EXPECT_FALSE(ReadSyncSettings(registry_).NetworkSyncMode);
  auto ip = registry_.QueryValue(kSyncRegistryKey, "Ip");
  ASSERT_TRUE(ip.ok() && ip->has_value());
  EXPECT_EQ((*ip)->text, "192.168.1.0");
}

TEST_F(SyncScreenTest, ASwitchWithAFileInTheWayMovesNothingAndKeepsTheMode) {
  link_.NetworkSyncMode = true;
  files_.SetNetworkSyncMode(true);
  WriteHerd(true);
  ASSERT_TRUE(files_.OpenDataFiles());
  files_.CloseDataFiles();
  const fs::path documents = DeviceRoot{root_.path()}.MyDocuments();
  fs::create_directories(documents);
  // A file with the name of a set file already in My Documents blocks the move back. The message
  // names its path, nothing moves, both modes stay on, and no registry key or journal is left.
  WriteFileBytes(documents / "Haen.dat", "an event file of an older set");
  screen_.setUpMode = 1;
  screen_.InitDialog({});
  screen_.fields().address = {192, 168, 1, 0};
  screen_.Test();

  ASSERT_EQ(view_.messages.size(), 1u);
  EXPECT_NE(view_.messages[0].find((documents / "Haen.dat").string()), std::string::npos) << view_.messages[0];
  EXPECT_FALSE(view_.closed);
  EXPECT_TRUE(files_.NetworkSyncMode());
  EXPECT_TRUE(link_.NetworkSyncMode);
  EXPECT_FALSE(registry_.KeyExists(kSyncRegistryKey).value());
  EXPECT_TRUE(fs::exists(Data() / "Soer.dat"));
  EXPECT_TRUE(fs::exists(Data() / "Haen.dat"));
  EXPECT_FALSE(fs::exists(Data() / "Sync.journal"));
  EXPECT_EQ(std::distance(fs::directory_iterator(documents), fs::directory_iterator()), 1);
}

TEST_F(SyncScreenTest, AFailedTestStaysInSetUpMode) {
  StartPeer({});
  screen_.InitDialog({});
  screen_.fields().address = {127, 0, 0, 1};
  screen_.fields().port = peer_->port();
  // Declining registration leaves network mode off, keeps setup mode and writes no link settings.
  view_.answer_ok = false;  // the user does not register the device
  screen_.Test();
  EXPECT_FALSE(files_.NetworkSyncMode());
  EXPECT_TRUE(view_.setup_mode.value_or(false));
  EXPECT_FALSE(registry_.KeyExists(kSyncRegistryKey).value());
  EXPECT_FALSE(view_.closed);
}

}  // namespace
}  // namespace veltrano::trugo::sync
