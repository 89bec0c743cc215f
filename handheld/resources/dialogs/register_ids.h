// Control ids of the register screens' templates, shared by the screens
// and their tests.
#pragma once

namespace veltrano::trugo::register_ids {

inline constexpr int kGrid = 1002;
inline constexpr int kSecondGrid = 1003;  // animals of a batch; age statistics of an order
inline constexpr int kCounts = 1004;      // the counts line of an order's animals
inline constexpr int kPenFilter = 1004;   // young stock
inline constexpr int kWorkList = 1005;    // young stock: the treatments due
inline constexpr int kInfo1 = 1102, kInfo2 = 1103, kInfo3 = 1104, kInfo4 = 1105;
inline constexpr int kPenFilterLabel = 1102;  // young stock
// Batch identity: the five parts and their labels.
inline constexpr int kYear = 1004, kFarm = 1005, kBarn = 1007, kPen = 1008, kRound = 1009;
inline constexpr int kYearLabel = 1101, kFarmLabel = 1102, kBarnLabel = 1103, kPenLabel = 1104, kRoundLabel = 1105;

// Commands of the register screens' command bars.
inline constexpr int kReaderCommand = 32771;
inline constexpr int kDeleteCommand = 32799;
inline constexpr int kAddCommand = 32800;
inline constexpr int kFirstMenu = 32860;
inline constexpr int kSecondMenu = 32861;
inline constexpr int kGiltCardCommand = 57616;

}  // namespace veltrano::trugo::register_ids
