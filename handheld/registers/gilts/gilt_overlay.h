// The gilt work list's "Transp." overlay: which station fields to set for
// every listed gilt, and their values, with each field's change bit.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "handheld/feeding/stations/station_record.h"

namespace veltrano::trugo {

class GiltOverlay {
 public:
  // Rows 1-6: "Sy.", "St.", "Fp", "Afv", "U", "S".
  static constexpr int kRows = 6;
  enum Row { kInStation = 1, kStation = 2, kPlan = 3, kDeviation = 4, kOutMark = 5, kSeparated = 6 };

  // Clears every box and value (the overlay opens so).
  void Clear();
  bool chosen(int row) const { return Valid(row) && chosen_[static_cast<size_t>(row)]; }
  int value(int row) const { return Valid(row) ? value_[static_cast<size_t>(row)] : 0; }
  bool any() const;
  // The user's tap on a row's box.
  void Choose(int row, bool on);
  // The value box of row 1 ("Sy."): its state is the value, and the row is
  // set either way, so unticking it takes the gilts out of their stations.
  void SetInStation(bool on);
  // A value typed into row 1-5 (row 1 takes 0 or 1): refused (false) outside
  // the row's range. An empty text clears the row's box, any other checks
  // it; a station other than 0 also switches "Sy." on.
  bool Enter(int row, std::string_view text);

  // The chosen fields written into a station record that has a place, each
  // with its change bit; "S" only when "U" is not chosen.
  void ApplyTo(StationRecord& record) const;

  static std::optional<std::pair<int, int>> Range(int row);

 private:
  static bool Valid(int row) { return row >= 1 && row <= kRows; }
  std::array<bool, kRows + 1> chosen_{};
  std::array<int16_t, kRows + 1> value_{};
};

}  // namespace veltrano::trugo
