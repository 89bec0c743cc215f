/*
 * Runs each exchange with the desktop service over one socket. SyncHello drops any old link,
 * connects and checks the reply. The caller can then read status lists and send short messages, or
 * SendFileSet and ReceiveFileSet stream a whole file set in 64 KiB pieces through the shared
 * buffer_. The failure paths end in CloseLink, and Fail and ShowFileMessage pair that with one
 * message to the reporter. Phase changes all pass through SetPhase, and every send and receive
 * waits at most LinkWait, which is taken from the link settings' Timeout at each call.
 */
#include "handheld/devices/sync/sync_client.h"

#include <algorithm>
#include <cstdio>

#include "handheld/devices/sync/sync_file_set.h"
#include "handheld/resources/texts/text_table.h"

namespace veltrano::trugo::sync {
namespace {

// Contents move in pieces of this size; the bytes on the wire are the same
// whatever the piece size.
constexpr size_t kChunkSize = 64 * 1024;

// Table and rows of the two fixed messages, looked up with TableTextUtf8; the no-connection row
// gets the step's literal appended.
constexpr int kTextTableMessages = 3;
constexpr int kRowNoConnection = 41;
constexpr int kRowNotAServer = 42;

constexpr std::string_view kFileNotDeletedCaption = "File can't be deleted";

// Each literal starts with a space so it stands apart from the table text it follows; the empty
// fallback after the switch only serves values outside the enum.
std::string_view StepLiteral(LinkStep step) {
  switch (step) {
    case LinkStep::kSocket: return " VeltSync (socket)";
    case LinkStep::kConnect: return " VeltSync (connect)";
    case LinkStep::kSend: return " VeltSync (send)";
    case LinkStep::kReceive: return " VeltSync (recv)";
    case LinkStep::kStatus: return " VeltSync (status)";
    case LinkStep::kSendFiles: return " VeltSync (send files)";
    case LinkStep::kGetContent: return " VeltSync (get files 1)";
    case LinkStep::kGetEntry: return " VeltSync (get files 2)";
    case LinkStep::kGetHeader: return " VeltSync (get files 3)";
  }
  return "";
}

}  // namespace

// Used only to build trace lines; "?" covers values outside the enum.
std::string_view PhaseName(SyncPhase phase) {
  switch (phase) {
    case SyncPhase::kIdle: return "Idle";
    case SyncPhase::kHello: return "Hello";
    case SyncPhase::kLinked: return "Linked";
    case SyncPhase::kPolling: return "Polling";
    case SyncPhase::kSending: return "Sending";
    case SyncPhase::kReceiving: return "Receiving";
    case SyncPhase::kInstalling: return "Installing";
  }
  return "?";
}

std::string NoConnectionMessage(LinkStep step) {
  return ::veltrano::trugo::TableTextUtf8(kTextTableMessages, kRowNoConnection) + std::string(StepLiteral(step));
}

// buffer_ is sized once to kChunkSize and reused by every content send and receive, so no single
// socket call or file access moves more than 64 KiB.
SyncClient::SyncClient(SyncSocketFactory& sockets, const SyncLinkSettings& link, SyncDataLocation& location,
                       FileSystem& fs, SyncReporter& reporter)
    : sockets_(sockets), link_(link), location_(location), fs_(fs), reporter_(reporter), buffer_(kChunkSize) {}

// Closing here means a client destroyed in the middle of an exchange leaves no socket open.
SyncClient::~SyncClient() { CloseLink(); }

// The wire field is built first and device_name_ is read back from it, so ReadStatusList compares
// entries with the same text the hello sends.
void SyncClient::SetDeviceName(std::string_view ansi_name) {
  device_name_field_ = MakeDeviceNameField(ansi_name);
  device_name_ = FieldText(device_name_field_);
}

void SyncClient::SetPhase(SyncPhase next) {
  // A call for the current phase returns early, so repeated CloseLink calls add no trace lines.
  if (next == phase_) return;
  if (trace_) trace_("[" + std::string(PhaseName(phase_)) + "] -> [" + std::string(PhaseName(next)) + "]");
  phase_ = next;
}

void SyncClient::CloseLink() {
  // The socket is closed whether or not the hello was accepted, so no failure
  // path leaves a connection behind.
  if (socket_) socket_->Close();
  socket_.reset();
  connected_ = false;
  SetPhase(SyncPhase::kIdle);
}

// The link is closed before the message is shown, so nothing is left connected while the message
// is up.
void SyncClient::Fail(LinkStep step) {
  CloseLink();
  reporter_.ShowMessage(NoConnectionMessage(step), std::string(kTrugoCaption));
}

void SyncClient::ShowFileMessage(const std::string& text) {
  CloseLink();
  reporter_.ShowMessage(text, std::string(kTrugoCaption));
}

std::string SyncClient::DiskName(std::string_view ansi) const { return codepage::ToUtf8(ansi, ansi_code_page_); }
std::string SyncClient::AnsiName(std::string_view utf8) const { return codepage::FromUtf8(utf8, ansi_code_page_); }

// Timeout is in seconds and clamped at zero, plus 10 ms: a Timeout of 60 gives 60.01 s, a Timeout
// of 1 gives 1.01 s, and a negative one gives 10 ms.
std::chrono::microseconds SyncClient::LinkWait() const {
  return std::chrono::seconds(std::max(link_.Timeout, 0)) + std::chrono::microseconds(10000);
}

// A receive may return fewer bytes than asked for, so the loop advances the pointer by what
// arrived. Each piece gets its own LinkWait, which bounds the silence between pieces, not the
// whole read. A missing socket fails without trying.
bool SyncClient::ReceiveExact(uint8_t* buffer, size_t size) {
  if (!socket_) return false;
  while (size > 0) {
    auto got = socket_->Receive(std::span<uint8_t>(buffer, size), LinkWait());
    if (!got.ok()) {
      if (trace_) trace_("receive: " + got.status().ToString());
      return false;
    }
    buffer += *got;
    size -= *got;
  }
  return true;
}

// Without a socket this still ends in Fail(step), so the caller gets the same closed link and
// message as after a failed send.
bool SyncClient::SendBytes(std::span<const uint8_t> bytes, LinkStep step) {
  // Bounded like every receive: a peer that stops reading fails the exchange
  // instead of holding the screen for good.
  if (socket_) {
    const Status sent = socket_->Send(bytes, LinkWait());
    if (sent.ok()) return true;
    if (trace_) trace_("send: " + sent.ToString());
  }
  Fail(step);
  return false;
}

bool SyncClient::SyncHello(SyncCommand command, int16_t expected_status) {
  // Any earlier connection is dropped first. last_reply_status_ is reset so it only ever reflects
  // this hello.
  CloseLink();
  last_reply_status_ = -1;
  auto socket = sockets_.Create();
  if (!socket.ok()) {
    Fail(LinkStep::kSocket);
    return false;
  }
  socket_ = std::move(*socket);
  if (!socket_->Connect(link_.SyncServerAddress).ok()) {
    Fail(LinkStep::kConnect);
    return false;
  }
  // The phase moves to kHello only once the connection stands, so the connect failures above leave
  // it at kIdle.
  SetPhase(SyncPhase::kHello);
  if (!SendBytes(EncodeHello(device_name_field_, command), LinkStep::kSend)) return false;
  // ReadReply returns false without closing when the status equals expected_status, so this close
  // covers that quiet case too.
  if (!ReadReply(expected_status)) {
    CloseLink();
    return false;
  }
  // Only an accepted reply reaches this point. expected_status only decides whether a refusal is
  // shown, never whether the hello succeeds.
  connected_ = true;
  SetPhase(SyncPhase::kLinked);
  return true;
}

// There are three outcomes. Accepted returns true. A status equal to expected_status returns false
// quietly with the link still open. Any other status closes the link and shows "Error: n". For
// example, with expected 2 a reply of 2 only records 2, and a reply of 5 shows "Error: 5".
bool SyncClient::ReadReply(int16_t expected_status) {
  std::array<uint8_t, kReplySize> bytes{};
  if (!ReceiveExact(bytes.data(), bytes.size())) {
    Fail(LinkStep::kReceive);
    return false;
  }
  const MagicValue reply = DecodeMagicValue(bytes);
  if (!reply.magic_ok) {
    CloseLink();
    reporter_.ShowMessage(::veltrano::trugo::TableTextUtf8(kTextTableMessages, kRowNotAServer), std::string(kTrugoCaption));
    return false;
  }
  // An accepted reply leaves last_reply_status_ untouched, so after a successful hello it still
  // reads -1.
  if (reply.value == kStatusAccepted) return true;
  last_reply_status_ = reply.value;
  if (reply.value != expected_status) {
    CloseLink();
    // 32 bytes hold "Error: " plus any int16 value, the longest being "Error: -32768".
    char text[32];
    std::snprintf(text, sizeof text, "Error: %d", reply.value);
    reporter_.ShowMessage(text, std::string(kTrugoCaption));
  }
  return false;
}

// Blocks until the queued bytes have left, bounded by one LinkWait, so a later ReadReply's
// time-out starts only after that.
bool SyncClient::WaitUntilSent(LinkStep step) {
  if (socket_) {
    const Status sent = socket_->WaitUntilSent(LinkWait());
    if (sent.ok()) return true;
    if (trace_) trace_("send: " + sent.ToString());
  }
  Fail(step);
  return false;
}

bool SyncClient::SendShortMessage(int16_t value) { return SendBytes(EncodeMagicValue(value), LinkStep::kSend); }

bool SyncClient::ReadStatusList() {
  // The results are cleared before anything is read, so a refused or broken list leaves list_count
  // 0, state kNotListed and zeros throughout. device_row_ is kept on purpose.
  device_state_ = kNotListed;
  status_list_.fill(0);
  list_count_ = 0;
  SetPhase(SyncPhase::kPolling);
  uint8_t count_byte = 0;
  if (!ReceiveExact(&count_byte, 1)) {
    Fail(LinkStep::kStatus);
    return false;
  }
  // A count above kMaxStatusEntries is refused before any entry is read, because entry i is stored
  // at i times kStatusEntrySize inside status_list_. A negative count is clamped to zero entries.
  const int count = StatusListCount(count_byte);
  if (count > static_cast<int>(kMaxStatusEntries)) {
    // More than the list can hold: refused rather than read past it.
    if (trace_) trace_("status list of " + std::to_string(count) + " entries refused");
    Fail(LinkStep::kStatus);
    return false;
  }
  list_count_ = std::max(count, 0);
  for (int i = 0; i < list_count_; ++i) {
    uint8_t* entry_bytes = status_list_.data() + static_cast<size_t>(i) * kStatusEntrySize;
    if (!ReceiveExact(entry_bytes, kStatusEntrySize)) {
      Fail(LinkStep::kStatus);
      return false;
    }
    const StatusEntry entry = DecodeStatusEntry(std::span<const uint8_t, kStatusEntrySize>(entry_bytes, kStatusEntrySize));
    // Rows are 1-based, so the second entry gives row 2. If the name appears twice, the later
    // entry overwrites the earlier one.
    if (FieldText(entry.name) == device_name_) {
      device_row_ = i + 1;
      device_state_ = entry.state;
    }
  }
  SetPhase(SyncPhase::kLinked);
  return true;
}

// Sends exactly `size` bytes, the size announced in the entry. A read error or a short read stops
// the transfer, since the desktop already expects that many bytes.
bool SyncClient::SendFileContent(const std::string& name, uint64_t size, uint64_t& sent_total) {
  const std::filesystem::path path = location_.Folder() / name;
  auto file = fs_.OpenExisting(path);
  if (!file.ok()) {
    ShowFileMessage(path.string());
    return false;
  }
  uint64_t offset = 0;
  while (offset < size) {
    // The file goes in pieces of at most buffer_.size(): 150000 bytes go as 65536, 65536 and
    // 18928.
    const size_t want = static_cast<size_t>(std::min<uint64_t>(size - offset, buffer_.size()));
    auto got = (*file)->ReadAt(offset, buffer_.data(), want);
    if (!got.ok() || *got != want) {
      // The file changed under us; what was announced can no longer be sent.
      ShowFileMessage(path.string());
      return false;
    }
    if (!SendBytes(std::span<const uint8_t>(buffer_.data(), want), LinkStep::kSendFiles)) return false;
    offset += want;
    sent_total += want;
    reporter_.SetProgressPosition(static_cast<uint32_t>(sent_total));
  }
  return true;
}

// The settings file is kept, matched without regard to case. DeleteFileSet deletes the rest as one
// change and returns the names it could not delete, and each of those is shown as its own message.
void SyncClient::DeleteSentFiles(const std::vector<std::string>& names) {
  std::vector<std::string> sent_data;
  for (const std::string& name : names) {
    if (!EqualsNoCase(name, kSettingsFileName)) sent_data.push_back(name);
  }
  for (const std::string& name : DeleteFileSet(fs_, location_.Folder(), std::move(sent_data))) {
    reporter_.ShowMessage(name, std::string(kFileNotDeletedCaption));
  }
}

bool SyncClient::SendFileSet(SyncCommand command) {
  reporter_.ShowTransferState(command == SyncCommand::kSend ? SyncJobState::kPdaSending : SyncJobState::kBackup);
  const std::filesystem::path folder = location_.Folder();
  auto files = ListOutgoingFiles(fs_, folder);
  if (!files.ok()) {
    reporter_.ShowMessage(folder.string(), std::string(kTrugoCaption));
    return false;
  }
  // An empty set returns false without a message and without opening a connection.
  if (files->empty()) return false;
  std::vector<FileEntry> entries;
  uint64_t total = 0;
  for (const LocalFile& file : *files) {
    const std::string ansi = AnsiName(file.name);
    // A set the wire cannot carry whole is not sent at all, so nothing is
    // deleted that did not reach the desktop.
    if (entries.size() == kMaxFiles || ansi.size() > kFileNameSize || file.size > UINT32_MAX) {
      reporter_.ShowMessage((folder / file.name).string(), std::string(kTrugoCaption));
      return false;
    }
    entries.push_back(FileEntry{ansi, static_cast<uint32_t>(file.size)});
    total += file.size;
  }
  // The progress range is the sum of all content bytes, set before connecting so the bar is ready
  // when sending starts.
  reporter_.SetProgressRange(static_cast<uint32_t>(total));
  reporter_.SetProgressPosition(0);
  reporter_.ShowProgress(true);

  // The hello comes only after the whole set has been checked, so a set that cannot go never opens
  // a connection.
  bool ok = SyncHello(command, kStatusAccepted);
  if (ok) SetPhase(SyncPhase::kSending);
  uint64_t sent_total = 0;
  // ok gates every step, so the first failure skips the remaining entries and contents and falls
  // through to CloseLink.
  for (size_t i = 0; ok && i < entries.size(); ++i) {
    const auto entry = EncodeFileEntry(entries[i]);
    if (i == 0) {
      // The header and the first entry travel together.
      std::array<uint8_t, kFileSetHeaderSize + kFileEntrySize> first{};
      const auto header =
          EncodeFileSetHeader(FileSetHeader{static_cast<int16_t>(entries.size()), static_cast<uint32_t>(total)});
      std::copy(header.begin(), header.end(), first.begin());
      std::copy(entry.begin(), entry.end(), first.begin() + kFileSetHeaderSize);
      ok = SendBytes(first, LinkStep::kSendFiles);
    } else {
      ok = SendBytes(entry, LinkStep::kSendFiles);
    }
    // Each entry is followed by its content; a zero-length file sends nothing after its entry.
    if (ok) ok = SendFileContent((*files)[i].name, (*files)[i].size, sent_total);
  }
  // The reply's time-out counts from when the set has left the handheld, not
  // from when its last bytes were queued: on a slow link the queue alone
  // takes longer than the time-out to go out.
  if (ok) ok = WaitUntilSent(LinkStep::kSendFiles);
  if (ok) ok = ReadReply(kStatusAccepted);
  // Local files are deleted only for kSend and only after the desktop's accepted reply; a backup
  // keeps everything.
  if (ok && command == SyncCommand::kSend) {
    std::vector<std::string> names;
    for (const LocalFile& file : *files) names.push_back(file.name);
    DeleteSentFiles(names);
    // The pending flag is cleared only after the deletion attempt, so a transfer that fails
    // earlier leaves it set.
    location_.SetLocalDataPending(false);
    (void)SendShortMessage(kShortGoOn);
  }
  // Closed on success as well; each exchange uses its own connection.
  CloseLink();
  reporter_.ShowProgress(false);
  return ok;
}

// Content is written under the name plus kReceivingSuffix, never the final name.
// InstallReceivedFiles moves it into place later, so a broken download leaves no finished-looking
// file.
bool SyncClient::ReceiveFileContent(const std::string& disk_name, uint32_t size, uint64_t& received_total) {
  const std::filesystem::path path = location_.Folder() / (disk_name + std::string(kReceivingSuffix));
  auto file = fs_.Create(path);
  if (!file.ok()) {
    ShowFileMessage(path.string());
    return false;
  }
  uint64_t offset = 0;
  while (offset < size) {
    const size_t want = static_cast<size_t>(std::min<uint64_t>(size - offset, buffer_.size()));
    // A broken receive leaves the partial file behind; ReceiveFileSet deletes it with the rest of
    // the set.
    if (!ReceiveExact(buffer_.data(), want)) {
      Fail(LinkStep::kGetContent);
      return false;
    }
    if (!(*file)->WriteAt(offset, buffer_.data(), want).ok()) {
      ShowFileMessage(path.string());
      return false;
    }
    offset += want;
    received_total += want;
    reporter_.SetProgressPosition(static_cast<uint32_t>(received_total));
  }
  return true;
}

bool SyncClient::ReceiveFiles(std::vector<std::string>& received) {
  std::array<uint8_t, kFileSetHeaderSize> header_bytes{};
  if (!ReceiveExact(header_bytes.data(), header_bytes.size())) {
    Fail(LinkStep::kGetHeader);
    return false;
  }
  const FileSetHeader header = DecodeFileSetHeader(header_bytes);
  // A count outside 0..kMaxFiles is refused before any entry is read, so a hostile header cannot
  // start an unbounded loop.
  if (header.count < 0 || header.count > static_cast<int>(kMaxFiles)) {
    if (trace_) trace_("file set of " + std::to_string(header.count) + " files refused");
    Fail(LinkStep::kGetHeader);
    return false;
  }
  // The bar's range comes from the header's total, so the position counts received content bytes
  // against the desktop's figure.
  reporter_.SetProgressRange(header.total);
  SetPhase(SyncPhase::kReceiving);
  uint64_t received_total = 0;
  for (int i = 0; i < header.count; ++i) {
    std::array<uint8_t, kFileEntrySize> entry_bytes{};
    if (!ReceiveExact(entry_bytes.data(), entry_bytes.size())) {
      Fail(LinkStep::kGetEntry);
      return false;
    }
    const FileEntry entry = DecodeFileEntry(entry_bytes);
    const std::string disk_name = DiskName(entry.name);
    // The name is checked both as sent and after conversion to UTF-8, so a name that becomes a
    // path only after conversion is also refused before any file is created.
    if (!IsSafeReceivedName(entry.name) || !IsSafeReceivedName(disk_name)) {
      // A name that is no plain file name could write outside the data folder.
      if (trace_) trace_("file name refused: " + disk_name);
      ShowFileMessage(disk_name);
      return false;
    }
    // The name is recorded before its content arrives, so the list names every file that was
    // started.
    received.push_back(disk_name);
    if (!ReceiveFileContent(disk_name, entry.size, received_total)) return false;
  }
  return true;
}

void SyncClient::DeleteLocalSet() { (void)DeleteFileSet(fs_, location_.Folder(), LocalSetNames(fs_, location_.Folder())); }

bool SyncClient::ReceiveFileSet() {
  reporter_.ShowTransferState(SyncJobState::kPdaReceiving);
  // A device that never held data may not have its data folder yet.
  (void)fs_.CreateFolders(location_.Folder());
  // Files of an earlier download that never finished go with the set.
  DeleteLocalSet();
  reporter_.SetProgressPosition(0);
  reporter_.ShowProgress(true);
  // A failed hello has already closed the link and shown its message; only the progress bar is
  // left to hide.
  if (!SyncHello(SyncCommand::kGet, kStatusAccepted)) {
    reporter_.ShowProgress(false);
    return false;
  }
  std::vector<std::string> received;
  bool ok = ReceiveFiles(received);
  if (ok) {
    SetPhase(SyncPhase::kInstalling);
    std::string failed_name;
    // InstallReceivedFiles reports which file it could not put in place, and that name is the
    // message shown.
    if (!InstallReceivedFiles(fs_, location_.Folder(), received, &failed_name).ok()) {
      ShowFileMessage(failed_name);
      ok = false;
    }
  }
  // Go-on is sent only after a successful install.
  if (ok) ok = SendShortMessage(kShortGoOn);
  // The final reply's result is ignored. A bad reply still closes the link and shows its message,
  // but ok stays true and the installed set is kept.
  if (ok) (void)ReadReply(kStatusAccepted);
  if (!ok) {
    // Nothing half-received or half-installed stays behind.
    DeleteLocalSet();
  }
  // Runs on every path through here, so neither success nor failure leaves a socket or a visible
  // bar.
  CloseLink();
  reporter_.ShowProgress(false);
  return ok;
}

}  // namespace veltrano::trugo::sync
