// A feeding-computer gateway simulator: answers the handheld's feeding-network
// telegrams over UDP on a loopback address, holding the gateway's own
// registers and the registers of the nodes behind it in memory. Tests tell it
// to misbehave: drop, delay, duplicate or truncate answers.
//
// Answer layout (ours; the handheld reads only bytes 7, control + 2 and the
// tail): the request's bytes 0 .. 6 + L with byte 7 replaced by the sequence
// number - 0x80, then the control code | 0x20, an information length, and
// for a read the count byte and the data.
#pragma once

#include <netinet/in.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "handheld/feeding/link/feed_net_telegram.h"
#include "platform/base/status.h"

namespace veltrano::testing {

inline constexpr uint8_t kAnswerControlFlag = 0x20;
// Registers grow as they are written; no register grows beyond this.
inline constexpr size_t kMaxRegisterSize = 0x10000 + 64;

// The answer a gateway gives to a decoded request; empty when the request
// cannot be answered.
std::vector<uint8_t> EncodeAnswer(std::span<const uint8_t> request, const trugo::feednet::DecodedTelegram& decoded,
                                  std::span<const uint8_t> read_data);

class PnetGateway {
 public:
  // Binds UDP on `address`:`port` (port 0: the system picks one) and starts
  // answering on a thread of its own.
  static Result<std::unique_ptr<PnetGateway>> Start(const std::string& address = "127.0.0.1", uint16_t port = 0);
  ~PnetGateway();
  PnetGateway(const PnetGateway&) = delete;
  PnetGateway& operator=(const PnetGateway&) = delete;

  uint16_t port() const { return port_; }
  sockaddr_in address() const { return address_; }

  // kGatewayNode stands for the gateway's own registers.
  static constexpr int kGatewayNode = -1;
  std::vector<uint8_t> Register(int node, uint16_t reg) const;
  void SetRegister(int node, uint16_t reg, std::vector<uint8_t> bytes);
  // Writes `bytes` at `offset` of the register, growing it (with zeros) as
  // needed, as a controller's own change would.
  void SetRegisterBytes(int node, uint16_t reg, size_t offset, std::span<const uint8_t> bytes);

  // Makes `node` a DM5020 feeding computer with its type in register 1 and
  // its sow-list request box: a 20-byte request written to register 2392
  // is answered at once in register 2394 (entry = the answer count in 2393,
  // counting 1..10 round: byte 0 the request number, bytes 2-3 the result,
  // high byte first), and the next request number in 2391 moves on.
  // `answer` false: requests are taken but never answered.
  void EmulateSowList(int node, bool answer = true);
  // The result the sow list gives a request for `sow_number` (default 0,
  // accepted; above 0 an error number).
  void SetSowResult(int node, int32_t sow_number, int16_t result);
  // The sow-list requests taken, in order, as written.
  std::vector<std::vector<uint8_t>> SowRequests(int node) const;

  // Faults, each for the next `count` answers.
  void DropAnswers(int count);
  void DuplicateAnswers(int count);
  void TruncateAnswers(int count, size_t length);
  // Every answer from now on goes out `delay` late (0 turns it off).
  void DelayAnswers(std::chrono::milliseconds delay);
  // Telegrams to `node` are taken (and carried out) but never answered.
  void SilenceNode(int node, bool silent = true);

  // Called on the gateway's thread for every answer it leaves out (with
  // kNeverAnswered) or sends late (with the delay), so that a test can move
  // the link's clock on exactly then (GatewayGiveUpClock).
  static constexpr std::chrono::milliseconds kNeverAnswered = std::chrono::milliseconds::max();
  using LateAnswerHook = std::function<void(std::chrono::milliseconds late)>;
  void OnLateAnswer(LateAnswerHook hook);

  // Every telegram received, decoded, in order (undecodable ones are left
  // out and counted).
  std::vector<trugo::feednet::DecodedTelegram> Transcript() const;
  int RejectedCount() const;
  // Where the last telegram came from.
  std::optional<sockaddr_in> LastClient() const;
  // Waits until at least `count` telegrams arrived; false after `timeout`.
  bool WaitForTelegrams(size_t count, std::chrono::milliseconds timeout) const;

 private:
  PnetGateway(int fd, sockaddr_in address);
  void Run();
  void Handle(std::span<const uint8_t> request, const sockaddr_in& from);
  std::vector<uint8_t> Apply(const trugo::feednet::DecodedTelegram& t);
  void AnswerSowRequest(int node, std::span<const uint8_t> request);
  void SendDue();

  struct Pending {
    std::chrono::steady_clock::time_point due;
    std::vector<uint8_t> bytes;
    sockaddr_in to;
  };

  int fd_;
  int wake_[2] = {-1, -1};
  sockaddr_in address_;
  uint16_t port_;

  mutable std::mutex mutex_;
  mutable std::condition_variable arrived_;
  std::map<std::pair<int, uint16_t>, std::vector<uint8_t>> registers_;
  std::vector<trugo::feednet::DecodedTelegram> transcript_;
  int rejected_ = 0;
  std::optional<sockaddr_in> last_client_;
  int drop_ = 0;
  int duplicate_ = 0;
  int truncate_ = 0;
  size_t truncate_length_ = 0;
  std::chrono::milliseconds delay_{0};
  std::set<int> silent_nodes_;
  LateAnswerHook late_answer_hook_;
  std::vector<Pending> pending_;
  struct SowList {
    bool answer = true;
    std::map<int32_t, int16_t> results;
    std::vector<std::vector<uint8_t>> requests;
  };
  std::map<int, SowList> sow_lists_;

  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace veltrano::testing
