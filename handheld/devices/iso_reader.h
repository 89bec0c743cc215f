// IsoReader: the animal-tag reader link. A worker thread owns the reader's
// serial port and polls it in its idle step, speaking one of five protocols
// (own byte protocol, MultiReader frames, Allflex, Destron DTR-1 and PSION
// AIR200 lines). Screens call the public operations on the user-interface
// thread and hear from the thread through WM_READER_STATE, WM_READER_TAG and
// WM_READER_KEY posted to the window attached last; they then read the
// public values below. See docs/readers.md.
//
// Hand-over: requests are atomic flags that the caller raises and the thread
// takes up at its next idle step (a raised flag also wakes a thread that is
// waiting); values for the screens are atomics, and the tag and the texts are
// copied out under a short lock, so a screen never sees half of a tag. Every
// wait is bounded and ends when the link closes.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "handheld/devices/bluetooth_binder.h"
#include "handheld/devices/link_port.h"
#include "handheld/devices/link_thread.h"
#include "handheld/devices/reader_device_list.h"
#include "handheld/devices/reader_line_assembler.h"
#include "handheld/devices/reader_messenger.h"
#include "handheld/devices/reader_multi_frame.h"
#include "handheld/devices/reader_types.h"
#include "handheld/devices/serial_port.h"
#include "platform/base/clock.h"

namespace veltrano::trugo {

// What an IsoReader works with. Only `ports` is required.
struct ReaderServices {
  SerialPortOpener* ports = nullptr;
  BluetoothBinder* binder = nullptr;      // null: no binding is run
  ReaderMessenger* messenger = nullptr;   // null: nothing is posted or shown
  const Clock* clock = nullptr;           // null: CurrentClock()
  // The protocol's short waits (25 and 50 ms) and GetReaderId's 20 ms steps;
  // null: the thread sleeps. Tests move a clock instead.
  std::function<void(uint32_t ms)> pause;
  ReaderSelection* selection = nullptr;   // null: ProcessReaderSelection()
  // Transitions of the link state, as "[from] -> [to]", for transcripts.
  std::function<void(const std::string&)> trace;
  // How long GetReaderId waits for the thread at most.
  uint32_t id_wait_bound_ms = 3000;
  // How long a Tarq7PNet caller waits for the link's thread at most (real
  // time): the thread itself ends a request after 300 ms on the clock.
  uint32_t io_request_wait_bound_ms = 2000;
  // How long the thread rests between steps that did not wait on the port
  // (standby): a raised request wakes it at once.
  uint32_t idle_rest_ms = 200;
};

// One tag as the thread published it.
struct ReaderTag {
  int32_t number = 0;
  int32_t high = 0;
  int32_t low = 0;
  std::string text;
};

class IsoReader {
 public:
  static constexpr size_t kIdTextMax = 49;
  static constexpr size_t kTagTextMax = 20;
  static constexpr uint32_t kTriggerCloseMs = 5000;

  explicit IsoReader(ReaderServices services);
  // Ends the thread (exit request, then join: at most one poll step) and
  // closes the port.
  ~IsoReader();
  IsoReader(const IsoReader&) = delete;
  IsoReader& operator=(const IsoReader&) = delete;

  // Starts the worker thread (once). Without it the steps can be driven by
  // RunStep, as the tests do.
  void Start();

  // --- Operations for the screens (user-interface thread) ---

  // Makes `owner` the owner and starts or resumes reading. Binds the
  // selected Bluetooth device first when the link is closed; a failed
  // binding shows the utility's text on the owner and leaves the link closed.
  void Attach(ReaderWindow owner);
  // Stops reading and keeps the link.
  void Standby();
  // Gives the link up: with `now` false and a turn-off time, the link goes to
  // standby and is closed after the turn-off time; otherwise at once.
  void Detach(bool now);
  // PSION only: opens the port for one tag, closing it after the tag or 5 s.
  void TriggerRead();
  void SetLight(char mode);
  void SetIndicator(char mode);
  void SetAlarmLight(char mode);
  void ClearDisplay();
  // MultiReader only: text on display line `line` from `column` (0..11),
  // align 0 left, 1 centred, 2 right; Latin-1 Danish letters are mapped to
  // the display's code page.
  void ShowText(int line, int column, std::string_view text, int align);
  // The identification text; the own protocol asks the reader for it and
  // waits (bounded) for the thread's answer, "Error" when none comes.
  std::string GetReaderId();
  // Used by SetUpReaders: take effect at the next opening and the next tag.
  void SetSettings(std::string port, int16_t turn_off_seconds, int16_t tag_format);
  // Ends the thread at its next idle step.
  void RequestExit();

  // --- Values for the screens ---
  int16_t state() const { return state_.load(); }
  int16_t battery() const { return battery_.load(); }
  int16_t kind() const { return kind_.load(); }
  int16_t key() const { return key_.load(); }
  int32_t ms_since_write() const { return ms_since_write_.load(); }
  int32_t tag_number() const;
  int32_t tag_high() const;
  int32_t tag_low() const;
  std::string tag_text() const;
  std::string id_text() const;
  ReaderTag LastTag() const;
  ReaderWindow owner() const { return owner_.load(); }
  int16_t tag_format() const { return tag_format_.load(); }
  bool port_open() const;

  // --- The thread's side; public so that tests can drive it step by step ---

  // Handles the thread messages that are waiting (WM_READER_OPEN and the
  // internal wake and trigger messages).
  void ProcessThreadMessages();
  // One poll step; true while the thread should keep polling.
  bool OnIdle();
  // ProcessThreadMessages, then OnIdle unless the thread has ended.
  bool RunStep();
  // Whether the thread has taken up the exit request.
  bool finished() const { return thread_.finished(); }

 private:
  enum ThreadMessage : uint32_t { kWake = 1, kTriggerOpen = 2 };

  struct Frame {
    MultiFrameHeader header;
    std::vector<uint8_t> data;
    // The tag format as it stood when the frame arrived: a read answer is
    // checked and taken by this one value, whatever a caller sets meanwhile.
    int16_t tag_format = 0;
  };

  const Clock& clock() const;
  uint32_t Now() const;
  int32_t SinceWrite() const;
  void Pause(uint32_t ms);
  void SetState(int16_t state);
  void Post(uint32_t message);
  void PostThreadMessage(uint32_t message);
  void Wake() { PostThreadMessage(kWake); }

  // Port.
  void OnReaderOpen();
  void OpenPort();
  void ClosePort();
  void LinkLost();
  void ReturnToStandby();
  size_t ReadBytes(std::span<uint8_t> buffer);
  std::optional<uint8_t> ReadByte();
  bool SendBytes(std::span<const uint8_t> bytes);
  bool SendByte(uint8_t byte);
  void SendMultiFrame(char frame_class, char command, std::span<const uint8_t> data = {});
  void SetMultiLight(uint8_t light, char mode);
  void SendLight(char command, uint8_t light, char mode);
  void SendReadCommand();

  // Values.
  void SetIdText(std::string_view text);
  void PublishTag(int32_t number, std::optional<TagDigits> digits, std::optional<std::string> text);

  // Poll steps (iso_reader_own.cpp, iso_reader_multi.cpp, iso_reader_lines.cpp).
  void PollOwnProtocol();
  void ServeIdRequest();
  std::optional<uint8_t> PollForAnswer();
  void ReceiveOwnTag(size_t record_size, char letter);
  void PollMultiReader();
  std::optional<Frame> ReadMultiFrame();
  static bool FrameUsable(const Frame& frame);
  void RetryVoltage();
  void TakeVoltage(const Frame& frame, bool first);
  void TakeKey(const Frame& frame);
  void TakeReadAnswer(const Frame& frame);
  void PollLineReader();

  ReaderServices services_;

  // The port: opened and closed by the thread only.
  LinkPort port_;

  // Requests from the callers.
  std::atomic<bool> close_request_{false};
  std::atomic<bool> standby_request_{false};
  std::atomic<bool> id_request_{false};
  std::atomic<bool> exit_request_{false};
  std::atomic<bool> standby_flag_{false};
  std::atomic<bool> report_on_close_{false};
  std::atomic<char> last_alarm_mode_{light_mode::kOff};
  std::atomic<int32_t> auto_close_ms_{0};
  std::atomic<uint32_t> last_write_{0};
  std::atomic<int16_t> turn_off_seconds_{0};
  std::atomic<int16_t> tag_format_{0};
  std::atomic<ReaderWindow> owner_{0};

  // Values for the screens.
  std::atomic<int16_t> state_{kReaderClosed};
  std::atomic<int16_t> battery_{0};
  std::atomic<int16_t> kind_{kReaderOwnProtocol};
  std::atomic<int16_t> key_{0};
  std::atomic<int32_t> ms_since_write_{0};
  mutable std::mutex text_mutex_;
  std::string port_name_ = "COM8:";
  std::string id_text_;
  ReaderTag tag_;

  // The thread's own working values.
  int16_t last_battery_ = -1;
  int retry_count_ = 0;
  uint32_t last_key_time_ = 0;
  std::optional<ReaderLineAssembler> line_;
  bool step_waited_ = false;  // this step waited on the port

  // Thread and its message queue.
  LinkThread thread_;
};

}  // namespace veltrano::trugo
