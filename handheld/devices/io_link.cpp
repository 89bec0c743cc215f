/*
 * Holds the shared worker-thread logic of an I/O device link. Screen-thread calls such as Start,
 * Stop, RequestExit and SetPort only store values, raise atomic flags or post messages. The worker
 * thread does all port work. WM_READER_OPEN opens the port and waits for the banner. Each idle
 * step then handles a pending stop or exit first, then reads the banner or hands control to
 * PollReady. State changes are traced and posted to the owner window. text_mutex_ guards the port
 * name and status text that both threads read.
 */
#include "handheld/devices/io_link.h"


namespace veltrano::trugo {

namespace {

constexpr uint32_t kWakeMessage = 1;
constexpr int kIoBaud = 115200;

SerialTimeouts IoTimeouts() {
  SerialTimeouts t;
  t.read_total_per_byte = 5;
  t.read_total_constant = 200;
  t.write_total_per_byte = 5;
  t.write_total_constant = 10;
  return t;
}

}  // namespace

IoLink::IoLink(ReaderServices services, std::string device, std::string banner)
    : services_(std::move(services)), device_(std::move(device)), banner_(std::move(banner)) {
  // Until Start the status shows the padded device field plus "Error", for example "Tarq7IO
  // Error".
  SetStatusWord("Error");
  last_write_ = Now();
}

IoLink::~IoLink() { EndThread(); }

// Order matters: the flag and wake end the loop, Join waits for the last step, and only then is
// the port closed, so no step runs on a closed port.
void IoLink::EndThread() {
  RequestExit();
  thread_.Join();
  port_.Close();
}

void IoLink::StartThread() {
  // step_waited_ tells the thread whether the last step already spent time blocked in a port read.
  thread_.Start({[this] { ProcessThreadMessages(); }, [this] { return OnIdle(); }, [this] { return step_waited_; },
                 services_.idle_rest_ms});
}

// --- Operations for the screens ---

void IoLink::Start(ReaderWindow owner) {
  // The owner is stored before the open is posted, so the open's WM_READER_STATE reaches this
  // owner.
  owner_ = owner;
  SetState(kIoLinkConnecting);
  SetStatusWord("Start");
  thread_.Post(ui::WM_READER_OPEN);
}

void IoLink::Stop() {
  // The flag alone would not be seen until a rest ends; Wake cuts the rest short.
  stop_request_ = true;
  SetStatusWord("Stop");
  Wake();
}

void IoLink::RequestExit() {
  exit_request_ = true;
  Wake();
}

void IoLink::SetPort(std::string name) {
  std::lock_guard lock(text_mutex_);
  port_name_ = std::move(name);
}

std::string IoLink::port_name() const {
  std::lock_guard lock(text_mutex_);
  return port_name_;
}

std::string IoLink::GetStatusText() const {
  std::lock_guard lock(text_mutex_);
  return status_text_;
}

void IoLink::SetStatusWord(std::string_view word) {
  std::string text = device_;
  // The device name is padded or cut to 10 characters, so "Tarq7IO" plus "Start" becomes "Tarq7IO
  // Start".
  text.resize(kDeviceFieldWidth, ' ');
  text += word;
  std::lock_guard lock(text_mutex_);
  status_text_ = std::move(text);
}

// --- Time, state, messages ---

uint32_t IoLink::Now() const {
  const Clock& clock = services_.clock ? *services_.clock : CurrentClock();
  // Ticks are cut to 32 bits; elapsed times are taken as unsigned differences, which stay right
  // across a wrap.
  return static_cast<uint32_t>(clock.TickMs());
}

void IoLink::SetState(int16_t state) {
  // exchange gives the previous state, so only real changes are traced, for example "[2] -> [3]".
  const int16_t old = state_.exchange(state);
  if (services_.trace && old != state) {
    services_.trace("[" + std::to_string(old) + "] -> [" + std::to_string(state) + "]");
  }
}

void IoLink::Post(uint32_t message) {
  const ReaderWindow owner = owner_.load();
  // Nothing is posted before Start has set an owner or when no messenger is set.
  if (services_.messenger && owner != 0) services_.messenger->Post(owner, message);
}

void IoLink::Wake() { thread_.Post(kWakeMessage); }

bool IoLink::Rest(uint32_t ms) {
  // With an injected pause the wait is delegated, and the result is whether a stop or exit flag is
  // raised.
  if (services_.pause) {
    services_.pause(ms);
    return stop_request_ || exit_request_;
  }
  return thread_.Wait(ms);
}

// --- Thread ---

void IoLink::ProcessThreadMessages() {
  // All queued messages are taken; wake messages need no action, and an open is ignored once exit
  // is requested.
  while (const std::optional<uint32_t> message = thread_.Take()) {
    if (*message == ui::WM_READER_OPEN && !exit_request_) OnReaderOpen();
  }
}

bool IoLink::RunStep() {
  ProcessThreadMessages();
  if (thread_.finished()) return false;
  return OnIdle();
}

bool IoLink::OnIdle() {
  step_waited_ = false;
  // A stop is handled before an exit, and the exit flag is cleared as it is taken, so a later
  // thread start does not end at once.
  if (stop_request_) ClosePort();
  if (exit_request_.exchange(false)) {
    port_.Close();
    thread_.set_finished();
    return false;
  }
  if (state_ == kIoLinkAwaitingBanner) {
    AwaitBanner();
  } else if (state_ >= kIoLinkReady) {
    PollReady();
  }
  // Returns true while the state is above closed, so only an open link keeps being stepped.
  return state_ > kIoLinkClosed;
}

// --- Port ---

void IoLink::OnReaderOpen() {
  SetState(kIoLinkConnecting);
  Post(ui::WM_READER_STATE);
  if (const std::optional<int16_t> failed = port_.Open(services_.ports, port_name(), kIoBaud, IoTimeouts())) {
    // On failure the link takes the state that Open returned.
    SetState(*failed);
    return;
  }
  // Resetting last_write_ starts the banner wait at the moment the port opened.
  last_write_ = Now();
  SetState(kIoLinkAwaitingBanner);
}

void IoLink::ClosePort() {
  // Clearing the flag first makes one Stop close the port only once.
  stop_request_ = false;
  port_.Close();
  SetState(kIoLinkClosed);
  OnClosed();
  Post(ui::WM_READER_STATE);
}

void IoLink::Reopen() {
  ClosePort();
  // The new open runs at the next ProcessThreadMessages, so a queued Stop is taken after it.
  thread_.Post(ui::WM_READER_OPEN);
}

size_t IoLink::ReadBytes(std::span<uint8_t> buffer) {
  const LinkPortRead got = port_.Read(buffer);
  if (got.waited) step_waited_ = true;
  // A lost line closes the port, which drops the state below kIoLinkAwaitingBanner; callers check
  // the state after reading.
  if (got.line_lost) ClosePort();  // no use polling it
  return got.count;
}

std::optional<uint8_t> IoLink::ReadByte() {
  uint8_t byte = 0;
  if (ReadBytes(std::span<uint8_t>(&byte, 1)) == 0) return std::nullopt;
  return byte;
}

bool IoLink::WriteBytes(std::span<const uint8_t> bytes) {
  // Writes are refused until the port is open and the link is at least waiting for the banner.
  if (state_ < kIoLinkAwaitingBanner) return false;
  return port_.Write(bytes, last_write_, Now());
}

void IoLink::DiscardInput() { port_.DiscardInput(); }

void IoLink::AwaitBanner() {
  const std::optional<uint8_t> first = ReadByte();
  if (state_ != kIoLinkAwaitingBanner) return;  // the line went away
  if (!first) {
    // Unsigned difference: if last_write_ is 1000, then at tick 1300 the link still waits, and at
    // 1301 it retries.
    if (Now() - last_write_.load() <= kBannerWaitMs) return;
    // A silent device: close, rest, and try again, unless asked to stop.
    if (Rest(kRetryPauseMs) && (stop_request_ || exit_request_)) return;
    Reopen();
    return;
  }
  if (*first != 'B') {
    // Unlike silence, a wrong first byte gets no retry.
    ClosePort();  // not our device: closed until the next Start
    return;
  }
  uint8_t rest[kBannerSize - 1] = {};
  // Reads the remaining 13 bytes of the 14-byte banner in one call within the read time-out.
  const size_t got = ReadBytes(rest);
  if (state_ != kIoLinkAwaitingBanner) return;
  std::string banner(1, 'B');
  // The banner text ends at the first zero byte.
  for (size_t i = 0; i < got && rest[i] != 0; ++i) banner.push_back(static_cast<char>(rest[i]));
  {
    std::lock_guard lock(text_mutex_);
    // The banner is shown even when it is then rejected, and ClosePort leaves it in place.
    status_text_ = banner;
  }
  // The link becomes ready only with all 13 bytes and banner_ inside the text; a short read or
  // another name closes it until the next Start.
  if (got == sizeof rest && banner.find(banner_) != std::string::npos) {
    SetState(kIoLinkReady);
    Post(ui::WM_READER_STATE);
  } else {
    ClosePort();
  }
}

}  // namespace veltrano::trugo
