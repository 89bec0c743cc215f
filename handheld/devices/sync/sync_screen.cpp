/*
 * The screen's logic without its widgets. InitDialog fills the set-up fields from the link
 * settings, the registry and the handheld's own addresses, then either enters set-up mode or arms
 * the step timer for a first poll. Test copies the fields into the link settings, says hello to
 * the server (offering to create the device when it is unknown), and moves the data files when the
 * mode changes before polling starts. Step runs on each timer tick: a pending hello, a refresh of
 * the job list, then an upload, a download or a go-on message; any failure closes the link and
 * returns to set-up mode. The screen is also the client's SyncReporter and forwards what it
 * reports to the view.
 */
#include "handheld/devices/sync/sync_screen.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstring>

#include "handheld/devices/sync/sync_mode_switch.h"
#include "handheld/resources/texts/text_table.h"
#include "platform/codepage/codepage.h"

namespace veltrano::trugo::sync {
namespace {

using namespace std::chrono_literals;

constexpr int kStateTextTable = 8;
constexpr int kMessageTable = 3;
constexpr int kRowCreateDevice = 43;  // "Create PDA in VeltSync ?"
constexpr size_t kDeviceNameRoom = 256;

std::string StateText(int state) { return std::string(::veltrano::trugo::TableText(kStateTextTable, state)); }

}  // namespace

SyncScreen::SyncScreen(SyncScreenView& view, DataFileSet& files, SyncLinkSettings& link, registry::Registry& registry,
                       SyncSocketFactory& sockets, FileSystem& fs)
    : view_(view),
      files_(files),
      link_(link),
      registry_(registry),
      fs_(fs),
      location_(files),
      client_(sockets, link, location_, fs, *this) {}

// A poll connection still open when the screen goes is closed with it.
SyncScreen::~SyncScreen() { client_.CloseLink(); }

void SyncScreen::ShowMessage(const std::string& text, const std::string& caption) { view_.ShowMessage(text, caption); }
void SyncScreen::ShowProgress(bool visible) { view_.ShowProgress(visible); }
void SyncScreen::SetProgressRange(uint32_t total) { view_.SetProgressRange(total); }
void SyncScreen::SetProgressPosition(uint32_t position) { view_.SetProgressPosition(position); }

void SyncScreen::ShowTransferState(SyncJobState state) {
  // Only a row the list gave this device; the header row is never written.
  if (client_.device_row() >= 1 && client_.device_row() <= shown_rows_)
    view_.WriteTransferState(client_.device_row(), StateText(static_cast<int>(state)));
}

// The client keeps the name as code page 1252 bytes; the field shows UTF-8.
std::string SyncScreen::DeviceNameText() const { return codepage::ToUtf8(client_.device_name(), codepage::CodePage::kCp1252); }

void SyncScreen::ReadDeviceName() {
  auto value = registry_.QueryValue(kIdentRegistryKey, "Name");
  // A missing key, an absent value or a value that is not a string leaves the client's name as it
  // was.
  if (!value.ok() || !value->has_value() || (*value)->type != registry::ValueType::kString) return;
  // At most kDeviceNameRoom bytes are kept; a shorter name passes whole.
  client_.SetDeviceName(std::string_view((*value)->text).substr(0, kDeviceNameRoom));
}

void SyncScreen::InitDialog(std::vector<Ipv4Bytes> own_addresses) {
  shown_rows_ = 0;
  shown_list_.fill(0);
  ReadDeviceName();
  if (files_.NetworkSyncMode()) {
    const uint32_t host = ntohl(link_.SyncServerAddress.sin_addr.s_addr);
    for (int i = 0; i < 4; ++i) fields_.address[i] = static_cast<int>((host >> (24 - 8 * i)) & 0xFF);
    fields_.port = ntohs(link_.SyncServerAddress.sin_port);
    fields_.timeout = link_.Timeout;
  }
  // The resize only ever shrinks: at most kMaxOwnAddresses are kept.
  own_addresses.resize(std::min(own_addresses.size(), kMaxOwnAddresses));
  own_addresses_ = std::move(own_addresses);
  selected_address_ = PreferredAddressIndex(own_addresses_);
  // A last byte of 0 means no server is configured.
  if (selected_address_ >= 0 && fields_.address[3] == 0) {
    // Propose a server in the handheld's own network.
    for (int i = 0; i < 3; ++i) fields_.address[i] = own_addresses_[selected_address_][i];
    fields_.address[3] = 100;
  }
  // setUpMode forces set-up even when network synchronisation is on.
  if (setUpMode || !files_.NetworkSyncMode()) {
    SetSetupMode(true);
  } else {
    // The first Step, kFirstStepMs later, starts with a hello.
    hello_pending_ = true;
    view_.StartStepTimer(kFirstStepMs);
  }
}

void SyncScreen::SetSetupMode(bool on) {
  setup_mode_ = on;
  view_.ShowSetupMode(on);
}

bool SyncScreen::SwitchNetworkSyncMode(bool on) {
  // The files follow the mode: they lie in the program folder with network
  // synchronisation and in "My Documents" without. Storing the settings is
  // the switch's point of no return; when it fails, "Create" is followed by
  // what failed and where the files are.
  const Status switched = SwitchDataFolder(fs_, files_, on, [&] { return StoreSettings(); });
  if (!switched.ok()) {
    view_.ShowMessage(switched.message(), std::string(kTrugoCaption));
    return false;
  }
  // The link settings take the new mode only after the files and the registry did.
  link_.NetworkSyncMode = on;
  return true;
}

void SyncScreen::StartPolling() {
  shown_rows_ = 0;
  shown_list_.fill(0);
  // Only the header row stays until the first refresh sizes the list.
  view_.SetJobRowCount(1);
  SetSetupMode(false);
  hello_pending_ = true;
  view_.StartStepTimer(kFirstStepMs);
}

// The reverse of InitDialog's unpacking: the four bytes go into one host-order word, stored in
// network order.
void SyncScreen::Test() {
  link_.Timeout = fields_.timeout;
  link_.SyncServerAddress = sockaddr_in{};
  link_.SyncServerAddress.sin_family = AF_INET;
  link_.SyncServerAddress.sin_port = htons(static_cast<uint16_t>(fields_.port));
  uint32_t host = 0;
  for (int i = 0; i < 4; ++i) host = (host << 8) | static_cast<uint32_t>(fields_.address[i] & 0xFF);
  link_.SyncServerAddress.sin_addr.s_addr = htonl(host);

  // A last address byte or port of 0 turns network synchronisation off, as with 192.168.1.0.
  const bool network_off = fields_.address[3] < 1 || fields_.port < 1;
  if (network_off) {
    // A switch that failed leaves the screen open in set-up mode; its
    // message has been shown.
    if (!files_.NetworkSyncMode()) {
      (void)StoreSettings();
    } else if (!SwitchNetworkSyncMode(false)) {
      return;
    }
    view_.Close();
    return;
  }
  bool passed = false;
  if (client_.SyncHello(SyncCommand::kTest, kStatusUnknownDevice)) {
    client_.CloseLink();
    passed = true;
  } else if (client_.last_reply_status() == kStatusUnknownDevice &&
             view_.AskOkCancel(::veltrano::trugo::TableTextUtf8(kMessageTable, kRowCreateDevice))) {
    // The device is created only after the user pressed OK; this second hello must be accepted.
    passed = client_.SyncHello(SyncCommand::kCreateDevice, kStatusAccepted);
    client_.CloseLink();
  }
  // A failed hello returns without any change to the mode, the registry or the files.
  if (!passed) return;
  if (!files_.NetworkSyncMode()) {
    if (!SwitchNetworkSyncMode(true)) return;
  } else {
    (void)StoreSettings();
  }
  StartPolling();
}

Status SyncScreen::StoreSettings() {
  char dotted[INET_ADDRSTRLEN] = {};
  ::inet_ntop(AF_INET, &link_.SyncServerAddress.sin_addr, dotted, sizeof dotted);
  // The address last: it is the value that turns the mode on or off, so a
  // switch whose storing stops part way still finds the old mode stored.
  Status status = registry_.CreateKey(kSyncRegistryKey);
  if (status.ok())
    status =
        registry_.SetValue(kSyncRegistryKey, "Timeout", registry::RegistryValue::Dword(static_cast<uint32_t>(fields_.timeout)));
  if (status.ok())
    status = registry_.SetValue(kSyncRegistryKey, "Port", registry::RegistryValue::Dword(static_cast<uint32_t>(fields_.port)));
  if (status.ok()) status = registry_.SetValue(kSyncRegistryKey, "Ip", registry::RegistryValue::String(dotted));
  // Any failed step shows the same "Create" box; SwitchDataFolder then adds its own message.
  if (!status.ok()) view_.ShowMessage("Create", std::string(kTrugoCaption));
  return status;
}

void SyncScreen::Load() {
  // Outside network mode Load does nothing; a later Step serves the request when the state is
  // ready for the PC.
  if (files_.NetworkSyncMode()) load_requested_ = true;
}

bool SyncScreen::RefreshJobList() {
  if (!client_.ReadStatusList()) return false;
  const int count = client_.list_count();
  if (count != shown_rows_) {
    shown_rows_ = count;
    view_.SetJobRowCount(count + 1);
    // Rows the resize recreated are empty: every row is written again.
    shown_list_.fill(0xFF);
  }
  const auto& list = client_.status_list();
  // Only entries whose bytes differ from the cache are copied, decoded and written; row i + 1
  // because row 0 is the header.
  for (int i = 0; i < count; ++i) {
    const size_t at = static_cast<size_t>(i) * kStatusEntrySize;
    if (std::memcmp(list.data() + at, shown_list_.data() + at, kStatusEntrySize) == 0) continue;
    std::memcpy(shown_list_.data() + at, list.data() + at, kStatusEntrySize);
    const StatusEntry entry =
        DecodeStatusEntry(std::span<const uint8_t, kStatusEntrySize>(list.data() + at, kStatusEntrySize));
    // The device's own row is marked only while the list holds it.
    const bool own = client_.device_state() != kNotListed && client_.device_row() == i + 1;
    view_.WriteJobRow(i + 1, JobRow{FieldText(entry.name), own, StateText(entry.state), FieldText(entry.text)});
  }
  // Load shows only while this device's job waits for the PC.
  view_.ShowLoadButton(client_.device_state() == static_cast<int8_t>(SyncJobState::kReadyForPc));
  return true;
}

// Tells the server the transfer starts, then closes the poll connection, with pauses around the
// close before the transfer opens its own.
void SyncScreen::EndPollForTransfer(std::chrono::milliseconds before_close, std::chrono::milliseconds after_close) {
  (void)client_.SendShortMessage(kShortStartTransfer);
  view_.Pause(before_close);
  client_.CloseLink();
  if (after_close.count() > 0) view_.Pause(after_close);
}

void SyncScreen::Step() {
  // Stopped first so a long step is not entered again; only the branches that keep polling start
  // it anew.
  view_.StopStepTimer();
  bool ok = true;
  if (hello_pending_) {
    hello_pending_ = false;
    ok = client_.SyncHello(files_.LocalDataPending() ? SyncCommand::kPollWithData : SyncCommand::kPoll,
                           kStatusAccepted);
  }
  if (ok) ok = RefreshJobList();
  if (ok) {
    const int8_t state = client_.device_state();
    const auto is = [state](SyncJobState s) { return state == static_cast<int8_t>(s); };
    // A backup overrides whatever the job state asks for.
    if (backup) {
      EndPollForTransfer(100ms, 0ms);
      ok = client_.SendFileSet(SyncCommand::kBackupSend);
      if (ok) view_.Close();
    } else if (files_.LocalDataPending() || is(SyncJobState::kCreated)) {
      // Data that was not uploaded yet is never replaced by a download.
      if (is(SyncJobState::kInPda) || is(SyncJobState::kCreated)) {
        EndPollForTransfer(150ms, 50ms);
        ok = client_.SendFileSet(SyncCommand::kSend);
        if (ok) {
          // After an upload, the next step says hello again, so the server learns whether local
          // data is still pending.
          hello_pending_ = true;
          view_.StartStepTimer(kPollIntervalMs);
        }
      } else {
        (void)client_.SendShortMessage(kShortGoOn);
        view_.StartStepTimer(kPollIntervalMs);
      }
    } else if (is(SyncJobState::kReadyForPda) || (load_requested_ && is(SyncJobState::kReadyForPc))) {
      // A Load request is used once, even when the download fails.
      load_requested_ = false;
      EndPollForTransfer(150ms, 50ms);
      ok = client_.ReceiveFileSet();
      if (ok) view_.Close();
    } else {
      (void)client_.SendShortMessage(kShortGoOn);
      view_.StartStepTimer(kPollIntervalMs);
    }
  }
  // A failure leaves the timer stopped, so polling ends until Test starts it again.
  if (!ok) {
    client_.CloseLink();
    SetSetupMode(true);
  }
}

}  // namespace veltrano::trugo::sync
