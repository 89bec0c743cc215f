// The common part of the two I/O device links (Tarq7IO, Tarq7PNet): a worker
// thread that owns the device's serial port, opens it on WM_READER_OPEN, waits
// for the device's 14-byte banner ('B' and 13 bytes naming the device), and
// then hands each poll step to the device's own protocol. Requests from the
// screens (start, stop, exit) are flags taken up at the next idle step; a
// raised flag also wakes a thread that is resting. The owner window hears of
// state changes through WM_READER_STATE.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "handheld/devices/iso_reader.h"
#include "handheld/devices/link_port.h"
#include "handheld/devices/link_thread.h"
#include "handheld/devices/serial_port.h"

namespace veltrano::trugo {

// m_state of an I/O link.
enum IoLinkState : int16_t {
  kIoLinkClosed = 0,
  kIoLinkConnecting = 1,
  kIoLinkAwaitingBanner = 2,
  kIoLinkReady = 3,
  kIoLinkRequestSent = 4,  // Tarq7PNet only: a request is out
};

class IoLink {
 public:
  static constexpr size_t kBannerSize = 14;
  static constexpr int kDeviceFieldWidth = 10;
  // Silence after opening longer than this makes the link try again after
  // kRetryPauseMs.
  static constexpr uint32_t kBannerWaitMs = 300;
  static constexpr uint32_t kRetryPauseMs = 1000;

  virtual ~IoLink();
  IoLink(const IoLink&) = delete;
  IoLink& operator=(const IoLink&) = delete;

  // Starts the worker thread (once). Tests may drive RunStep instead.
  void StartThread();

  // --- Operations for the screens (user-interface thread) ---
  // Makes `owner` the owner and opens the port.
  void Start(ReaderWindow owner);
  // Closes the port at the next idle step.
  void Stop();
  // Ends the thread at its next idle step.
  void RequestExit();
  // The port name for the next opening.
  void SetPort(std::string name);
  // "<device>  Start", "<device>  Stop", "<device>  Error", or the banner.
  std::string GetStatusText() const;

  int16_t state() const { return state_.load(); }
  std::string port_name() const;
  ReaderWindow owner() const { return owner_.load(); }

  // --- The thread's side; public so that tests can drive it ---
  void ProcessThreadMessages();
  bool OnIdle();
  bool RunStep();
  bool finished() const { return thread_.finished(); }

 protected:
  // `device` is the 10-character device field of the status text; `banner`
  // the text the device's banner must contain.
  IoLink(ReaderServices services, std::string device, std::string banner);

  // One poll step in state 3 and above.
  virtual void PollReady() = 0;
  // The link has just closed (port gone, state 0).
  virtual void OnClosed() {}

  // Ends the thread and closes the port; every derived destructor calls it
  // first, so that no step runs on a half-destroyed link.
  void EndThread();
  // Wakes a resting thread (a request is waiting).
  void Wake();

  uint32_t Now() const;
  void SetState(int16_t state);
  void Post(uint32_t message);
  // Reads one byte within the port's read time-out; nullopt when none came
  // (or the line is gone: the link is then closed).
  std::optional<uint8_t> ReadByte();
  // Reads up to buffer.size() bytes within the read time-out; how many came.
  size_t ReadBytes(std::span<uint8_t> buffer);
  // Writes the bytes in one call in state 2 or higher; false when they did
  // not all go out.
  bool WriteBytes(std::span<const uint8_t> bytes);
  // Drops what the device sent and nobody has read yet.
  void DiscardInput();
  void ClosePort();
  const ReaderServices& services() const { return services_; }

  std::atomic<uint32_t> last_write_{0};

 private:
  void SetStatusWord(std::string_view word);
  // Rests up to `ms`, or until a request arrives; true when one did.
  bool Rest(uint32_t ms);
  void OnReaderOpen();
  void AwaitBanner();
  void Reopen();

  ReaderServices services_;
  const std::string device_;
  const std::string banner_;

  LinkPort port_;

  std::atomic<bool> stop_request_{false};
  std::atomic<bool> exit_request_{false};
  std::atomic<int16_t> state_{kIoLinkClosed};
  std::atomic<ReaderWindow> owner_{0};
  mutable std::mutex text_mutex_;
  std::string port_name_ = "BTC1:";
  std::string status_text_;

  bool step_waited_ = false;
  LinkThread thread_;
};

}  // namespace veltrano::trugo
