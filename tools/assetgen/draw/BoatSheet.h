#pragma once

#include "tools/assetgen/draw/BundleWriter.h"
#include "tools/assetgen/draw/PixelCanvas.h"

namespace assetgen {

// The first sprite sheet, "sheets/boats": a small speedboat in four bobbing frames ("boat_0.png" ...
// "boat_3.png"), four frames of a rolling water tile ("water_0.png" ...), a striped course buoy
// ("buoy.png", 26 x 37) and a spark of foam ("spark.png", 2 x 2). Engine demos, tests and benchmarks draw
// from it; the game's own sheets join the same packer later.
class BoatSheet {
public:
    static constexpr int kBoatFrames = 4;
    static constexpr int kWaterFrames = 4;

    static PixelCanvas boat(int phase);
    static PixelCanvas water(int phase);
    static PixelCanvas buoy();
    static PixelCanvas spark();

    static void write(BundleWriter& bundle);
};

} // namespace assetgen
