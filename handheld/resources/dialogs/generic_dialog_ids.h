// The control ids of the small shared dialogs: the input box (template 114),
// the pick list (118), the error log (129) and the sow range (148).
#pragma once

namespace veltrano::trugo::generic_ids {

inline constexpr int kFirstLabel = 1101;
inline constexpr int kFirstEdit = 1004;
inline constexpr int kSecondLabel = 1102;
inline constexpr int kSecondEdit = 1005;
inline constexpr int kCheck = 1000;
inline constexpr int kList = 1034;

}  // namespace veltrano::trugo::generic_ids
