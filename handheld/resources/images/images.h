// Linking trugo_images puts the handheld's bitmaps into the program's
// resources (ui::LoadBitmap finds them by number). The numbers it holds:
#pragma once

namespace veltrano::trugo {

inline constexpr int kBitmapNumbers[] = {128, 146, 151, 154, 155, 156, 157, 158, 159, 162, 163, 165, 166, 167, 171,
                                        172, 173, 174, 175, 176, 177, 178, 179, 180, 181, 182};

// The width of one image of the command-bar strip 146.
inline constexpr int kCommandBarImageWidth = 17;
inline constexpr int kCommandBarBitmap = 146;

}  // namespace veltrano::trugo
