// A grid without a window for tests: it records every notification (and the
// posted click command) in order and answers each code as the test says.
#pragma once

#include <map>
#include <ostream>
#include <vector>

#include "handheld/grid/GridCore.h"

namespace veltrano::trugo::grid::testing {

// Stands for the posted WM_COMMAND in a recorded sequence.
inline constexpr int32_t kPostedCommand = 0x111;

struct Note {
  int32_t code;
  int32_t row;
  int32_t col;
  bool operator==(const Note&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Note& n) {
  return os << "{" << n.code << ", " << n.row << ", " << n.col << "}";
}

class RecordingGrid : public GridCore {
 public:
  RecordingGrid(int32_t width = 240, int32_t height = 200) {
    SetWindowSize(width, height);
    SetNotifySink([this](const GridNotify& n) {
      notes.push_back({n.code, n.iRow, n.iColumn});
      const auto it = answers.find(n.code);
      return it == answers.end() ? 0 : it->second;
    });
  }

  std::vector<Note> notes;
  std::map<int32_t, int32_t> answers;  // code -> answer
  bool holdOnNextDown = false;

  using GridCore::OnCaptureLost;

 protected:
  void PostClickCommand() override { notes.push_back({kPostedCommand, -1, -1}); }
  void RecognizeHold(GridPoint) override {
    if (holdOnNextDown) {
      holdOnNextDown = false;
      HoldGesture();
    }
  }
};

}  // namespace veltrano::trugo::grid::testing
