// The rules of the synchronisation screen, apart from its widgets: the
// set-up fields, the test of a connection, the registry values it stores, and
// SyncStep, the timer-driven state machine that polls the desktop service and
// starts an upload or a download when this device's job state calls for it.
// SyncDialog wires it to template 121; tests drive it with a recording view.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "handheld/datastore/data_file_set.h"
#include "handheld/datastore/link_settings.h"
#include "handheld/devices/sync/own_addresses.h"
#include "handheld/devices/sync/sync_client.h"
#include "platform/registry/registry.h"

namespace veltrano::trugo::sync {

inline constexpr unsigned kStepTimerId = 12345;
inline constexpr unsigned kFirstStepMs = 10;
inline constexpr unsigned kPollIntervalMs = 500;
inline constexpr std::string_view kSyncRegistryKey = "HKEY_LOCAL_MACHINE\\Software\\Veltrano\\Trugo\\VeltSync";
inline constexpr std::string_view kIdentRegistryKey = "HKEY_LOCAL_MACHINE\\Ident";

// The set-up fields as the screen's edits show them.
struct SyncFields {
  std::array<int, 4> address{0, 0, 0, 0};  // first to last byte, 0..255
  int port = 12345;                         // 1..65535
  int timeout = 3;                          // seconds, 1..99
};

// One row of the job list, texts as 8-bit bytes.
struct JobRow {
  std::string device;
  bool own = false;  // this device's row: lighter background
  std::string state;
  std::string date;
};

class SyncScreenView {
 public:
  virtual ~SyncScreenView() = default;
  virtual void ShowMessage(const std::string& text, const std::string& caption) = 0;
  // OK and Cancel, caption "Trugo"; true for OK.
  virtual bool AskOkCancel(const std::string& text) = 0;
  virtual void ShowProgress(bool visible) = 0;
  virtual void SetProgressRange(uint32_t total) = 0;
  virtual void SetProgressPosition(uint32_t position) = 0;
  // Set-up mode: edits enabled, Test shown, Load and the list hidden, input
  // panel up; status mode the other way round (Load left as it is).
  virtual void ShowSetupMode(bool on) = 0;
  virtual void ShowLoadButton(bool visible) = 0;
  virtual void StartStepTimer(unsigned ms) = 0;
  virtual void StopStepTimer() = 0;
  // Rows of the job list, the header row included.
  virtual void SetJobRowCount(int rows) = 0;
  virtual void WriteJobRow(int row, const JobRow& cells) = 0;
  // This device's state cell in green while a transfer runs.
  virtual void WriteTransferState(int row, const std::string& state_text) = 0;
  // The short pauses between closing a poll and opening a transfer.
  virtual void Pause(std::chrono::milliseconds duration) = 0;
  // Closes the screen (as OK would).
  virtual void Close() = 0;
};

class SyncScreen : private SyncReporter {
 public:
  // REQUIRES: every reference outlives the screen; the data files are closed.
  SyncScreen(SyncScreenView& view, DataFileSet& files, SyncLinkSettings& link, registry::Registry& registry,
             SyncSocketFactory& sockets = TcpSocketFactory(), FileSystem& fs = PosixFileSystem());
  ~SyncScreen() override;

  // The opening flags the caller sets before the screen runs.
  uint8_t setUpMode = 0;
  uint8_t backup = 0;

  // Everything of the opening but the widgets: the device name, the
  // configured values, the own addresses and the proposal of a server
  // address, then set-up mode or the first poll.
  void InitDialog(std::vector<Ipv4Bytes> own_addresses);
  // The Test button, after the fields were read and checked.
  void Test();
  // The Load button.
  void Load();
  // One step of the timer.
  void Step();

  SyncFields& fields() { return fields_; }
  bool setup_mode() const { return setup_mode_; }
  bool hello_pending() const { return hello_pending_; }
  bool load_requested() const { return load_requested_; }
  const std::vector<Ipv4Bytes>& own_addresses() const { return own_addresses_; }
  int selected_address() const { return selected_address_; }
  // The device name for the "PDA:" field (UTF-8).
  std::string DeviceNameText() const;
  SyncClient& client() { return client_; }

 private:
  // SyncReporter, for the routines of the client.
  void ShowMessage(const std::string& text, const std::string& caption) override;
  void ShowProgress(bool visible) override;
  void SetProgressRange(uint32_t total) override;
  void SetProgressPosition(uint32_t position) override;
  void ShowTransferState(SyncJobState state) override;

  void SetSetupMode(bool on);
  // Moves the set to the folder of the new mode and stores the settings, as
  // one change; false (with the message shown) when it did not happen.
  bool SwitchNetworkSyncMode(bool on);
  void StartPolling();
  bool RefreshJobList();
  Status StoreSettings();
  void ReadDeviceName();
  void EndPollForTransfer(std::chrono::milliseconds before_close, std::chrono::milliseconds after_close);

  SyncScreenView& view_;
  DataFileSet& files_;
  SyncLinkSettings& link_;
  registry::Registry& registry_;
  FileSystem& fs_;
  DataFileSetLocation location_;
  SyncClient client_;

  SyncFields fields_;
  bool setup_mode_ = false;
  bool hello_pending_ = false;
  bool load_requested_ = false;
  int shown_rows_ = 0;
  std::array<uint8_t, kStatusListSize> shown_list_{};
  std::vector<Ipv4Bytes> own_addresses_;
  int selected_address_ = -1;
};

}  // namespace veltrano::trugo::sync
