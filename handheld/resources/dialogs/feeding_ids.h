// Control ids of the feeding screens that the screens and their tests share.
#pragma once

namespace veltrano::trugo::feeding_ids {

// Template 109: the pen screens.
inline constexpr int kPenList = 1002;
inline constexpr int kPenDetail = 1003;
inline constexpr int kPenSubGrid = 1008;
inline constexpr int kPenView = 1015;
inline constexpr int kPreviousPen = 32799;
inline constexpr int kNextPen = 32771;

// Template 117: the sows in a pen.
inline constexpr int kSowList = 1034;
inline constexpr int kSowListCaption = 1101;

// Template 123: the network set-up of a barn.
inline constexpr int kBoldFont = 1000;
inline constexpr int kPenHalves = 1001;
inline constexpr int kTest = 1006;
inline constexpr int kOctets[4] = {1007, 1008, 1009, 1010};
inline constexpr int kNode = 1012;
inline constexpr int kCurrentLimit = 1015;
inline constexpr int kDayChangeLimit = 1016;
inline constexpr int kOwnAddresses = 1034;
inline constexpr int kThresholdGroup = 1102;
inline constexpr int kCurrentLabel = 1103;
inline constexpr int kDayChangeLabel = 1104;
inline constexpr int kRestFeedLabel = 1105;

}  // namespace veltrano::trugo::feeding_ids
