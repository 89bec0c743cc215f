// The Tarq7PNet receiver: the device's bytes, stuffed frames among line
// noise, taken a byte at a time. Whatever came before, a start byte begins a
// frame: a well-formed answer sent after any noise comes out exactly once,
// at its check byte, as it was sent and with a good check; no frame comes
// out longer than the receiver allows or not starting with 0x01.
//
// Input: the noise (a length byte and that many bytes, with a read that
// brings nothing after each 0xFF), then the answer: address length (0-7),
// address, control byte, data count (0-63) and data.
#include <cstdint>
#include <optional>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "handheld/devices/tarq7_pnet_frame.h"

namespace {

namespace fuzz = veltrano::fuzz;
using veltrano::trugo::PNetFrame;
using veltrano::trugo::PNetReceiver;
namespace pnet = veltrano::trugo::pnet;

constexpr size_t kMaxFrame = PNetReceiver::kProvisionalEnd + pnet::kMaxInfoCount;

void CheckFrame(const PNetFrame& frame) {
  fuzz::Check(!frame.bytes.empty() && frame.bytes[0] == 0x01, "a frame that does not start with 0x01");
  fuzz::Check(frame.bytes.size() <= kMaxFrame, "a frame longer than the receiver allows");
  (void)frame.reg();
  (void)frame.offset();
  (void)frame.after_info();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::FuzzInput input(data, size);
  PNetReceiver receiver;
  for (uint8_t byte : input.Bytes(input.Byte())) {
    if (const std::optional<PNetFrame> frame = receiver.Push(byte)) CheckFrame(*frame);
    if (byte == 0xFF) receiver.NoByte();
  }

  std::vector<uint8_t> answer = {0x01, pnet::kAnswerMark};
  const uint8_t address_length = input.Byte() % 8;
  answer.push_back(address_length);
  for (uint8_t i = 0; i < address_length; ++i) answer.push_back(input.Byte());
  answer.push_back(input.Byte());  // control
  const uint8_t count = input.Byte() % (pnet::kMaxInfoCount + 1);
  answer.push_back(count);
  for (uint8_t i = 0; i < count; ++i) answer.push_back(input.Byte());

  std::vector<uint8_t> wire = veltrano::trugo::EncodePNetFrame(answer);
  wire.insert(wire.end(), std::begin(veltrano::trugo::kPNetFrameEnd), std::end(veltrano::trugo::kPNetFrameEnd));
  const size_t check_byte_end = wire.size() - 2;
  int frames = 0;
  for (size_t i = 0; i < wire.size(); ++i) {
    const std::optional<PNetFrame> frame = receiver.Push(wire[i]);
    if (!frame) continue;
    ++frames;
    fuzz::Check(i + 1 == check_byte_end, "the answer came out before or after its check byte");
    fuzz::Check(frame->bytes == answer && frame->check_ok, "the answer came out other than it was sent");
  }
  fuzz::Check(frames == 1, "a well-formed answer did not come out exactly once");
  return 0;
}
