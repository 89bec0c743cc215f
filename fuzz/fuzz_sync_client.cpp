// The handheld's synchronisation client against a desktop whose every byte
// comes from the input: the replies, the status list and the file sets.
//
// Input: one byte picks the exchange (status poll, download, upload), one
// byte the largest piece a receive hands over (0: as much as asked), then
// the peer's bytes. The peer takes whatever the handheld sends.
#include <algorithm>
#include <cstdint>
#include <memory>

#include "fuzz/fuzz_support.h"
#include "fuzz/quiet_prompts.h"
#include "handheld/datastore/data_file_set.h"
#include "handheld/devices/sync/sync_client.h"
#include "handheld/devices/sync/sync_data_location.h"
#include "handheld/devices/sync/sync_file_set.h"

namespace veltrano::trugo::sync {
namespace {

// The peer's bytes still to be read, shared by reference with every socket, and the largest piece
// one receive hands over, where 0 means no cap.
struct PeerScript {
  std::span<const uint8_t> bytes;
  size_t piece_limit = 0;
};

// Sends and waits succeed until Close and nothing sent is looked at; receives drain the shared
// script, and an empty script reads as the peer hanging up.
class ScriptedSocket : public SyncSocket {
 public:
  explicit ScriptedSocket(PeerScript& script) : script_(script) {}
  Status Connect(const sockaddr_in&) override { return Status::Ok(); }
  Status Send(std::span<const uint8_t>, std::chrono::microseconds) override {
    return closed_ ? Status::IoError("closed") : Status::Ok();
  }
  Status WaitUntilSent(std::chrono::microseconds) override {
    return closed_ ? Status::IoError("closed") : Status::Ok();
  }
  Result<size_t> Receive(std::span<uint8_t> buffer, std::chrono::microseconds) override {
    if (closed_ || script_.bytes.empty()) return Status::Unavailable("the peer closed the connection");
    // With a 16-byte buffer, 10 bytes left and a limit of 4, this takes 4 and leaves 6.
    size_t take = std::min(buffer.size(), script_.bytes.size());
    if (script_.piece_limit > 0) take = std::min(take, script_.piece_limit);
    std::copy_n(script_.bytes.begin(), take, buffer.begin());
    // Moving the shared span on is what lets the next connection's socket go on where this one
    // stopped.
    script_.bytes = script_.bytes.subspan(take);
    return take;
  }
  void Close() override { closed_ = true; }

 private:
  PeerScript& script_;
  bool closed_ = false;
};

// Every connection reads on from where the last one stopped.
class ScriptedFactory : public SyncSocketFactory {
 public:
  explicit ScriptedFactory(PeerScript& script) : script_(script) {}
  Result<std::unique_ptr<SyncSocket>> Create() override {
    return std::unique_ptr<SyncSocket>(std::make_unique<ScriptedSocket>(script_));
  }

 private:
  PeerScript& script_;
};

class SilentReporter : public SyncReporter {
 public:
  void ShowMessage(const std::string&, const std::string&) override {}
  void ShowProgress(bool) override {}
  void SetProgressRange(uint32_t) override {}
  void SetProgressPosition(uint32_t) override {}
  void ShowTransferState(SyncJobState) override {}
};

constexpr uint8_t kSmallFile[] = {'H', 'W', 0, 1, 2, 3};

// A folder that cannot be listed reads as empty, so the no-data check passes on it while the
// upload's two-file check fails.
std::vector<std::string> FilesIn(const std::filesystem::path& folder) {
  auto names = PosixFileSystem().ListFiles(folder);
  return names.ok() ? *names : std::vector<std::string>{};
}

// After a failed download, no name may end in the receiving suffix, and no ".dat" file other than
// the settings file may be left, with case ignored in both name tests.
void CheckNoDataLeft(const std::filesystem::path& folder) {
  for (const std::string& name : FilesIn(folder)) {
    fuzz::Check(!name.ends_with(kReceivingSuffix), "a failed download left a half-received file: " + name);
    fuzz::Check(!EndsWithNoCase(name, ".dat") || EqualsNoCase(name, kSettingsFileName),
                "a failed download left a data file: " + name);
  }
}

}  // namespace
}  // namespace veltrano::trugo::sync

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace veltrano;
  using namespace veltrano::trugo::sync;
  fuzz::FuzzInput input(data, size);
  // 0 is a status poll, 1 a download and 2 an upload.
  const uint8_t exchange = input.Byte() % 3;
  PeerScript script;
  // A whole byte, so each receive is capped at 1 to 255 bytes, or not at all when it is 0.
  script.piece_limit = input.Byte();
  script.bytes = input.Rest();

  const std::filesystem::path& root = fuzz::FreshScratchFolder();
  fuzz::QuietPrompts prompts;
  trugo::DataFileSet set(trugo::DeviceRoot{root}, trugo::PosixFileSystem(), prompts);
  DataFileSetLocation location(set);
  const std::filesystem::path folder = location.Folder();
  std::filesystem::create_directories(folder);

  ScriptedFactory sockets(script);
  trugo::SyncLinkSettings link;
  link.Timeout = 0;
  SilentReporter reporter;
  SyncClient client(sockets, link, location, trugo::PosixFileSystem(), reporter);
  client.SetDeviceName("PDA1");

  switch (exchange) {
    case 0:
      // The count is held to the list's bounds only when both the hello and the list read succeed.
      if (client.SyncHello(SyncCommand::kPoll, kStatusAccepted) && client.ReadStatusList()) {
        fuzz::Check(client.list_count() >= 0 && client.list_count() <= static_cast<int>(kMaxStatusEntries),
                    "status list count outside the list");
      }
      client.CloseLink();
      break;
    case 1:
      if (!client.ReceiveFileSet()) CheckNoDataLeft(folder);
      break;
    case 2: {
      // Two local files, one of them a data file; a failed upload must leave both in place.
      fuzz::WriteFile(folder / "Soer.dat", kSmallFile);
      fuzz::WriteFile(folder / "koder.txt", kSmallFile);
      const bool sent = client.SendFileSet(SyncCommand::kSend);
      if (!sent) fuzz::Check(FilesIn(folder).size() == 2, "a failed upload deleted local files");
      break;
    }
  }
  return 0;
}
