// Control ids of the feeding screens' templates, shared by the screens and
// their tests.
#pragma once

namespace veltrano::trugo::feeding_ids {

// Station activity (127).
inline constexpr int kStationCombo = 1003;
inline constexpr int kSowNumber = 1004;
inline constexpr int kTransponder = 1005;
inline constexpr int kRation = 1006;
inline constexpr int kRest = 1007;
inline constexpr int kMinutesEmpty = 1008;
inline constexpr int kStatusText = 1009;
inline constexpr int kSeconds = 1010;
inline constexpr int kFaultPicture = 1057;
inline constexpr int kEmptyPicture = 1058;
inline constexpr int kSowPicture = 1059;
inline constexpr int kStationLabel = 1060;
inline constexpr int kFirstFieldLabel = 1101;  // 1101-1106
inline constexpr int kMonitorButton = 1127;

// Station monitor (134).
inline constexpr int kMonitorPicture = 1063;
inline constexpr int kModeCombo = 1015;

// Alarm lists (125, 126), climate view (133), text display (124).
inline constexpr int kGrid = 1002;
inline constexpr int kViewCombo = 1015;
inline constexpr int kOutdoor = 1004;
inline constexpr int kWind = 1005;
inline constexpr int kWindLabel = 1061;
inline constexpr int kCompass = 1062;
inline constexpr int kMixerCombo = 1003;
inline constexpr int kTypedValue = 1004;
inline constexpr int kPause = 1005;
inline constexpr int kMixerLabel = 1101;
inline constexpr int kPauseLabel = 1103;

// Commands.
inline constexpr int kCommandStop = 32799;      // also: acknowledge the focused alarm
inline constexpr int kCommandAlarmReset = 32771;

}  // namespace veltrano::trugo::feeding_ids
