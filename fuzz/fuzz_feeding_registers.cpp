// The feeding screens' reading of a controller's registers: the DM5020 text
// display, the station activity, the station and controller alarm lists,
// the climate view and the station monitor, each run through its own rules
// over the program's feeding link, whose gateway answers every read with
// whatever bytes a hostile or broken controller holds. Beyond memory safety
// the screens promise that
//   - the text display's panel is nine rows of exactly 42 characters, and
//     the mixer shown is one of the mixers the controller lists (or 1);
//   - the activity's station is one the controller reports present, within
//     the controller's stations;
//   - an alarm list follows at most the entries its controller type has, a
//     station alarm's date is six digits and its time "hh:mm", a controller
//     alarm's text stays within its 102 bytes and is tall from 26 on;
//   - a climate row has one cell per column of its view and lies within the
//     barn's 20 rows;
//   - the monitor marks exactly the signals that are set.
//
// Input: the screen (0-5), a byte for the screen's own choices, then the
// controller's register bytes, handed out in the order the screens read
// them (zeros once the input ends). Writes are taken and answered.
#include <algorithm>
#include <cstdint>
#include <mutex>
#include <vector>

#include "fuzz/feeding_screen_runs.h"
#include "fuzz/fuzz_support.h"

namespace veltrano::trugo::feeding_fuzz {
namespace {

// The register bytes the input holds, handed out to the reads in order.
class InputRegisters : public RegisterSource {
 public:
  explicit InputRegisters(fuzz::FuzzInput& input) : input_(input) {}
  std::vector<uint8_t> Read(int, uint16_t, uint16_t, size_t count) override {
    std::lock_guard lock(mutex_);
    const std::span<const uint8_t> given = input_.Bytes(count);
    std::vector<uint8_t> bytes(given.begin(), given.end());
    bytes.resize(count, 0);
    return bytes;
  }

 private:
  std::mutex mutex_;
  fuzz::FuzzInput& input_;
};

}  // namespace
}  // namespace veltrano::trugo::feeding_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace veltrano;
  using namespace veltrano::trugo::feeding_fuzz;
  fuzz::FuzzInput input(data, size);
  const int screen = input.Byte() % kFeedingScreens;
  const uint8_t choice = input.Byte();
  InputRegisters registers(input);
  RunFeedingScreen(screen, choice, registers);
  return 0;
}
