/*
 * Drives dial-up through the loaded remote-access API. OpretForbindelse first asks
 * CheckForConnections for a connected line. If there is none but a status could be read, it asks
 * FindOpkaldsForbindelser for an entry, the only one or the user's choice saved to forb.dat, and
 * dials it. Afbryd hangs up only what was dialled here, or asks first. Every step appends numbered
 * texts to status_, which AflaesStatusString hands over and clears.
 */
#include "transfer/auto_dialer.h"

#include <thread>
#include <vector>

#include "transfer/forb_dat.h"
#include "transfer/hent_sprog.h"
#include "transfer/message_host.h"
#include "transfer/trace_log.h"

namespace veltrano::transfer {

TAutoDialer::TAutoDialer() {
  // When the load fails, ras_ stays null; every later method checks that or returns before
  // reaching the API.
  dialup::RasLoad load = dialup::LoadRas();
  if (load.availability == dialup::RasAvailability::kLibraryMissing) {
    ShowMessage(Text(51), Text(0));
  } else if (load.availability == dialup::RasAvailability::kFunctionsMissing) {
    ShowMessage(Text(56), Text(0));
  } else {
    ras_ = std::move(load.api);
  }
  // Default chooser caption and label; ForbindFormCaption and ForbindFormTekst override them.
  chooser_caption_ = Text(47);
  chooser_label_ = Text(50);
}

TAutoDialer::~TAutoDialer() {
  // Afbryd runs only when a handle is held while connected_ is false.
  if (handle_ != 0 && !connected_) Afbryd();
}

std::string TAutoDialer::Text(int16_t index) const { return SharedHentSprog().text(index); }

std::string TAutoDialer::ErrorText(uint32_t error) const {
  std::string text = ras_->ErrorString(error);
  if (text.size() > 255) text.resize(255);
  return text;
}

std::string TAutoDialer::AflaesStatusString() {
  std::string text;
  // Swapping empties status_, so each read sees only lines added since the last one.
  text.swap(status_);
  return text;
}

dialup::ConnectionHandle TAutoDialer::CheckForConnections() {
  if (!ras_) return 0;
  std::vector<dialup::ActiveConnection> connections;
  uint32_t count = 0;
  // Asks for room for one connection. Any error, including too many connections, ends in a status
  // line that carries the reported count.
  const uint32_t error = ras_->EnumConnections(1, connections, count);
  if (error == dialup::kSuccess && connections.empty()) {
    Append("\n" + Text(58));
    return 0;
  }
  if (error != dialup::kSuccess) {
    Append("\n" + Text(0) + " 1:" + std::to_string(count) + ErrorText(error));
    return 0;
  }
  const dialup::ActiveConnection& first = connections.front();
  dialup::ConnectionStatus status;
  if (uint32_t state_error = ras_->GetConnectStatus(first.handle, status); state_error != dialup::kSuccess) {
    Append("\n" + Text(0) + " 2:" + ErrorText(state_error));
    return 0;
  }
  // Set once any connection's status could be read, whatever its state. It is never cleared, and
  // OpretForbindelse uses it to choose between dialling and assuming online.
  ras_ready_ = true;
  // Only the first listed connection is considered; one in another state gives text 17 and no
  // handle.
  if (status.state == dialup::kStateConnected) {
    Append("\n" + Text(61));
    Append("\n" + Text(62) + first.device_type);
    Append("\n" + Text(63) + first.device_name);
    Append("\n" + Text(8) + first.entry_name);
    return first.handle;
  }
  Append("\n" + Text(17));
  return 0;
}

bool TAutoDialer::OpretForbindelse() {
  handle_ = CheckForConnections();
  WriteTrace("OpretForbindelse() 1");
  if (handle_ != 0) {
    WriteTrace("OpretForbindelse() 2");
    Append("\n" + Text(53));
    connected_ = true;
    return true;
  }
  WriteTrace("OpretForbindelse() 3");
  // This covers a null API, no connections and enumeration errors, since none of these set
  // ras_ready_.
  if (!ras_ready_) {
    // Without a reported connection state the machine counts as online.
    WriteTrace("OpretForbindelse() 5");
    dialled_here_ = false;
    return true;
  }
  WriteTrace("OpretForbindelse() 4");
  const std::string entry = FindOpkaldsForbindelser();
  if (entry.empty()) {
    Append("\n" + Text(54));
    return false;
  }
  WriteTrace("OpretForbindelse() 6");
  Append("\n" + Text(5));
  // Missing stored credentials are replaced by empty ones, so the dial is still tried.
  dialup::Credentials credentials = ras_->GetCredentials(entry).value_or(dialup::Credentials{});
  dialup::ConnectionHandle dialled = 0;
  const uint32_t error = ras_->Dial(entry, credentials, dialled);
  // The handle is kept even when the dial fails.
  handle_ = dialled;
  if (error != dialup::kSuccess) {
    Append(ErrorText(error));
    return false;
  }
  dialled_here_ = true;
  Append("\n" + Text(55));
  if (show_boxes_) ShowMessage(Text(55), "VeltFTP");
  connected_ = true;
  return true;
}

std::string TAutoDialer::FindOpkaldsForbindelser() {
  if (!ras_) return {};
  std::vector<std::string> names;
  uint32_t count = 0;
  uint32_t error = ras_->EnumEntries(1, names, count);
  // A single entry is used without showing the chooser or reading forb.dat.
  if (error == dialup::kSuccess && names.size() == 1) return names.front();
  if (error == dialup::kErrorBufferTooSmall) {
    // Retries with the size the first call reported; if that fails too, the chooser opens with an
    // empty list.
    error = ras_->EnumEntries(count, names, count);
    if (error != dialup::kSuccess) {
      Append(ErrorText(error));
      if (show_boxes_) ShowMessage(ErrorText(error), "Veltrano");
      names.clear();
    }
  }
  const std::string remembered = ReadRememberedEntry();
  int selected = -1;
  for (size_t i = 0; i < names.size(); ++i) {
    // Exact, case-sensitive match; with no match, selected stays -1 and nothing is preselected.
    if (names[i] == remembered) {
      selected = static_cast<int>(i);
      break;
    }
  }
  WriteTrace("TConnectForm::TConnectForm");
  std::optional<std::string> chosen =
      CurrentMessageHost().ChooseConnection(chooser_caption_, chooser_label_, names, selected);
  // A cancelled chooser returns empty and leaves forb.dat as it was; OpretForbindelse then adds
  // text 54 and fails.
  if (!chosen) return {};
  WriteRememberedEntry(*chosen);
  return *chosen;
}

void TAutoDialer::Afbryd() {
  if (dialled_here_) {
    if (handle_ == 0) return;
    ras_->HangUp(handle_);
    // The line takes a moment to drop; wait for it, but not for ever.
    const auto deadline = std::chrono::steady_clock::now() + kHangUpLimit;
    dialup::ConnectionStatus status;
    // Polls every 10 ms until the handle becomes invalid or kHangUpLimit (15 s) runs out.
    while (ras_->GetConnectStatus(handle_, status) != dialup::kErrorInvalidHandle &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // State is reset even if the line was still up at the deadline.
    connected_ = false;
    dialled_here_ = false;
    handle_ = 0;
    Append("\n" + Text(57));
    if (show_boxes_) ShowMessage(Text(57), "VeltFTP");
    return;
  }
  if (connected_ && handle_ != 0) {
    Append(" \n" + Text(59));
    // A connection made elsewhere is hung up only after OK. Marking it as dialled here makes the
    // recursive call take the hang-up branch and return, so recursion stops after one level.
    if (show_boxes_ && ShowMessage(Text(59), "Veltrano", kMbOkCancel) == kIdOk) {
      dialled_here_ = true;
      Afbryd();
    }
    return;
  }
  Append(" \n" + Text(58));
  if (show_boxes_) ShowMessage(Text(58), "VeltFTP");
}

// Hangs up any held handle without asking, by treating it as dialled here.
void TAutoDialer::AfbrydAlt() {
  dialled_here_ = true;
  Afbryd();
}

}  // namespace veltrano::transfer
