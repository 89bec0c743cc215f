// The synchronisation routines against the desktop service's stand-in
// (testing/syncpeer) on loopback.
#include "handheld/datastore/power_cut_file_system.h"
#include "handheld/devices/sync/sync_client.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <optional>

#include "handheld/devices/sync/sync_file_set.h"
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

// Four bytes long, so the hello's name field is these bytes followed by 56 zero bytes.
constexpr const char* kDevice = "PDA1";

// Two lowercase digits per byte, high nibble first: {0x66, 0x00} gives "6600", which is how the
// peer logs wire bytes.
std::string Hex(std::span<const uint8_t> bytes) {
  static const char* digits = "0123456789abcdef";
  std::string text;
  for (uint8_t b : bytes) {
    text += digits[b >> 4];
    text += digits[b & 15];
  }
  return text;
}

// Sorted so comparisons do not depend on directory order. A missing folder gives an empty list, so
// a deleted data folder counts as holding no files.
std::vector<std::string> FileNames(const fs::path& folder) {
  std::vector<std::string> names;
  if (!fs::exists(folder)) return names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class SyncClientTest : public ::testing::Test {
 protected:
  // The data folder is created up front. Each test that needs a desktop starts its own peer, which
  // points link_ at it.
  SyncClientTest() : files_(DeviceRoot{root_.path()}, PosixFileSystem(), prompts_), location_(files_) {
    files_.SetNetworkSyncMode(true);
    fs::create_directories(Data());
    link_.Timeout = 60;  // long: only the tests of the time-out shorten it
    client_.SetDeviceName(kDevice);
    client_.SetTrace([this](std::string_view line) { trace_.emplace_back(line); });
  }

  // peer_ is replaced on each call, so a test can start a new peer per case. The ASSERT only
  // leaves this helper, not the test.
  void StartPeer(std::vector<std::string> args = {}) {
    auto peer = testing::StartSyncPeer(Store(), std::move(args));
    ASSERT_TRUE(peer.ok()) << peer.status().ToString();
    peer_.emplace(std::move(*peer));
    link_.SyncServerAddress = testsupport::LoopbackAddress(peer_->port());
  }
  // The device entry goes first, so extra arguments such as faults follow it.
  void StartPeerWithDevice(int state, std::vector<std::string> more = {}) {
    more.insert(more.begin(), {"--device", std::string(kDevice) + "=" + std::to_string(state)});
    StartPeer(more);
  }

  std::string PeerLine(std::string_view prefix) { return testing::NextPeerLine(*peer_, prefix); }

  fs::path Data() const { return root_.path() / "Program Files" / "Trugo"; }
  fs::path Store() const { return desk_.path(); }
  fs::path DeviceFolder() const { return Store() / kDevice; }
  // The peer keeps each device's job state as a number in a "state" file in that device's folder.
  int PeerState() const { return std::stoi(ReadFileBytes(DeviceFolder() / "state")); }

  // Every failure has shown one message and left no socket open.
  void ExpectFailureShown(const std::string& text) {
    ASSERT_FALSE(reporter_.messages.empty());
    EXPECT_EQ(reporter_.messages.back().text, text);
    EXPECT_EQ(reporter_.messages.back().caption, "Trugo");
    ExpectClosed();
  }
  void ExpectClosed() {
    EXPECT_FALSE(client_.connected());
    EXPECT_EQ(sockets_.open_sockets(), 0);
  }

  // A valid set from the desktop in the peer's outbox.
  std::vector<std::string> PrepareOutbox() {
    // 60 sows, which is what ExpectWholeSetOrNone and the download tests count once the set opens.
    testing::WriteSampleSet(DeviceFolder() / "outbox", 60);
    std::vector<std::string> names = FileNames(DeviceFolder() / "outbox");
    if (!fs::exists(DeviceFolder() / "outbox" / "readme.txt")) {
      WriteFileBytes(DeviceFolder() / "outbox" / "readme.txt", "");  // an empty file travels too
      names.push_back("readme.txt");
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  TempDir root_;
  TempDir desk_;
  testing::AnsweringPrompts prompts_;
  DataFileSet files_;
  DataFileSetLocation location_;
  SyncLinkSettings link_;
  testing::CountingSocketFactory sockets_;
  testing::RecordingReporter reporter_;
  // Declared after every object it refers to, because members are built in declaration order and
  // the client keeps references to them.
  SyncClient client_{sockets_, link_, location_, PosixFileSystem(), reporter_};
  std::vector<std::string> trace_;
  // Optional so the fixture can hold no peer before StartPeer and a fresh one after each restart.
  std::optional<PythonPeer> peer_;
};

TEST_F(SyncClientTest, TestHelloCarriesTheWireBytesAndRegistersTheDevice) {
  StartPeer();
  // Unknown device: status 2 is expected and shows nothing.
  EXPECT_FALSE(client_.SyncHello(SyncCommand::kTest, kStatusUnknownDevice));
  EXPECT_EQ(client_.last_reply_status(), 2);
  EXPECT_TRUE(reporter_.messages.empty());
  ExpectClosed();

  // Expected hello: "Veltrano", the 60-byte name field, then the two 16-bit values.
  std::string expected = Hex(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>("Veltrano"), 8));
  expected += Hex(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(kDevice), 4)) + std::string(56 * 2, '0');
  expected += "6600" "0000";  // protocol 102, command 0
  EXPECT_EQ(PeerLine("HELLO"), "HELLO 0 " + expected);

  // After registration the same test hello is accepted, so with kStatusUnknownDevice as the
  // expectation it now returns true.
  ASSERT_TRUE(client_.SyncHello(SyncCommand::kCreateDevice, kStatusAccepted));
  EXPECT_TRUE(client_.connected());
  client_.CloseLink();
  ASSERT_TRUE(client_.SyncHello(SyncCommand::kTest, kStatusUnknownDevice));
  client_.CloseLink();
  ExpectClosed();
  // The first phase change after construction is the hello leaving kIdle.
  EXPECT_EQ(trace_.front(), "[Idle] -> [Hello]");
}

TEST_F(SyncClientTest, RepliesThatAreNoAnswer) {
  struct Case {
    std::vector<std::string> peer_args;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{"--fault", "bad-magic"}, "This is not a Veltrano server"},
      {{"--fault", "status", "--status", "5"}, "Error: 5"},
  };
  // The same client and reporter are reused across peers; the reporter is cleared so each case
  // checks only its own message.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    StartPeer(c.peer_args);
    reporter_.messages.clear();
    EXPECT_FALSE(client_.SyncHello(SyncCommand::kTest, kStatusUnknownDevice));
    ExpectFailureShown(c.message);
  }
}

TEST_F(SyncClientTest, NoServerAndASilentServer) {
  // Nothing listens on a free port, so the connect step fails.
  link_.SyncServerAddress = testsupport::LoopbackAddress(testsupport::FreeLoopbackPort());
  EXPECT_FALSE(client_.SyncHello(SyncCommand::kPoll, kStatusAccepted));
  ExpectFailureShown("No connection to: VeltSync (connect)");

  StartPeer({"--fault", "silent"});
  // With Timeout 1, LinkWait is 1.01 s, so the failure cannot come before one second.
  link_.Timeout = 1;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(client_.SyncHello(SyncCommand::kPoll, kStatusAccepted));
  EXPECT_GE(std::chrono::steady_clock::now() - start, 1s);
  ExpectFailureShown("No connection to: VeltSync (recv)");
}

TEST_F(SyncClientTest, PollReadsTheJobListAgainAfterEachGoOn) {
  StartPeer({"--device", "Other=0", "--device", std::string(kDevice) + "=2"});
  ASSERT_TRUE(client_.SyncHello(SyncCommand::kPoll, kStatusAccepted));
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(client_.ReadStatusList());
    EXPECT_EQ(client_.list_count(), 2);
    EXPECT_EQ(client_.device_row(), 2);  // "Other" sorts first
    EXPECT_EQ(client_.device_state(), static_cast<int8_t>(SyncJobState::kReadyForPda));
    // Round 0 sends go-on and round 1 start-transfer; the peer logs them as SHORT 0 and SHORT 1,
    // checked after closing.
    ASSERT_TRUE(client_.SendShortMessage(round == 0 ? kShortGoOn : kShortStartTransfer));
  }
  client_.CloseLink();
  EXPECT_EQ(PeerLine("SHORT"), "SHORT 0");
  EXPECT_EQ(PeerLine("SHORT"), "SHORT 1");

  // A device the list does not name keeps state -1.
  client_.SetDeviceName("Unknown");
  ASSERT_TRUE(client_.SyncHello(SyncCommand::kPoll, kStatusAccepted));
  ASSERT_TRUE(client_.ReadStatusList());
  EXPECT_EQ(client_.device_state(), kNotListed);
  client_.CloseLink();
  ExpectClosed();
}

TEST_F(SyncClientTest, AStatusListOfMoreThanTwentyEntriesIsRefused) {
  StartPeerWithDevice(0, {"--fault", "long-list"});
  ASSERT_TRUE(client_.SyncHello(SyncCommand::kPoll, kStatusAccepted));
  EXPECT_FALSE(client_.ReadStatusList());
  ExpectFailureShown("No connection to: VeltSync (status)");
  // Still 0 because ReadStatusList clears the count before it reads the refused count byte.
  EXPECT_EQ(client_.list_count(), 0);
}

TEST_F(SyncClientTest, UploadSendsTheWholeSetAndDeletesOnlyAfterTheReply) {
  StartPeerWithDevice(4);
  const std::string sows(5000, 'S');
  WriteFileBytes(Data() / "Herdwise.dat", "Ver154 settings");
  WriteFileBytes(Data() / "Soer.dat", sows);
  WriteFileBytes(Data() / "Haen.dat", "");
  WriteFileBytes(Data() / "koder.txt", "codes");
  WriteFileBytes(Data() / "picture.bmp", "not part of the set");
  files_.SetLocalDataPending(true);

  ASSERT_TRUE(client_.SendFileSet(SyncCommand::kSend));
  EXPECT_TRUE(reporter_.messages.empty());
  EXPECT_EQ(PeerLine("HELLO"), "HELLO 1 " + Hex(EncodeHello(client_.device_name_field(), SyncCommand::kSend)));
  // Four files (the .bmp is not in the set) and 15 + 5000 + 0 + 5 = 5020 content bytes.
  EXPECT_EQ(PeerLine("UPLOADED"), "UPLOADED 4 " + std::to_string(15 + 5000 + 5));
  EXPECT_EQ(PeerLine("SHORT"), "SHORT 0");

  // Hello; header with the first entry; then each entry alone before its
  // content (the empty Haen.dat has none); the closing short message.
  EXPECT_EQ(sockets_.send_sizes(), (std::vector<size_t>{kHelloSize, 70, 64, 15, 64, 5000, 64, 5, kShortMessageSize}));
  EXPECT_EQ(FileNames(DeviceFolder() / "inbox"),
            (std::vector<std::string>{"Haen.dat", "Herdwise.dat", "Soer.dat", "koder.txt"}));
  EXPECT_EQ(ReadFileBytes(DeviceFolder() / "inbox" / "Soer.dat"), sows);
  // The settings file stays after kSend, and the .bmp was never part of the set.
  EXPECT_EQ(FileNames(Data()), (std::vector<std::string>{"Herdwise.dat", "picture.bmp"}));
  EXPECT_FALSE(files_.LocalDataPending());
  EXPECT_EQ(PeerState(), static_cast<int>(SyncJobState::kReadyForPc));
  EXPECT_EQ(reporter_.transfer_states, std::vector<SyncJobState>{SyncJobState::kPdaSending});
  // 5020 is the sent_total after the last piece, matching the sum above.
  EXPECT_EQ(reporter_.progress_position, 5020u);
  EXPECT_FALSE(reporter_.progress_visible);
  ExpectClosed();
}

TEST_F(SyncClientTest, UploadKeepsEverythingWhenTheReplyNeverComes) {
  StartPeerWithDevice(4);
  WriteFileBytes(Data() / "Herdwise.dat", "Ver154");
  WriteFileBytes(Data() / "Soer.dat", std::string(3000, 'S'));
  files_.SetLocalDataPending(true);
  // The client drops the link once it has received one reply's bytes, so the final ReadReply fails
  // with the receive step.
  sockets_.DropAfterReceivedBytes(kReplySize);  // the hello's reply arrives, the final one does not
  EXPECT_FALSE(client_.SendFileSet(SyncCommand::kSend));
  ExpectFailureShown("No connection to: VeltSync (recv)");
  EXPECT_EQ(FileNames(Data()), (std::vector<std::string>{"Herdwise.dat", "Soer.dat"}));
  // Nothing is deleted and the flag stays, because deletion waits for the reply that never came.
  EXPECT_TRUE(files_.LocalDataPending());
}

TEST_F(SyncClientTest, APeerThatStopsReadingFailsTheUploadWithinTheTimeout) {
  StartPeerWithDevice(4, {"--fault", "stall-upload"});
  WriteFileBytes(Data() / "Herdwise.dat", "Ver154");
  // Far more than the socket buffers of both sides hold.
  WriteFileBytes(Data() / "Soer.dat", std::string(16 << 20, 'S'));
  files_.SetLocalDataPending(true);
  link_.Timeout = 1;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(client_.SendFileSet(SyncCommand::kSend));
  const auto took = std::chrono::steady_clock::now() - start;
  // At least the one-second time-out, and far below a hang.
  EXPECT_GE(took, 1s);
  EXPECT_LT(took, 30s);
  ExpectFailureShown("No connection to: VeltSync (send files)");
  // Matches the trace line SendBytes writes when its send times out.
  const auto stalled = [](const std::string& line) {
    return line.starts_with("send: ") && line.find("time-out") != std::string::npos;
  };
  EXPECT_NE(std::find_if(trace_.begin(), trace_.end(), stalled), trace_.end());
  EXPECT_EQ(FileNames(Data()), (std::vector<std::string>{"Herdwise.dat", "Soer.dat"}));
  EXPECT_TRUE(files_.LocalDataPending());
  EXPECT_FALSE(reporter_.progress_visible);
}

TEST_F(SyncClientTest, AnUploadOverASlowLinkWaitsForTheDataToLeaveBeforeTheReplyTimeout) {
  // The peer reads at a fixed rate through a small window, so most of the
  // set waits in the handheld's send queue long after the last byte was
  // queued; the reply's time-out must count from when it has left.
  struct Case {
    int bytes_per_second;
    size_t set_bytes;
  };
  // 2 MiB at 200 kB/s takes about 10.5 s and 16 MiB at 2 MB/s about 8.4 s, both beyond the 4 × 2 s
  // checked below.
  const Case cases[] = {{200 * 1000, 2 << 20}, {2 * 1000 * 1000, 16 << 20}};
  link_.Timeout = 2;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes_per_second);
    StartPeerWithDevice(4, {"--read-rate", std::to_string(c.bytes_per_second)});
    WriteFileBytes(Data() / "Herdwise.dat", "Ver154");
    WriteFileBytes(Data() / "Soer.dat", std::string(c.set_bytes, 'S'));
    files_.SetLocalDataPending(true);
    reporter_.messages.clear();
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(client_.SendFileSet(SyncCommand::kSend))
        << (reporter_.messages.empty() ? "" : reporter_.messages.back().text);
    // The rate alone makes the transfer last several time-outs.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 4 * std::chrono::seconds(link_.Timeout));
    // 6 is the length of "Ver154", the settings file sent with the set.
    EXPECT_EQ(PeerLine("UPLOADED"), "UPLOADED 2 " + std::to_string(6 + c.set_bytes));
    EXPECT_EQ(FileNames(Data()), std::vector<std::string>{"Herdwise.dat"});
    EXPECT_FALSE(files_.LocalDataPending());
    ExpectClosed();
  }
}

TEST_F(SyncClientTest, BackupDeletesNothing) {
  StartPeerWithDevice(4);
  WriteFileBytes(Data() / "Herdwise.dat", "Ver154");
  WriteFileBytes(Data() / "Soer.dat", "sows");
  files_.SetLocalDataPending(true);
  ASSERT_TRUE(client_.SendFileSet(SyncCommand::kBackupSend));
  EXPECT_EQ(FileNames(DeviceFolder() / "backup"), (std::vector<std::string>{"Herdwise.dat", "Soer.dat"}));
  EXPECT_EQ(FileNames(Data()), (std::vector<std::string>{"Herdwise.dat", "Soer.dat"}));
  EXPECT_TRUE(files_.LocalDataPending());
  // A backup leaves the job state at 4, unlike the send test where it advances.
  EXPECT_EQ(PeerState(), 4);
}

TEST_F(SyncClientTest, DownloadIntoAnEmptyDeviceInstallsASetThatOpens) {
  StartPeerWithDevice(2);
  const std::vector<std::string> names = PrepareOutbox();
  fs::remove_all(Data());  // a device that never held data lacks the folder too
  ASSERT_TRUE(client_.ReceiveFileSet());
  EXPECT_TRUE(reporter_.messages.empty());
  EXPECT_EQ(FileNames(Data()), names);  // no "__" file left, the settings file created
  for (const std::string& name : names)
    EXPECT_EQ(ReadFileBytes(Data() / name), ReadFileBytes(DeviceFolder() / "outbox" / name)) << name;
  // The peer's total must equal the header total the client set as its progress range.
  EXPECT_EQ(PeerLine("DOWNLOADED"), "DOWNLOADED " + std::to_string(names.size()) + " " +
                                        std::to_string(reporter_.progress_total));
  EXPECT_EQ(PeerState(), static_cast<int>(SyncJobState::kInPda));
  ExpectClosed();

  // The installed set must open with real data and the pending flag set.
  ASSERT_TRUE(files_.OpenDataFiles());
  EXPECT_TRUE(files_.LocalDataPending());
  EXPECT_EQ(files_.sow_table().size(), 60);
  files_.CloseDataFiles();
}

TEST_F(SyncClientTest, ADroppedDownloadLeavesNoHalfInstalledSet) {
  const std::vector<std::string> names = PrepareOutbox();
  // The device still has its previous set and settings.
  WriteFileBytes(Data() / "Herdwise.dat", "Ver154 previous settings");
  WriteFileBytes(Data() / "Soer.dat", "previous sows");
  WriteFileBytes(Data() / "journal.txt", "previous journal");
  struct Case {
    long drop_after;  // bytes the handheld receives before the link drops
    std::string message;
  };
  // The drops land inside the header, inside the first entry, inside the first content, and later
  // in the content, each with its step's literal.
  const Case cases[] = {
      {kReplySize + 3, "No connection to: VeltSync (get files 3)"},
      {kReplySize + kFileSetHeaderSize + 10, "No connection to: VeltSync (get files 2)"},
      {kReplySize + kFileSetHeaderSize + kFileEntrySize + 100, "No connection to: VeltSync (get files 1)"},
      {30000, "No connection to: VeltSync (get files 1)"},
  };
  StartPeerWithDevice(2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.drop_after);
    sockets_.DropAfterReceivedBytes(c.drop_after);
    EXPECT_FALSE(client_.ReceiveFileSet());
    ExpectFailureShown(c.message);
    // After each drop only the old settings remain: DeleteLocalSet removed the previous set at the
    // start and the half-received files on failure.
    EXPECT_EQ(FileNames(Data()), std::vector<std::string>{"Herdwise.dat"});
    EXPECT_EQ(ReadFileBytes(Data() / "Herdwise.dat"), "Ver154 previous settings");
  }

  // The peer itself drops the connection in the middle of a content.
  StartPeerWithDevice(2, {"--fault", "drop-download", "--drop-after", "20000"});
  sockets_.DropAfterReceivedBytes(-1);
  EXPECT_FALSE(client_.ReceiveFileSet());
  ExpectFailureShown("No connection to: VeltSync (get files 1)");
  EXPECT_EQ(FileNames(Data()), std::vector<std::string>{"Herdwise.dat"});
}

// Power lost at every change a transfer makes on the handheld, then the next
// start: the set that opens is the old one or the whole new one.
class SyncPowerLossTest : public SyncClientTest {
 protected:
  // Runs `transfer` with power lost at its first change, its second, and so
  // on until it runs whole; after each loss runs the next start and
  // `check`, which says whether the new set is there.
  void LosePowerAtEveryChange(const std::function<void()>& prepare,
                              const std::function<void(SyncClient&)>& transfer,
                              const std::function<bool()>& check) {
    int old_outcomes = 0;
    int new_outcomes = 0;
    // loss_at rises from 0 until a run finishes without being cut, so every change of the transfer
    // is tried once.
    for (int loss_at = 0;; ++loss_at) {
      SCOPED_TRACE("power lost at change " + std::to_string(loss_at));
      // Each round starts from a fresh data folder prepared the same way.
      fs::remove_all(Data());
      fs::create_directories(Data());
      prepare();
      trugo::testing::PowerCutFileSystem failing(loss_at);
      SyncClient client{sockets_, link_, location_, failing, reporter_};
      client.SetDeviceName(kDevice);
      transfer(client);
      const bool ran_whole = !failing.cut();

      // Stands for the next start: recovery runs on the real file system before the folder is
      // judged.
      ASSERT_TRUE(FinishInterruptedChange(PosixFileSystem(), Data()).ok());
      const bool new_set = check();
      // Stops at the first failed check, so one broken loss point is reported once and not for
      // every later round.
      if (HasFailure()) return;
      ++(new_set ? new_outcomes : old_outcomes);
      if (ran_whole) break;
    }
    // At least one loss must keep the old state, and more than one must give the new set, the
    // whole run included.
    EXPECT_GT(old_outcomes, 0);
    EXPECT_GT(new_outcomes, 1);
  }

  // The data folder holds every file of `whole` as it is there, and the set
  // opens with its 60 sows (true); or only the settings file, and the set
  // opens without local data (false).
  bool ExpectWholeSetOrNone(const fs::path& whole, const std::vector<std::string>& names) {
    // Soer.dat decides which outcome is expected: the whole set, or only the settings file.
    const bool present = fs::exists(Data() / "Soer.dat");
    if (present) {
      EXPECT_EQ(FileNames(Data()), names);
      for (const std::string& name : names) EXPECT_EQ(ReadFileBytes(Data() / name), ReadFileBytes(whole / name)) << name;
    } else {
      EXPECT_EQ(FileNames(Data()), std::vector<std::string>{"Herdwise.dat"});
    }
    EXPECT_TRUE(files_.OpenDataFiles());
    // The pending flag must follow the outcome: set with the new set, clear with only settings.
    EXPECT_EQ(files_.LocalDataPending(), present);
    if (present) {
      EXPECT_EQ(files_.sow_table().size(), 60);
    }
    files_.CloseDataFiles();
    return present;
  }
};

TEST_F(SyncPowerLossTest, ADownloadCutShortAtAnyChangeLeavesNoSetOrTheWholeNewOne) {
  StartPeerWithDevice(2);
  const std::vector<std::string> names = PrepareOutbox();
  const std::string settings = ReadFileBytes(DeviceFolder() / "outbox" / "Herdwise.dat");
  // Each round first writes the desktop's settings file, which is what a real device holds before
  // a download.
  LosePowerAtEveryChange([&] { WriteFileBytes(Data() / "Herdwise.dat", settings); },
                         [](SyncClient& client) { (void)client.ReceiveFileSet(); },
                         [&] { return ExpectWholeSetOrNone(DeviceFolder() / "outbox", names); });
}

TEST_F(SyncPowerLossTest, AnUploadCutShortAtAnyChangeKeepsTheSetOrDeletesItWhole) {
  StartPeerWithDevice(4);
  testsupport::TempDir sample;
  testing::WriteSampleSet(sample.path(), 60);
  const std::vector<std::string> names = FileNames(sample.path());
  LosePowerAtEveryChange(
      [&] {
        fs::copy(sample.path(), Data());
        files_.SetLocalDataPending(true);
      },
      [](SyncClient& client) { (void)client.SendFileSet(SyncCommand::kSend); },
      [&] { return !ExpectWholeSetOrNone(sample.path(), names); });
}

TEST_F(SyncClientTest, AMaliciousPeerCannotWriteOutsideTheDataFolder) {
  const std::string outside = (root_.path() / "evil.dat").string();
  // Parent-relative names with both slash styles, an absolute path and a drive-relative name.
  for (const std::string& name : {std::string("../x"), outside, std::string("..\\x.dat"), std::string("C:x.dat")}) {
    SCOPED_TRACE(name);
    StartPeerWithDevice(2, {"--fault", "evil-name", "--evil-name", name});
    EXPECT_FALSE(client_.ReceiveFileSet());
    ExpectFailureShown(name);
    // The folder starts empty here and must stay so.
    EXPECT_TRUE(FileNames(Data()).empty());
    // Both the plain name and the one with "__" appended are checked outside the folder.
    EXPECT_FALSE(fs::exists(root_.path() / "Program Files" / "x"));
    EXPECT_FALSE(fs::exists(root_.path() / "Program Files" / "x__"));
    EXPECT_FALSE(fs::exists(outside));
    EXPECT_FALSE(fs::exists(outside + "__"));
  }
  // The header announces more files than kMaxFiles, so it is refused before any entry is read.
  StartPeerWithDevice(2, {"--fault", "too-many-files"});
  PrepareOutbox();
  EXPECT_FALSE(client_.ReceiveFileSet());
  ExpectFailureShown("No connection to: VeltSync (get files 3)");
  EXPECT_TRUE(FileNames(Data()).empty());
}

}  // namespace
}  // namespace veltrano::trugo::sync
