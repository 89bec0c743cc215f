/*
 * Runs the reader link's core: a LinkThread calls ProcessThreadMessages and OnIdle, while the
 * screens' operations raise atomic requests and wake it with a thread message. OnIdle takes the
 * requests up in a fixed order (close, standby, exit) and then hands the step to the poll routine
 * for the current kind. Only the thread opens and closes the port. The tag, the texts and the port
 * name are shared with callers under text_mutex_. Outgoing bytes go through SendBytes, which
 * refuses to write while the state is below standby.
 */
#include "handheld/devices/iso_reader.h"

#include <algorithm>
#include <thread>

namespace veltrano::trugo {
namespace {

// Own-protocol letters: each light letter is sent followed by its mode byte (see SendLight), and
// the poll byte is what Attach sends when it resumes a link held in standby.
constexpr char kOwnLightMain = 'S';
constexpr char kOwnLightIndicator = 'I';
constexpr char kOwnLightAlarm = 'E';
constexpr uint8_t kOwnPoll = 'b';
// ShowText clips and aligns every text within this width.
constexpr int kDisplayColumns = 12;

// Latin-1 Danish letters to the MultiReader display's code page.
uint8_t ToDisplayCodePage(uint8_t c) {
  // Any byte not listed here passes through unchanged.
  switch (c) {
    case 0xE5: return 0x86;  // å
    case 0xC5: return 0x8F;  // Å
    case 0xC6: return 0x92;  // Æ
    case 0xD8: return 0x9D;  // Ø
    case 0xE6: return 0x91;  // æ
    case 0xF8: return 0x9B;  // ø
    default: return c;
  }
}

}  // namespace

IsoReader::IsoReader(ReaderServices services) : services_(std::move(services)) {
  // Starting both stamps at construction makes SinceWrite count from now rather than from tick
  // zero.
  last_key_time_ = Now();
  last_write_ = Now();
}

IsoReader::~IsoReader() {
  // The exit request must come before the join so that the thread leaves its loop, and the port is
  // closed only after the join, once no step can still be using it.
  RequestExit();
  thread_.Join();
  port_.Close();
}

void IsoReader::Start() {
  // The third callback tells LinkThread whether the step just waited on the port; a step that did
  // not wait is followed by a rest of idle_rest_ms, which a posted message cuts short.
  thread_.Start({[this] { ProcessThreadMessages(); }, [this] { return OnIdle(); }, [this] { return step_waited_; },
                 services_.idle_rest_ms});
}

// --- Time, state and messages ---

const Clock& IsoReader::clock() const { return services_.clock ? *services_.clock : CurrentClock(); }

uint32_t IsoReader::Now() const { return static_cast<uint32_t>(clock().TickMs()); }

// The unsigned subtraction survives the 32-bit tick wrapping: with last_write_ at 0xFFFFFF00 and
// now at 0x100, the result is 0x200, which is 512 ms.
int32_t IsoReader::SinceWrite() const { return static_cast<int32_t>(Now() - last_write_.load()); }

void IsoReader::Pause(uint32_t ms) {
  if (services_.pause) {
    services_.pause(ms);
  } else {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }
}

void IsoReader::SetState(int16_t state) {
  // exchange hands back the old state, so trace fires only on a real change.
  const int16_t old = state_.exchange(state);
  if (services_.trace && old != state) {
    services_.trace("[" + std::to_string(old) + "] -> [" + std::to_string(state) + "]");
  }
}

void IsoReader::Post(uint32_t message) {
  const ReaderWindow owner = owner_.load();
  // With no messenger or no attached owner, the message is dropped.
  if (services_.messenger && owner != 0) services_.messenger->Post(owner, message);
}

void IsoReader::PostThreadMessage(uint32_t message) { thread_.Post(message); }

void IsoReader::ProcessThreadMessages() {
  // Drains the queue; kWake has no branch because its only job is to wake the thread.
  while (const std::optional<uint32_t> message = thread_.Take()) {
    if (*message == ui::WM_READER_OPEN) {
      OnReaderOpen();
    } else if (*message == kTriggerOpen) {
      // A second trigger that arrives while the port is already open does nothing.
      if (!port_open() && kind_ == kReaderPsion) OpenPort();
    }
  }
}

bool IsoReader::RunStep() {
  ProcessThreadMessages();
  if (thread_.finished()) return false;
  return OnIdle();
}

bool IsoReader::OnIdle() {
  step_waited_ = false;
  ms_since_write_ = SinceWrite();
  const int32_t auto_close = auto_close_ms_.load();
  // An auto_close of 0 means there is no timed close; the comparison is strict, so with 5000 the
  // port stays open at 5000 ms and closes at 5001.
  if (close_request_ || (auto_close != 0 && auto_close < ms_since_write_)) ClosePort();
  if (standby_request_.exchange(false)) ReturnToStandby();
  // Checked after close and standby, so a step that ends the thread still carries out those
  // requests first.
  if (exit_request_.exchange(false)) {
    port_.Close();
    thread_.set_finished();
    return false;
  }
  if (state_ > 0 && port_open()) {
    switch (kind_.load()) {
      case kReaderOwnProtocol: PollOwnProtocol(); break;
      case kReaderMultiReader: PollMultiReader(); break;
      default: PollLineReader(); break;
    }
  } else if (state_ == kReaderStandby && kind_ == kReaderPsion) {
    PollLineReader();  // the PSION port opens only for a triggered read
  }
  // A link whose port is closed has nothing to poll: wait for the next
  // message instead of spinning (the PSION between triggered reads).
  return state_ > 0 && port_open();
}

// --- Port ---

bool IsoReader::port_open() const { return port_.is_open(); }

// The PSION starts in standby without a port; a trigger opens it later.
void IsoReader::OnReaderOpen() {
  if (kind_ == kReaderPsion) {
    line_.emplace(kReaderPsion);
    SetState(kReaderStandby);
    return;
  }
  OpenPort();
}

void IsoReader::OpenPort() {
  std::string name;
  {
    // The name is copied under the lock because SetSettings may replace it from the user-interface
    // thread.
    std::lock_guard lock(text_mutex_);
    name = port_name_;
  }
  const int16_t kind = kind_.load();
  if (const std::optional<int16_t> failed =
          port_.Open(services_.ports, name, kind == kReaderPsion ? 9600 : 38400, SerialTimeouts{})) {
    // Open returns the failure state, which becomes state_; nothing is posted, and a later Attach
    // retries because the state is below or at kReaderClosed.
    SetState(*failed);
    return;
  }
  retry_count_ = 0;
  // emplace replaces any earlier assembler and drops a half-built line; the own protocol and the
  // MultiReader use no assembler.
  if (kind == kReaderAllflex || kind == kReaderDestron || kind == kReaderPsion) line_.emplace(kind);
  SetState(kReaderStandby);
  if (kind == kReaderMultiReader) SendMultiFrame(multi_frame::kClassRequest, multi_frame::kVoltage);
}

void IsoReader::ClosePort() {
  // Cleared first, so the request is not taken again at the next step.
  close_request_ = false;
  if (kind_ != kReaderPsion) {
    SetState(kReaderClosed);
    // A report goes out only when LinkLost or Detach(true) asked for one, and exchange makes it a
    // single report.
    if (report_on_close_.exchange(false)) Post(ui::WM_READER_STATE);
  }
  port_.Close();
}

void IsoReader::LinkLost() {
  // Every later read on a lost line comes back here, and this guard keeps the close and its report
  // to one.
  if (!port_open()) return;  // already closed and reported
  report_on_close_ = true;
  ClosePort();
}

void IsoReader::ReturnToStandby() {
  // A link that closed since the request has no standby to return to (the
  // PSION is connected with its port closed between triggered reads).
  if (state_ < kReaderStandby || (!port_open() && kind_ != kReaderPsion)) return;
  // The flag holds the poll steps in standby until an Attach clears it.
  standby_flag_ = true;
  SetState(kReaderStandby);
  const char alarm = last_alarm_mode_.load();
  // The indicator is switched off only when the alarm is off, and the display is cleared unless
  // the alarm is on.
  if (alarm == light_mode::kOff) SetIndicator(light_mode::kOff);
  if (alarm != light_mode::kOn) ClearDisplay();
}

size_t IsoReader::ReadBytes(std::span<uint8_t> buffer) {
  const LinkPortRead got = port_.Read(buffer);
  // A step that waited on the port skips the thread's rest.
  if (got.waited) step_waited_ = true;
  if (got.line_lost) LinkLost();  // no use polling it
  return got.count;
}

std::optional<uint8_t> IsoReader::ReadByte() {
  uint8_t byte;
  if (ReadBytes(std::span<uint8_t>(&byte, 1)) != 1) return std::nullopt;
  return byte;
}

bool IsoReader::SendBytes(std::span<const uint8_t> bytes) {
  // Refused in closed, connecting and failure states; false means nothing was written.
  if (state_ < kReaderStandby) return false;
  return port_.Write(bytes, last_write_, Now());
}

bool IsoReader::SendByte(uint8_t byte) { return SendBytes(std::span<const uint8_t>(&byte, 1)); }

void IsoReader::SendMultiFrame(char frame_class, char command, std::span<const uint8_t> data) {
  const std::vector<uint8_t> frame = EncodeMultiFrame(frame_class, command, data);
  SendBytes(frame);
}

void IsoReader::SetMultiLight(uint8_t light, char mode) {
  const auto pattern = LightModePattern(mode);
  // An unknown mode sends nothing.
  if (!pattern) return;
  const uint8_t data[3] = {light, pattern->first, pattern->second};
  SendMultiFrame(multi_frame::kClassCommand, multi_frame::kLight, data);
}

void IsoReader::SendLight(char command, uint8_t light, char mode) {
  if (!IsLightMode(mode)) return;
  const int16_t kind = kind_.load();
  // The own protocol takes the letter and the mode as two writes; kinds other than the own
  // protocol and the MultiReader get nothing.
  if (kind == kReaderOwnProtocol) {
    SendByte(static_cast<uint8_t>(command));
    SendByte(static_cast<uint8_t>(mode));
  } else if (kind == kReaderMultiReader) {
    SetMultiLight(light, mode);
  }
}

void IsoReader::SendReadCommand() {
  // The tag format is read when the command is sent, so a change to it affects the next read only.
  const uint8_t data[2] = {multi_frame::kReadTagFirst, tag_format_ == kTagFormatNedap ? multi_frame::kReadTagNedap
                                                                                         : multi_frame::kReadTagIso};
  SendMultiFrame(multi_frame::kClassCommand, multi_frame::kReadTag, data);
}

// --- Values ---

void IsoReader::SetIdText(std::string_view text) {
  std::lock_guard lock(text_mutex_);
  // Truncated to kIdTextMax (49) characters.
  id_text_ = std::string(text.substr(0, std::min(text.size(), kIdTextMax)));
}

// The number is always replaced, but absent digits or text keep their previous values. Everything
// is written under one lock, so LastTag never returns a mix of two tags.
void IsoReader::PublishTag(int32_t number, std::optional<TagDigits> digits, std::optional<std::string> text) {
  std::lock_guard lock(text_mutex_);
  tag_.number = number;
  if (digits) {
    tag_.high = digits->high;
    tag_.low = digits->low;
  }
  if (text) tag_.text = text->substr(0, std::min(text->size(), kTagTextMax));
}

int32_t IsoReader::tag_number() const { return LastTag().number; }
int32_t IsoReader::tag_high() const { return LastTag().high; }
int32_t IsoReader::tag_low() const { return LastTag().low; }
std::string IsoReader::tag_text() const { return LastTag().text; }

ReaderTag IsoReader::LastTag() const {
  std::lock_guard lock(text_mutex_);
  return tag_;
}

std::string IsoReader::id_text() const {
  std::lock_guard lock(text_mutex_);
  return id_text_;
}

// --- Operations for the screens ---

void IsoReader::Attach(ReaderWindow owner) {
  // Clearing close_request_ and auto_close_ms_ cancels a pending Detach, including a turn-off
  // timer that is still running.
  owner_ = owner;
  close_request_ = false;
  auto_close_ms_ = 0;
  standby_request_ = false;  // a standby asked for before this Attach is void now
  // Covers closed and failed links, which take the full open path; a live link only changes owner
  // or resumes from standby.
  if (state_ <= kReaderClosed) {
    kind_ = kReaderOwnProtocol;
    ReaderSelection& selection = services_.selection ? *services_.selection : ProcessReaderSelection();
    const std::string address = selection.bluetooth_address;
    if (!selection.devices.empty() && !address.empty()) {
      // Every entry whose address matches sets the kind and the id text, so the last match wins;
      // without a match the kind stays the own protocol.
      for (const ReaderDeviceEntry& entry : selection.devices.entries()) {
        if (entry.address != address) continue;
        const ReaderKindChoice choice = ReaderKindFromName(entry.name);
        kind_ = choice.kind;
        if (choice.id_text) SetIdText(choice.id_text);
      }
      // The fixed entries name a reader kind, not a device: nothing to bind.
      if (!IsFixedReaderAddress(address)) {
        const std::string caption = BluetoothCommandLine(address);
        if (!IsBluetoothAddress(address)) {
          if (services_.messenger) services_.messenger->ShowError(owner, "Invalid Bluetooth address", caption);
          return;
        }
        if (services_.binder) {
          const BluetoothBindResult bound = services_.binder->Bind(address, [this] { return exit_request_.load(); });
          std::string failure;
          // An exit code of 0 and any outcome not listed here, such as kNotStarted, go on to
          // connect, while a cancelled binding returns without showing anything.
          if (bound.outcome == BluetoothBindResult::kExited && bound.exit_code != 0) {
            failure = BluetoothExitText(bound.exit_code);
          } else if (bound.outcome == BluetoothBindResult::kTimedOut) {
            failure = "The Bluetooth connection utility did not finish in time";
          } else if (bound.outcome == BluetoothBindResult::kCancelled) {
            return;
          }
          if (!failure.empty()) {
            if (services_.messenger) services_.messenger->ShowError(owner, failure, caption);
            return;
          }
        }
      }
    }
    standby_flag_ = false;
    last_write_ = Now();
    SetState(kReaderConnecting);
    // The thread opens the port when it takes this message, keeping port handling on the thread.
    PostThreadMessage(ui::WM_READER_OPEN);
    return;
  }
  // Resumes only a link that was held in standby. It switches the alarm off, then sends the poll
  // byte or shows "Ready!" and requests the voltage.
  if (standby_flag_.exchange(false)) {
    SetAlarmLight(light_mode::kOff);
    if (kind_ == kReaderOwnProtocol) {
      SendByte(kOwnPoll);
    } else if (kind_ == kReaderMultiReader) {
      ShowText(0, 0, "Ready!", 0);
      SendMultiFrame(multi_frame::kClassRequest, multi_frame::kVoltage);
    }
    Wake();
  }
}

void IsoReader::Standby() {
  // While the link is still connecting, setting the flag is enough: once up, the link stops at
  // standby.
  if (state_ < kReaderStandby) {
    standby_flag_ = true;
  } else {
    standby_request_ = true;
    Wake();
  }
}

void IsoReader::Detach(bool now) {
  report_on_close_ = now;
  const int16_t turn_off = turn_off_seconds_.load();
  if (!now && state_ >= kReaderStandby && turn_off > 0) {
    ClearDisplay();
    last_write_ = Now();
    // Widened before the multiply: for example, 5 s gives 5000 ms, and OnIdle closes the port once
    // SinceWrite passes that.
    auto_close_ms_ = int32_t{turn_off} * 1000;
    standby_request_ = true;
  } else {
    close_request_ = true;
  }
  Wake();
}

void IsoReader::TriggerRead() {
  if (kind_ != kReaderPsion) return;
  // Each trigger restarts the 5 s close from now.
  last_write_ = Now();
  auto_close_ms_ = static_cast<int32_t>(kTriggerCloseMs);
  // The thread opens it: only the thread opens and closes the port.
  if (!port_open()) PostThreadMessage(kTriggerOpen);
}

void IsoReader::SetLight(char mode) { SendLight(kOwnLightMain, multi_frame::kLightMain, mode); }

void IsoReader::SetIndicator(char mode) { SendLight(kOwnLightIndicator, multi_frame::kLightIndicator, mode); }

void IsoReader::SetAlarmLight(char mode) {
  // Remembered so that ReturnToStandby can decide which signals to switch off.
  last_alarm_mode_ = mode;
  SendLight(kOwnLightAlarm, multi_frame::kLightAlarm, mode);
}

void IsoReader::ClearDisplay() {
  if (kind_ == kReaderMultiReader) SendMultiFrame(multi_frame::kClassCommand, multi_frame::kClear);
}

void IsoReader::ShowText(int line, int column, std::string_view text, int align) {
  // Column 12 is accepted and then gives n = 0, which sends an empty text.
  if (kind_ != kReaderMultiReader || column < 0 || column > kDisplayColumns) return;
  // Example: a text of 15 characters at column 4 is clipped to 8, and "Ready!" centred from column
  // 0 starts at column 3, or at column 6 when right-aligned.
  const size_t n = std::min(text.size(), static_cast<size_t>(kDisplayColumns - column));
  if (align == 1) {
    column += (kDisplayColumns - column - static_cast<int>(n)) / 2;
  } else if (align == 2) {
    column = kDisplayColumns - static_cast<int>(n);
  }
  std::vector<uint8_t> data;
  data.reserve(n + 2);
  // The frame data is the column, then the line, then the mapped characters.
  data.push_back(static_cast<uint8_t>(column));
  data.push_back(static_cast<uint8_t>(line));
  for (size_t i = 0; i < n; ++i) data.push_back(ToDisplayCodePage(static_cast<uint8_t>(text[i])));
  SendMultiFrame(multi_frame::kClassCommand, multi_frame::kShowText, data);
}

std::string IsoReader::GetReaderId() {
  if (kind_ != kReaderOwnProtocol) return id_text();
  // "Error" is set first, so it is the result whenever the wait runs out before the thread lowers
  // id_request_.
  SetIdText("Error");
  id_request_ = true;
  Wake();
  const uint32_t started = Now();
  while (id_request_) {
    // Bounded, and over as soon as the link is gone or the thread has ended.
    if (state_ < kReaderStandby || thread_.finished() || Now() - started >= services_.id_wait_bound_ms) {
      id_request_ = false;
      break;
    }
    Pause(20);
  }
  return id_text();
}

void IsoReader::SetSettings(std::string port, int16_t turn_off_seconds, int16_t tag_format) {
  {
    std::lock_guard lock(text_mutex_);
    // The port name is guarded by the lock because OpenPort reads it on the thread; the other two
    // settings are atomics.
    port_name_ = std::move(port);
  }
  turn_off_seconds_ = turn_off_seconds;
  tag_format_ = tag_format;
}

void IsoReader::RequestExit() {
  exit_request_ = true;
  Wake();
}

}  // namespace veltrano::trugo
