// Test helpers of the synchronisation: a socket factory that counts open
// sockets and can drop a connection after a number of received bytes, a
// reporter that records what the user would see, and a handheld with its
// data-file set on a temporary device root.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "handheld/datastore/data_file_set.h"
#include "handheld/devices/sync/sync_reporter.h"
#include "handheld/devices/sync/sync_socket.h"
#include "testing/support/python_peer.h"

namespace veltrano::trugo::sync::testing {

class CountingSocketFactory : public SyncSocketFactory {
 public:
  // The connection drops (as if the peer vanished) once this many bytes have
  // been received on one socket; -1: never.
  void DropAfterReceivedBytes(long bytes) { drop_after_ = bytes; }
  Result<std::unique_ptr<SyncSocket>> Create() override;
  int open_sockets() const { return open_; }
  // The size of every Send call, over all sockets, in order.
  const std::vector<size_t>& send_sizes() const { return send_sizes_; }

 private:
  friend class CountingSocket;
  long drop_after_ = -1;
  std::vector<size_t> send_sizes_;
  int open_ = 0;
};

struct Message {
  std::string text;
  std::string caption;
};

class RecordingReporter : public SyncReporter {
 public:
  void ShowMessage(const std::string& text, const std::string& caption) override {
    messages.push_back({text, caption});
  }
  void ShowProgress(bool visible) override { progress_visible = visible; }
  void SetProgressRange(uint32_t total) override { progress_total = total; }
  void SetProgressPosition(uint32_t position) override { progress_position = position; }
  void ShowTransferState(SyncJobState state) override { transfer_states.push_back(state); }

  std::vector<Message> messages;
  std::vector<SyncJobState> transfer_states;
  bool progress_visible = false;
  uint32_t progress_total = 0;
  uint32_t progress_position = 0;
};

class AnsweringPrompts : public DataStorePrompts {
 public:
  int MessageBox(std::string_view text, std::string_view, PromptButtons) override {
    shown.emplace_back(text);
    return kIdOk;
  }
  int TableMessageBox(std::span<const int> rows, int, PromptButtons) override {
    shown.push_back("table row " + std::to_string(rows.empty() ? -1 : rows[0]));
    return kIdOk;
  }
  std::vector<std::string> shown;
};

// Starts testing/syncpeer with its store in `store` and `args` after it.
Result<testsupport::PythonPeer> StartSyncPeer(const std::filesystem::path& store, std::vector<std::string> args = {});

// The next line the peer prints that starts with `prefix` ("<...>" with the
// reason when none comes).
std::string NextPeerLine(testsupport::PythonPeer& peer, std::string_view prefix);

// Writes a valid data-file set of `sows` sows from the sample herd into
// `folder` (created when missing).
void WriteSampleSet(const std::filesystem::path& folder, int sows);

}  // namespace veltrano::trugo::sync::testing
