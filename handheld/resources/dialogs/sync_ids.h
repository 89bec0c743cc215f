// The control ids of template 121, the synchronisation screen.
#pragma once

namespace veltrano::trugo::sync::sync_ids {

inline constexpr int kOk = 1;
inline constexpr int kJobList = 1002;
inline constexpr int kProgress = 1003;
inline constexpr int kLoad = 1005;
inline constexpr int kTest = 1006;
inline constexpr int kAddress[4] = {1007, 1008, 1009, 1010};
inline constexpr int kDeviceName = 1011;
inline constexpr int kPort = 1012;
inline constexpr int kTimeout = 1013;
inline constexpr int kOwnAddresses = 1034;

}  // namespace veltrano::trugo::sync::sync_ids
