// A transponder-station controller: where its texts, stations, sows, alarms
// and commands lie (two controller generations: type 4000 and the others),
// and the cache of its own texts, read once per program run in the
// controller's language and shared by the activity screen and the alarm list.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "handheld/feeding/controllers/controller_node.h"
#include "platform/base/status.h"

namespace veltrano::trugo {

inline constexpr uint16_t kControllerTypeRegister = 1;
inline constexpr int16_t kStationType4000 = 4000;
// Stations of this type keep a 42-byte record with a float time and no clock.
inline constexpr int16_t kStationType602 = 602;

struct StationControllerLayout {
  int16_t type = 0;
  uint16_t text_register = 0;
  int32_t language_stride = 0;
  uint16_t language_register = 0;
  uint16_t presence_register = 0;
  int max_stations = 0;
  uint16_t record_register = 0;
  uint16_t clock_register = 0;
  uint16_t reset_register = 0;  // also the alarm acknowledgement
  // Sow values of slot n: register and offset of each.
  uint16_t sow_number_register = 0;
  int32_t sow_number_stride = 0;
  uint16_t transponder_register = 0;
  int32_t transponder_stride = 0;
  int32_t transponder_extra = 0;
  uint16_t ration_register = 0;
  int32_t ration_stride = 0;
  int32_t ration_extra = 0;
  uint16_t eaten_register = 0;
  int32_t eaten_stride = 0;
  int32_t eaten_extra = 0;
  // Alarm list.
  uint16_t alarm_count_register = 0;
  uint16_t alarm_entries_register = 0;
  int max_alarms = 0;

  bool has_clock() const { return type != kStationType602; }
  size_t record_size() const { return type == kStationType602 ? 42 : 20; }
  int64_t StationOffset(int station, int stride) const { return int64_t{station - 1} * stride; }
};

StationControllerLayout StationLayoutFor(int16_t type);

// Reads the controller type (register 1, high byte first).
Result<int16_t> ReadControllerType(const ControllerNode& node);

class StationTextCache {
 public:
  static constexpr int kLabels = 11;
  static constexpr int kFaults = 50;
  static constexpr int kStatuses = 20;
  static constexpr size_t kTextSize = 26;
  // What a number outside the cache's texts shows.
  static constexpr const char* kUnknownText = "???";

  bool loaded() const { return loaded_; }

  // Reads the language byte and the texts (the first `status_count` status
  // texts, 19 or 20), stopping at the first failed read. Only a complete
  // load marks the cache loaded. Loaded already: nothing is read.
  Status Load(const ControllerNode& node, const StationControllerLayout& layout, int status_count);

  // Label j (0..10); empty outside.
  const std::string& Label(int j) const;
  // Fault text i (0..49), or "???" outside.
  std::string Fault(int i) const;
  // The status field of a station: fault text 10 + k when the station stopped
  // on a fault, else status text k - 1 (k = 0: empty). "???" for codes whose
  // text the cache cannot hold.
  std::string StationStatus(bool fault, int k) const;

  // Forgets everything (a new run; tests).
  void Clear();

 private:
  std::array<std::string, kLabels> labels_;
  std::array<std::string, kFaults> faults_;
  std::array<std::string, kStatuses> statuses_;
  bool loaded_ = false;
};

// The program's one cache.
StationTextCache& ProcessStationTextCache();

}  // namespace veltrano::trugo
