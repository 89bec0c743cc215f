// The control ids of the gilt card (template 112) that the screen and its
// tests share.
#pragma once

namespace veltrano::trugo::gilt_card_ids {

inline constexpr int kStationCheck = 1001;  // "Sy."
inline constexpr int kList = 1002;          // the event or visit grid
inline constexpr int kStatus = 1003;
inline constexpr int kDyrId = 1004;
inline constexpr int kFirstCard = 1005;
inline constexpr int kSpin = 1006;
inline constexpr int kOrder = 1007;
inline constexpr int kBreed = 1008;
inline constexpr int kPen = 1009;
inline constexpr int kBirthDay = 1010;
inline constexpr int kStation = 1011;       // "St."
inline constexpr int kCurveDay = 1012;      // "Cyk."
inline constexpr int kPlan = 1013;          // "Fp"
inline constexpr int kDeviation = 1014;     // "Afv"
inline constexpr int kRation = 1015;        // "FEs"
inline constexpr int kRest = 1016;
inline constexpr int kHeat = 1017;          // "Br."
inline constexpr int kOutMark = 1018;       // "U"
inline constexpr int kTransponder = 1019;
inline constexpr int kStatusDay = 1020;
inline constexpr int kAge = 1023;
inline constexpr int kSex = 1034;
inline constexpr int kMother = 1036;
inline constexpr int kFather = 1038;
inline constexpr int kAssignTags = 1039;
inline constexpr int kGiveStationPlace = 1041;
inline constexpr int kStationCover = 1100;
inline constexpr int kIndexHeading = 1107;
inline constexpr int kRestHeading = 1118;
inline constexpr int kDayHeading = 1121;

// Commands of the card's command bar.
inline constexpr int kDeleteCommand = 32799;
inline constexpr int kReaderCommand = 32771;
inline constexpr int kViewCommand = 32801;

}  // namespace veltrano::trugo::gilt_card_ids
