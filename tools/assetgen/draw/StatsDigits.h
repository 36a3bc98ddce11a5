#pragma once

#include "tools/assetgen/draw/BundleWriter.h"
#include "tools/assetgen/draw/PixelCanvas.h"

#include <string_view>

namespace assetgen {

// The character map of the director's statistics: one row of 12 x 32 point cells holding ".", "/" and
// "0" to "9" in that order (the labels map from "."), white pixel digits with a dark rim standing on the
// cell's floor. "fps_images.png" is the 1x strip, "fps_images-hd.png" the one for retina screens.
class StatsDigits {
public:
    static constexpr int kCellWidth = 12; // points
    static constexpr int kCellHeight = 32;
    static constexpr std::string_view kCharacters = "./0123456789";

    // The strip at 1 or 2 pixels per point.
    static PixelCanvas strip(int density);
    static void write(BundleWriter& bundle);
};

} // namespace assetgen
