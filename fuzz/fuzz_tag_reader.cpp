// The tag-reader link's reading of what a reader sends: the own protocol's
// bytes, the MultiReader's frames and the Allflex, Destron and PSION lines,
// through the reader thread's steps on a scripted serial port. The line
// assembler is also held to its promise that an over-long line is dropped
// whole.
//
// Input: the reader kind, the tag format, a format the user switches to while
// the MultiReader reads (high bit set: switch; see below), then
// pieces of the reader's bytes, each a length byte and its bytes, with steps
// of the reader thread after each.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "handheld/devices/iso_reader_test_rig.h"
#include "handheld/devices/reader_line_assembler.h"

namespace veltrano::trugo {
namespace {

constexpr int kExtraSteps = 3;

bool IsLineKind(int16_t kind) { return kind == kReaderAllflex || kind == kReaderDestron || kind == kReaderPsion; }

// Feeds a line reader's bytes to the assembler and checks that no line comes
// out at the end of a line that grew past its kind's maximum: the bytes of a
// dropped line, up to its line end, make no line of their own.
class DroppedLineWatch {
 public:
  explicit DroppedLineWatch(int16_t kind)
      : kind_(kind),
        assembler_(kind),
        max_(kind == kReaderAllflex   ? reader_line::kAllflexMax
             : kind == kReaderDestron ? reader_line::kDestronMax
                                      : reader_line::kPsionMax) {}

  void Feed(uint8_t byte) {
    const bool psion = kind_ == kReaderPsion;
    const bool line_end = byte == (psion ? reader_line::kPsionEnd : '\n');
    const std::optional<std::string> line = assembler_.Feed(byte);
    if (line_end) {
      if (line && dropped_) fuzz::Fail("a line that was dropped as over-long gave a line: \"" + *line + "\"");
      inside_ = dropped_ = false;
      length_ = 0;
      return;
    }
    if ((!psion && byte == '\r') || dropped_) return;
    if (StartsLine(byte)) {
      inside_ = true;
      length_ = kind_ == kReaderAllflex ? 1 : 0;
    } else if (!inside_) {
      if (kind_ == kReaderDestron && byte >= '0' && byte <= '9') {
        inside_ = true;
        length_ = 1;
      }
    } else if (length_ >= max_) {
      dropped_ = true;
    } else {
      ++length_;
    }
  }

 private:
  bool StartsLine(uint8_t byte) const {
    return (kind_ == kReaderAllflex && byte == reader_line::kAllflexStart) ||
           (kind_ == kReaderDestron && byte == ' ') || (kind_ == kReaderPsion && byte == reader_line::kPsionStart);
  }

  int16_t kind_;
  ReaderLineAssembler assembler_;
  size_t max_;
  bool inside_ = false;
  bool dropped_ = false;
  size_t length_ = 0;
};

}  // namespace
}  // namespace veltrano::trugo

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace veltrano;
  using namespace veltrano::trugo;
  fuzz::FuzzInput input(data, size);
  const auto kind = static_cast<int16_t>(input.Byte() % 5);
  const auto format = static_cast<int16_t>(input.Byte() % kTagFormatCount);
  const uint8_t switch_byte = input.Byte();

  testing::ReaderRig rig(kind, format);
  int read_overs = 0;  // the line copies its responder at every write: the count lives here
  if (switch_byte & 0x80) {
    // The user changes the tag format just after the thread sent a read-over
    // command: the n-th one (bits 4-6), n counted from 0. The key press sends
    // the first; taking a read answer sends the next.
    const std::vector<uint8_t> read_over = EncodeMultiFrame(multi_frame::kClassCommand, multi_frame::kReadOver);
    const int trigger = (switch_byte >> 4) & 0x07;
    const auto new_format = static_cast<int16_t>((switch_byte & 0x0F) % kTagFormatCount);
    rig.line->SetResponder(
        [&rig, &read_overs, read_over, trigger, new_format](const std::vector<uint8_t>& written, FakeSerialLine&) {
          if (written == read_over && read_overs++ == trigger) rig.reader->SetSettings("COM8:", 5, new_format);
        });
  }
  std::optional<DroppedLineWatch> watch;
  if (IsLineKind(kind)) watch.emplace(kind);

  // The first piece waits on the line when the port opens, so it answers the
  // opening's poll.
  bool first = true;
  while (first || !input.empty()) {
    const std::span<const uint8_t> piece = input.Bytes(input.Byte());
    rig.line->Feed(std::vector<uint8_t>(piece.begin(), piece.end()));
    if (watch) {
      for (uint8_t byte : piece) watch->Feed(byte);
    }
    if (first) {
      rig.Open();
      if (kind == kReaderPsion) rig.reader->TriggerRead();
      first = false;
    }
    // Steps until the reader has taken the piece (line readers take a byte a
    // step), then one more; idle steps beyond it would only time the link out.
    (void)rig.StepUntil([&rig] { return rig.line->pending() == 0; }, static_cast<int>(piece.size()) + kExtraSteps);
    rig.Steps(1);
  }
  fuzz::Check(rig.reader->tag_text().size() <= IsoReader::kTagTextMax, "tag text longer than its room");
  rig.reader->RequestExit();
  rig.reader->RunStep();
  return 0;
}
