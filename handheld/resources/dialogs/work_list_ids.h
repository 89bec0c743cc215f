// Control ids of the work-list screens (templates 136 and 138) that the
// screens and their tests share.
#pragma once

namespace veltrano::trugo::work_list_ids {

// Template 136: the rule editor.
inline constexpr int kListChooser = 1015;
inline constexpr int kName = 1008;
inline constexpr int kSpin = 1019;
inline constexpr int kLitter = 1043;
inline constexpr int kDaysFrom = 1009, kDaysTo = 1010;
inline constexpr int kAtWeekday = 1042;
inline constexpr int kAction = 1035;
inline constexpr int kRepeat = 1044;
inline constexpr int kReader = 1045;
inline constexpr int kWeekdayBoxes[7] = {1000, 1001, 1003, 1004, 1005, 1006, 1007};
inline constexpr int kNextDay = 1011;
inline constexpr int kNameLabel = 1101, kLitterLabel = 1102, kIntervalLabel = 1103, kActionLabel = 1104,
                     kRepeatLabel = 1105, kWeekdayGroup = 1106, kAtWeekdayLabel = 1119, kNextDayLabel = 1115;
inline constexpr int kWeekdayLabels[7] = {1107, 1108, 1109, 1110, 1111, 1112, 1113};

// Template 138: the work lists.
inline constexpr int kListGrid = 1002;
inline constexpr int kOverlayGrid = 1003;
inline constexpr int kDoneLine = 1102;
inline constexpr int kPigletLine = 1103;

}  // namespace veltrano::trugo::work_list_ids
