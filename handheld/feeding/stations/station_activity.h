// What a feeding station is doing now, as the activity screen shows it: the
// controller's present stations, and for the chosen one its state (empty,
// a sow eating, stopped by a fault), the sow's numbers, feed per day and
// rest, the minutes it has stood empty and the seconds since its last event.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "handheld/feeding/controllers/controller_node.h"
#include "handheld/feeding/stations/station_controller.h"

namespace veltrano::trugo {

enum class StationState { kUnknown = 0, kEmpty = 1, kSow = 2, kFault = 3 };

// The station record's fields as read.
struct StationRecordFields {
  bool fault = false;
  uint8_t status = 0;
  int16_t slot = 0;
  int32_t time = 0;     // 1/256 s on the controller clock
  float time602 = 0;    // type 602: seconds
};
StationRecordFields ParseStationRecord(std::span<const uint8_t> record, int16_t type);

// Seconds since the station's last event: (time - clock) / 256, or the
// float time of type 602, kept within int32.
int32_t StationSeconds(const StationRecordFields& record, int32_t clock, int16_t type);
// Minutes empty for `seconds`: (30 - seconds) / 60, 9999 below -100, 0 below 0.
int32_t MinutesEmpty(int32_t seconds);

// What the screen shows, refreshed by StationActivity::Refresh.
struct StationActivityView {
  StationState state = StationState::kUnknown;
  std::string status_text;
  std::string sow_number;
  std::string transponder;
  std::string ration;  // feed per day, "%.2f"
  std::string rest;    // "%.2f"
  int32_t minutes = 0;
  int32_t seconds = 0;
  bool seconds_visible = false;
};

class StationActivity {
 public:
  StationActivity(const ControllerNode& node, StationTextCache& cache) : node_(node), cache_(cache) {}

  // Reads the type, loads the text cache (19 status texts) and the present
  // stations; the first present one becomes the current.
  Status Open();

  const StationControllerLayout& layout() const { return layout_; }
  const StationTextCache& texts() const { return cache_; }
  const std::vector<int>& stations() const { return stations_; }
  int station() const { return station_; }
  void ChooseStation(int station);

  // Reads the current station's record (and clock) and the sow values when
  // they changed; fills the view.
  Status Refresh();
  const StationActivityView& view() const { return view_; }

  // Writes the current station number to the reset register.
  Status ResetStation() const;

 private:
  bool SlotReachable(int16_t slot) const;
  Status ReadSowValues(int16_t slot);
  Result<float> ReadPairSum(uint16_t reg, int64_t offset) const;

  ControllerNode node_;
  StationTextCache& cache_;
  StationControllerLayout layout_;
  std::vector<int> stations_;
  int station_ = 0;
  int16_t last_slot_ = -1;
  float ration_value_ = 0;
  float rest_value_ = -1;
  StationActivityView view_;
};

}  // namespace veltrano::trugo
