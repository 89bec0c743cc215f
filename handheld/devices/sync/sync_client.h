// The handheld's side of the synchronisation with VeltSync: one TCP
// connection per exchange (test, registration, status poll, upload,
// download), each opened by a hello and answered by a reply. Every routine
// returns true on success; a failure closes the connection and shows its own
// message before it returns false, so a caller only stops.
//
// The link moves through the phases of SyncPhase; SetPhase is the one place
// that changes the phase, and it traces each change ("[Idle] -> [Hello]").
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "handheld/datastore/file_system.h"
#include "handheld/datastore/link_settings.h"
#include "handheld/devices/sync/sync_data_location.h"
#include "handheld/devices/sync/sync_reporter.h"
#include "handheld/devices/sync/sync_socket.h"
#include "handheld/devices/sync/sync_wire.h"
#include "platform/codepage/codepage.h"

namespace veltrano::trugo::sync {

enum class SyncPhase {
  kIdle,        // no connection
  kHello,       // connected, hello sent, waiting for the reply
  kLinked,      // the server accepted the hello
  kPolling,     // reading a status list
  kSending,     // streaming the file set to the server
  kReceiving,   // streaming the file set from the server
  kInstalling,  // putting the received files in place
};
std::string_view PhaseName(SyncPhase phase);

// The step that failed, as appended to the no-connection message.
enum class LinkStep {
  kSocket,
  kConnect,
  kSend,
  kReceive,
  kStatus,
  kSendFiles,
  kGetContent,
  kGetEntry,
  kGetHeader,
};
// TextTable 3 row 41 followed by the step's literal (" VeltSync (connect)").
std::string NoConnectionMessage(LinkStep step);

using SyncTrace = std::function<void(std::string_view line)>;

class SyncClient {
 public:
  // REQUIRES: every reference outlives the client. `link` is read at each
  // connection, so a changed address applies to the next one.
  SyncClient(SyncSocketFactory& sockets, const SyncLinkSettings& link, SyncDataLocation& location, FileSystem& fs,
             SyncReporter& reporter);
  ~SyncClient();
  SyncClient(const SyncClient&) = delete;
  SyncClient& operator=(const SyncClient&) = delete;

  // The device name (8-bit ANSI) that the hello carries and the status list
  // is searched for.
  void SetDeviceName(std::string_view ansi_name);
  const std::string& device_name() const { return device_name_; }
  const DeviceNameField& device_name_field() const { return device_name_field_; }

  // The code page of file names on the wire; names on disk are UTF-8.
  void SetAnsiCodePage(codepage::CodePage cp) { ansi_code_page_ = cp; }
  void SetTrace(SyncTrace trace) { trace_ = std::move(trace); }

  // Reads exactly `size` bytes, waiting at most the time-out (plus 10 ms)
  // for each piece. Shows nothing. Sends wait as long for the peer to
  // acknowledge more; the exchange as a whole has no bound, so a slow link
  // is never cut.
  bool ReceiveExact(uint8_t* buffer, size_t size);
  // Closes the connection, if any.
  void CloseLink();
  bool SyncHello(SyncCommand command, int16_t expected_status);
  bool ReadReply(int16_t expected_status);
  bool SendShortMessage(int16_t value);
  // Reads a status list and finds this device in it. A list of more than 20
  // entries is refused.
  bool ReadStatusList();
  // Uploads every "*.dat" and "*.txt" file of the data location (command
  // kSend or kBackupSend). After kSend and the server's positive reply the
  // local files but the settings file are deleted, as one change
  // (DeleteFileSet).
  bool SendFileSet(SyncCommand command);
  // Deletes the local set, downloads the server's and installs it. A failure
  // leaves no data file behind (the settings file stays); a crash leaves no
  // set or the whole new one once the next start has run
  // FinishInterruptedChange.
  bool ReceiveFileSet();

  bool connected() const { return connected_; }
  SyncPhase phase() const { return phase_; }
  int16_t last_reply_status() const { return last_reply_status_; }
  // This device in the last status list: its 1-based row (unchanged when it
  // is not listed) and its state (kNotListed then).
  int device_row() const { return device_row_; }
  int8_t device_state() const { return device_state_; }
  int list_count() const { return list_count_; }
  // The 20 entries of 77 bytes of the last list (zero behind the count).
  const std::array<uint8_t, kStatusListSize>& status_list() const { return status_list_; }

 private:
  std::chrono::microseconds LinkWait() const;
  void SetPhase(SyncPhase next);
  void Fail(LinkStep step);
  void ShowFileMessage(const std::string& text);
  bool SendBytes(std::span<const uint8_t> bytes, LinkStep step);
  bool WaitUntilSent(LinkStep step);
  bool SendFileContent(const std::string& name, uint64_t size, uint64_t& sent_total);
  bool ReceiveFiles(std::vector<std::string>& received);
  bool ReceiveFileContent(const std::string& disk_name, uint32_t size, uint64_t& received_total);
  void DeleteSentFiles(const std::vector<std::string>& names);
  // Deletes the local set but the settings, with any received files.
  void DeleteLocalSet();
  std::string DiskName(std::string_view ansi) const;
  std::string AnsiName(std::string_view utf8) const;

  SyncSocketFactory& sockets_;
  const SyncLinkSettings& link_;
  SyncDataLocation& location_;
  FileSystem& fs_;
  SyncReporter& reporter_;
  SyncTrace trace_;
  codepage::CodePage ansi_code_page_ = codepage::CodePage::kCp1252;

  std::unique_ptr<SyncSocket> socket_;
  bool connected_ = false;
  SyncPhase phase_ = SyncPhase::kIdle;
  int16_t last_reply_status_ = -1;
  std::string device_name_;
  DeviceNameField device_name_field_{};
  int list_count_ = 0;
  std::array<uint8_t, kStatusListSize> status_list_{};
  int device_row_ = 0;
  int8_t device_state_ = kNotListed;
  std::vector<uint8_t> buffer_;
};

}  // namespace veltrano::trugo::sync
