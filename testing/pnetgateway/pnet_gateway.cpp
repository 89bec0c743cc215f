/*
 * Runs the simulator: Start binds a UDP socket, and the constructor starts one thread whose Run
 * loop polls that socket and a wake pipe, hands each datagram to Handle and sends answers whose
 * time has come. Handle decodes and records the telegram, carries it out on the in-memory
 * registers through Apply, encodes the answer, then applies the configured faults before queueing
 * it in pending_. One mutex guards the registers, transcript, fault counters, sow lists and queue,
 * so test-thread setters and the gateway thread can run together; socket calls are made outside
 * it. Writes to a node's sow request register go to AnswerSowRequest once that node has a sow
 * list.
 */
#include "testing/pnetgateway/pnet_gateway.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace veltrano::testing {

namespace fn = trugo::feednet;

namespace {
// The DM5020 sow-list request box.
constexpr uint16_t kSowNextRequestRegister = 2391;
constexpr uint16_t kSowRequestRegister = 2392;
constexpr uint16_t kSowAnswerCountRegister = 2393;
constexpr uint16_t kSowAnswersRegister = 2394;
}  // namespace

// Copies the request up to its control byte, then overwrites the sequence byte with sequence minus
// 0x80 and adds 0x20 to the control. In the test, sequence 0x81 gives 0x01, and a read control
// 0x02 becomes 0x22, followed by 3, 2, CA FE for two bytes read.
std::vector<uint8_t> EncodeAnswer(std::span<const uint8_t> request, const fn::DecodedTelegram& decoded,
                                  std::span<const uint8_t> read_data) {
  const size_t control_position = static_cast<size_t>(decoded.control_position);
  std::vector<uint8_t> answer(request.begin(), request.begin() + static_cast<std::ptrdiff_t>(control_position));
  answer[fn::kAnswerSequenceByte] = static_cast<uint8_t>(decoded.sequence - 0x80);
  answer.push_back(static_cast<uint8_t>(decoded.control | kAnswerControlFlag));
  if (decoded.control == fn::kControlRead) {
    // The information length covers the count byte plus the data, so two data bytes give 3.
    answer.push_back(static_cast<uint8_t>(1 + read_data.size()));
    answer.push_back(static_cast<uint8_t>(read_data.size()));
    answer.insert(answer.end(), read_data.begin(), read_data.end());
  } else {
    // Writes, AND and OR masks and block writes answer with information length 0 and no data.
    answer.push_back(0);
  }
  return answer;
}

// The address text is checked before any socket exists, so a bad address leaves nothing open.
Result<std::unique_ptr<PnetGateway>> PnetGateway::Start(const std::string& address, uint16_t port) {
  sockaddr_in bind_to{};
  bind_to.sin_family = AF_INET;
  bind_to.sin_port = htons(port);
  if (inet_pton(AF_INET, address.c_str(), &bind_to.sin_addr) != 1) {
    return Status::InvalidArgument("not a dotted IPv4 address: " + address);
  }
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return Status::IoError(std::string("socket: ") + std::strerror(errno));
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&bind_to), sizeof bind_to) != 0) {
    // The errno text is saved before close, which may change errno.
    const std::string why = std::strerror(errno);
    ::close(fd);
    return Status::IoError("bind " + address + ":" + std::to_string(port) + ": " + why);
  }
  // Reading the bound address back gives the port the system picked when 0 was asked for; the
  // constructor takes port_ from it.
  socklen_t size = sizeof bind_to;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&bind_to), &size);
  // Uses new rather than make_unique because the constructor is private.
  return std::unique_ptr<PnetGateway>(new PnetGateway(fd, bind_to));
}

PnetGateway::PnetGateway(int fd, sockaddr_in address) : fd_(fd), address_(address), port_(ntohs(address.sin_port)) {
  // Without the pipe, stopping waits for poll's own timeout, which is 200 ms when nothing is
  // queued.
  if (::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) wake_[0] = wake_[1] = -1;
  // Started in the body, after every member is initialised, so Run never sees a half-built object.
  thread_ = std::thread([this] { Run(); });
}

// stop_ is set first, and then one byte on the pipe wakes poll, so the loop sees the flag on its
// next check. The join comes before close, so the thread never polls a closed descriptor. Queued
// answers not yet due are never sent.
PnetGateway::~PnetGateway() {
  stop_.store(true);
  if (wake_[1] >= 0) (void)::write(wake_[1], "x", 1);
  thread_.join();
  ::close(fd_);
  if (wake_[0] >= 0) ::close(wake_[0]);
  if (wake_[1] >= 0) ::close(wake_[1]);
}

// An unknown register comes back empty rather than as zeros, and looking it up does not create it.
std::vector<uint8_t> PnetGateway::Register(int node, uint16_t reg) const {
  std::lock_guard lock(mutex_);
  auto it = registers_.find({node, reg});
  return it == registers_.end() ? std::vector<uint8_t>{} : it->second;
}

void PnetGateway::SetRegister(int node, uint16_t reg, std::vector<uint8_t> bytes) {
  std::lock_guard lock(mutex_);
  registers_[{node, reg}] = std::move(bytes);
}

void PnetGateway::SetRegisterBytes(int node, uint16_t reg, size_t offset, std::span<const uint8_t> bytes) {
  // A write that would end past kMaxRegisterSize is dropped whole and leaves the register
  // unchanged.
  if (offset + bytes.size() > kMaxRegisterSize) return;
  std::lock_guard lock(mutex_);
  std::vector<uint8_t>& stored = registers_[{node, reg}];
  // The register only grows; a shorter write keeps the bytes beyond it.
  if (stored.size() < offset + bytes.size()) stored.resize(offset + bytes.size());
  std::copy(bytes.begin(), bytes.end(), stored.begin() + static_cast<std::ptrdiff_t>(offset));
}

// Each fault setter replaces the remaining count rather than adding to it.
void PnetGateway::DropAnswers(int count) {
  std::lock_guard lock(mutex_);
  drop_ = count;
}

void PnetGateway::DuplicateAnswers(int count) {
  std::lock_guard lock(mutex_);
  duplicate_ = count;
}

void PnetGateway::TruncateAnswers(int count, size_t length) {
  std::lock_guard lock(mutex_);
  truncate_ = count;
  truncate_length_ = length;
}

// Handle reads delay_ when a request arrives, so answers already queued keep their due time.
void PnetGateway::DelayAnswers(std::chrono::milliseconds delay) {
  std::lock_guard lock(mutex_);
  delay_ = delay;
}

void PnetGateway::SilenceNode(int node, bool silent) {
  std::lock_guard lock(mutex_);
  if (silent) {
    silent_nodes_.insert(node);
  } else {
    silent_nodes_.erase(node);
  }
}

// The hook is called under mutex_ from Handle, so it must not call back into this gateway. Because
// replacing it takes the same lock, no call to the old hook is still running or can start once
// this returns.
void PnetGateway::OnLateAnswer(LateAnswerHook hook) {
  std::lock_guard lock(mutex_);
  late_answer_hook_ = std::move(hook);
}

std::vector<fn::DecodedTelegram> PnetGateway::Transcript() const {
  std::lock_guard lock(mutex_);
  return transcript_;
}

int PnetGateway::RejectedCount() const {
  std::lock_guard lock(mutex_);
  return rejected_;
}

std::optional<sockaddr_in> PnetGateway::LastClient() const {
  std::lock_guard lock(mutex_);
  return last_client_;
}

// The predicate form survives spurious wakeups. Handle notifies after each append, and a count
// already reached returns true at once.
bool PnetGateway::WaitForTelegrams(size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  return arrived_.wait_for(lock, timeout, [&] { return transcript_.size() >= count; });
}

// Each pass works out the time until the earliest queued answer is due and polls for that long, or
// 200 ms when nothing is queued so stop_ is rechecked. It then takes at most one datagram and
// sends whatever has come due.
void PnetGateway::Run() {
  std::array<uint8_t, 512> buffer{};
  while (!stop_.load()) {
    int timeout_ms = -1;
    {
      std::lock_guard lock(mutex_);
      if (!pending_.empty()) {
        auto next = std::min_element(pending_.begin(), pending_.end(), [](const Pending& a, const Pending& b) {
                      return a.due < b.due;
                    })->due;
        auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(next - std::chrono::steady_clock::now());
        // The +1 rounds up after duration_cast truncates, so a 2.7 ms wait becomes 3 rather than
        // waking early and spinning; an overdue answer gives 0.
        timeout_ms = static_cast<int>(std::max<int64_t>(0, wait.count() + 1));
      }
    }
    pollfd fds[2] = {{fd_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    const int n = ::poll(fds, wake_[0] >= 0 ? 2 : 1, timeout_ms < 0 ? 200 : timeout_ms);
    if (n > 0 && (fds[0].revents & POLLIN) != 0) {
      sockaddr_in from{};
      socklen_t from_size = sizeof from;
      // MSG_DONTWAIT keeps the call from blocking if the datagram is gone; a datagram longer than
      // 512 bytes is cut to the buffer.
      const ssize_t got =
          ::recvfrom(fd_, buffer.data(), buffer.size(), MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &from_size);
      if (got > 0) Handle(std::span<const uint8_t>(buffer.data(), static_cast<size_t>(got)), from);
    }
    // Runs on every pass, including a timeout with no datagram, which is how delayed answers go
    // out.
    SendDue();
  }
}

void PnetGateway::Handle(std::span<const uint8_t> request, const sockaddr_in& from) {
  Result<fn::DecodedTelegram> decoded = fn::DecodeTelegram(request);
  std::lock_guard lock(mutex_);
  // An undecodable telegram is only counted: it gets no transcript entry, no answer and no hook
  // call.
  if (!decoded.ok()) {
    ++rejected_;
    std::fprintf(stderr, "pnetgateway: %s\n", decoded.status().message().c_str());
    return;
  }
  // The telegram is recorded and carried out before faults are applied, so a dropped or silenced
  // request still changes the registers.
  transcript_.push_back(*decoded);
  last_client_ = from;
  arrived_.notify_all();
  const std::vector<uint8_t> data = Apply(*decoded);
  std::vector<uint8_t> answer = EncodeAnswer(request, *decoded, data);
  // Telegrams addressed to the gateway itself count as kGatewayNode, so SilenceNode(kGatewayNode)
  // silences the gateway's own answers.
  const int node = decoded->target.gateway ? kGatewayNode : decoded->target.node;
  const bool silent = silent_nodes_.count(node) != 0;
  // A silent node does not use up drop_. Each dropped or silenced answer reports kNeverAnswered to
  // the hook.
  if (silent || drop_ > 0) {
    if (!silent) --drop_;
    if (late_answer_hook_) late_answer_hook_(kNeverAnswered);
    return;
  }
  // The hook hears delay_ for every delayed answer and decides itself whether that is too late.
  if (delay_.count() > 0 && late_answer_hook_) late_answer_hook_(delay_);
  if (truncate_ > 0) {
    --truncate_;
    // A length of 0 leaves an empty answer, which is still queued and sent.
    answer.resize(std::min(answer.size(), truncate_length_));
  }
  // With no delay the answer is due at once and goes out through SendDue on the same loop pass.
  const auto due = std::chrono::steady_clock::now() + delay_;
  pending_.push_back({due, answer, from});
  // The copy shares the due time and any truncation, so both go out in the same SendDue.
  if (duplicate_ > 0) {
    --duplicate_;
    pending_.push_back({due, answer, from});
  }
}

// Carries out a decoded request on the registers; returns a read's data.
// REQUIRES: mutex_ held.
std::vector<uint8_t> PnetGateway::Apply(const fn::DecodedTelegram& t) {
  // For a read, returns data[0] bytes from the offset, with zeros past the register's end. For
  // example, register CA FE, offset 1 and count 3 give FE 00 00.
  const int node = t.target.gateway ? kGatewayNode : t.target.node;
  const size_t offset = t.offset.value_or(0);
  std::vector<uint8_t>& reg = registers_[{node, t.reg}];
  if (t.control == fn::kControlRead) {
    // Bytes never written read as zeros.
    const size_t count = t.data.empty() ? 0 : t.data[0];
    std::vector<uint8_t> out(count, 0);
    for (size_t k = 0; k < count && offset + k < reg.size(); ++k) out[k] = reg[offset + k];
    return out;
  }
  // Writes ending past the limit are ignored but still answered. The test's two bytes at 0xFFFF
  // end at 0x10001, within 0x10040.
  if (offset + t.data.size() > kMaxRegisterSize) return {};
  // AND and OR masks on the request register fall through to plain register arithmetic. Only
  // writes and block writes on a node with a sow list reach the request box, and such a write is
  // not stored in that register.
  if (t.reg == kSowRequestRegister && t.control != fn::kControlAnd && t.control != fn::kControlOr &&
      sow_lists_.count(node) != 0) {
    AnswerSowRequest(node, t.data);
    return {};
  }
  if (reg.size() < offset + t.data.size()) reg.resize(offset + t.data.size());
  for (size_t k = 0; k < t.data.size(); ++k) {
    uint8_t& b = reg[offset + k];
    // Freshly grown bytes are zero, so an AND past the old end leaves zeros and an OR stores the
    // mask.
    switch (t.control) {
      case fn::kControlAnd:
        b &= t.data[k];
        break;
      case fn::kControlOr:
        b |= t.data[k];
        break;
      default:
        b = t.data[k];
        break;  // write and block write
    }
  }
  return {};
}

void PnetGateway::EmulateSowList(int node, bool answer) {
  std::lock_guard lock(mutex_);
  sow_lists_[node].answer = answer;
}

// Calling this alone creates the node's sow list with answering on, which diverts that node's
// request-register writes from then on.
void PnetGateway::SetSowResult(int node, int32_t sow_number, int16_t result) {
  std::lock_guard lock(mutex_);
  sow_lists_[node].results[sow_number] = result;
}

std::vector<std::vector<uint8_t>> PnetGateway::SowRequests(int node) const {
  std::lock_guard lock(mutex_);
  auto it = sow_lists_.find(node);
  return it == sow_lists_.end() ? std::vector<std::vector<uint8_t>>{} : it->second.requests;
}

// REQUIRES: mutex_ held.
void PnetGateway::AnswerSowRequest(int node, std::span<const uint8_t> request) {
  // Every request is recorded, even a short one or while answering is off; answering needs 12
  // bytes to read both sow numbers.
  SowList& list = sow_lists_[node];
  list.requests.emplace_back(request.begin(), request.end());
  if (!list.answer || request.size() < 12) return;
  auto byte_of = [&](uint16_t reg, size_t size) -> std::vector<uint8_t>& {
    std::vector<uint8_t>& r = registers_[{node, reg}];
    if (r.size() < size) r.resize(size);
    return r;
  };
  // The sow the request is for: the first number, or the second for a sow
  // the desktop created.
  auto be32 = [&](size_t at) {
    return static_cast<int32_t>((uint32_t{request[at]} << 24) | (uint32_t{request[at + 1]} << 16) |
                                (uint32_t{request[at + 2]} << 8) | request[at + 3]);
  };
  // The sow is taken from bytes 4..7 unless they are zero, else from bytes 8..11; for example, 00
  // 00 04 D2 at byte 4 gives 1234.
  const int32_t sow = be32(4) != 0 ? be32(4) : be32(8);
  const auto found = list.results.find(sow);
  // Sows with no set result get 0.
  const int16_t result = found == list.results.end() ? 0 : found->second;
  std::vector<uint8_t>& count = byte_of(kSowAnswerCountRegister, 1);
  // The count cycles 1..10: 0 gives 1, 9 gives 10 and 10 gives 1 again.
  count[0] = static_cast<uint8_t>(count[0] % 10 + 1);
  std::vector<uint8_t>& answers = byte_of(kSowAnswersRegister, 40);
  // Entry n sits at bytes (n-1)*4, so count 3 fills bytes 8..11 of the 40-byte answer register.
  uint8_t* entry = answers.data() + (count[0] - 1) * 4;
  // Request byte 1 is echoed as the request number. The result goes in high byte first: 7 gives 00
  // 07 and -1 gives FF FF.
  entry[0] = request[1];
  entry[1] = 0;
  entry[2] = static_cast<uint8_t>(static_cast<uint16_t>(result) >> 8);
  entry[3] = static_cast<uint8_t>(result);
  std::vector<uint8_t>& next = byte_of(kSowNextRequestRegister, 1);
  // The next request number wraps from 255 to 0.
  next[0] = static_cast<uint8_t>(next[0] + 1);
}

// stable_partition keeps answers not yet due at the front and moves due ones to the tail, both in
// arrival order, so duplicates and equal due times go out in queue order. Sending happens after
// the lock is released.
void PnetGateway::SendDue() {
  std::vector<Pending> due;
  {
    std::lock_guard lock(mutex_);
    const auto now = std::chrono::steady_clock::now();
    auto split = std::stable_partition(pending_.begin(), pending_.end(), [&](const Pending& p) { return p.due > now; });
    due.assign(std::make_move_iterator(split), std::make_move_iterator(pending_.end()));
    pending_.erase(split, pending_.end());
  }
  for (const Pending& p : due) {
    (void)::sendto(fd_, p.bytes.data(), p.bytes.size(), 0, reinterpret_cast<const sockaddr*>(&p.to), sizeof p.to);
  }
}

}  // namespace veltrano::testing
