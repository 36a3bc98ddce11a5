#pragma once

#include "tools/assetgen/draw/BundleWriter.h"
#include "tools/assetgen/draw/PixelCanvas.h"

namespace assetgen {

// What the title menu draws over its backdrop, each at the bundle root in 1x and "-hd", painted at half
// the point size in chunky pixels like the backdrop:
// - "logo.png": the "WAKELOOP" wordmark in sunset gold over a white wake, about 300 x 80 points;
// - "BG_roza.png": the decor speedboat, 230 x 170 points, a red racing hydroplane facing right in its own
//   patch of sea, with a deck gun whose muzzle is at (160, 93) and a turret gun on a pylon whose muzzle is
//   at (195, 148) (points from the picture's bottom-left corner), and a tall tail fin at the stern;
// - "BG_flame.png": the muzzle flash, centred on a muzzle and blazing to the right;
// - "socialWindow.png": the social panel, 220 x 90 points, three rows of a dark plate;
// - "socialPanelNoMark.png": the panel's handle, a tab with a share mark that peeks out of the left edge.
class TitleArt {
public:
    // Logical sizes (half the points).
    static constexpr int kBoatWidth = 115;
    static constexpr int kBoatHeight = 85;
    // The muzzles in logical pixels from the top-left corner.
    static constexpr PixelCanvas::Point kDeckMuzzle{80, 38};
    static constexpr PixelCanvas::Point kTurretMuzzle{97, 11};
    static constexpr int kPanelWidth = 110;
    static constexpr int kPanelHeight = 45;

    static PixelCanvas logo();
    static PixelCanvas decorBoat();
    static PixelCanvas flame();
    static PixelCanvas socialWindow();
    static PixelCanvas socialHandle();

    static void write(BundleWriter& bundle);
};

} // namespace assetgen
