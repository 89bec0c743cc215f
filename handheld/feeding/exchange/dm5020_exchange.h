// "Opdatere" for a DM5020 feeding computer: the changed pen records go to
// the controller's pen registers (two passes), and for the first pen data
// set the changed sows go through the controller's sow-list request box in
// between. Only records whose change bits are set are sent; a record's bits
// are cleared in its file once it is done, so an exchange that stops part
// way sends the rest next time.
#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

#include "handheld/feeding/common/record_files.h"
#include "handheld/feeding/exchange/exchange_progress.h"
#include "handheld/feeding/exchange/node_registers.h"
#include "platform/base/status.h"

namespace veltrano::trugo {

namespace dm5020_registers {
inline constexpr uint16_t kPenA = 1392;  // slot p at p × 16
inline constexpr uint16_t kPenB = 1393;
inline constexpr uint16_t kPenC = 1394;
inline constexpr uint16_t kPenD = 1395;  // slot p at p × 14
inline constexpr uint16_t kPenE = 1398;  // slot p at p × 14
inline constexpr uint16_t kNextRequest = 2391;
inline constexpr uint16_t kRequest = 2392;
inline constexpr uint16_t kAnswerCount = 2393;
inline constexpr uint16_t kAnswers = 2394;
inline constexpr uint16_t kSowFeed = 1386;   // slot s at s × 12
inline constexpr uint16_t kSowGroup = 1384;  // slot s at s × 10
inline constexpr int kAnswerSlots = 10;
inline constexpr int kRequestSize = 20;
}  // namespace dm5020_registers

// One value of a pen record and its place in the controller (the rows of the
// register table, in the order they are sent).
struct Dm5020PenRegister {
  uint16_t bit;
  int record_offset;
  enum Type { kByte, kInt16, kFloat } type;
  uint16_t reg;
  int slot_stride;  // 16 or 14
  int slot_offset;
  bool not_for_rso;  // not sent when pen type % 16 is 4
};
std::span<const Dm5020PenRegister> Dm5020PenRegisters();

// The 20-byte request for a sow of "SoData.dat" (its 24 bytes, its change
// bits), carrying request number `request`.
std::array<uint8_t, dm5020_registers::kRequestSize> Dm5020SowRequest(std::span<const uint8_t> sow, uint8_t request);

struct Dm5020ExchangeFiles {
  DataFileId pen_file = DataFileId::kStiData;
  int pens = 0;
  bool with_sow_list = false;  // "SoData.dat" too (first data set only)
  int sows = 0;                // records of "SoData.dat" to look at
};

class Dm5020Exchange {
 public:
  // How long the sow list waits for the controller to answer a request.
  static constexpr std::chrono::milliseconds kAnswerWait{3000};

  // REQUIRES: all three outlive the exchange.
  Dm5020Exchange(NodeRegisters& node, RecordFiles& files, ExchangeProgress& progress,
                 std::chrono::milliseconds answer_wait = kAnswerWait)
      : node_(node), files_(files), progress_(progress), answer_wait_(answer_wait) {}

  // Runs the whole exchange with its progress bar and messages; true when
  // every step succeeded.
  bool Run(const Dm5020ExchangeFiles& what);

 private:
  Status PenPass(const Dm5020ExchangeFiles& what, int pass);
  Status SendPen(std::vector<uint8_t>& record, int pen);
  Status SowList(const Dm5020ExchangeFiles& what, bool& warn);
  Status SendSow(std::vector<uint8_t>& sow, bool& warn);
  Status AwaitAnswer(uint8_t request, uint8_t count_before, int32_t sow_number);

  NodeRegisters& node_;
  RecordFiles& files_;
  ExchangeProgress& progress_;
  std::chrono::milliseconds answer_wait_;
};

}  // namespace veltrano::trugo
