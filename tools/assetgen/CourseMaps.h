#pragma once

#include "tools/assetgen/BundleWriter.h"
#include "tools/assetgen/PixelCanvas.h"
#include "tools/assetgen/TmxWriter.h"

#include <cstdint>

namespace assetgen {

// The race-course tile maps: "sunset1.tmx" and "sunset2.tmx" (laid end to end along the course), each at
// 32-pixel tiles and as "-hd" at 64-pixel tiles, over one shared tileset "sunset.png" / "sunset-hd.png".
//
// The tileset is a sheet of 32 x 16 tiles (GIDs 1-512 from the top-left, row by row), where a GID's place
// means what the course makes of it: coins 32, 39, 40, 47, 48, 56 (a spinning chain); the reward slot 77;
// repair 83, speed 89, ammunition 95, damage 101, shield 107; rocks 46, 49-55, 57-64; anything else is
// decoration. The one layer, "layer", is 20 rows high: the course's still water (146 points) crosses
// row 15, so rocks sit in rows 14-15 and pick-ups float above in rows 10-13.
class CourseMaps {
public:
    static constexpr int kColumns = 32;
    static constexpr int kRows = 16;
    static constexpr int kTile = 16; // logical pixels of one tile before enlarging
    static constexpr int kMapHeight = 20;
    static constexpr int kWaterRow = 15;
    // Both maps together stay within the shortest course that uses them (503 tiles).
    static constexpr int kMapWidth = 250;

    // GIDs of the course's meaningful tiles.
    static constexpr std::uint32_t kCoin = 56;
    static constexpr std::uint32_t kReward = 77;
    static constexpr std::uint32_t kRepair = 83;
    static constexpr std::uint32_t kSpeed = 89;
    static constexpr std::uint32_t kAmmo = 95;
    static constexpr std::uint32_t kDamage = 101;
    static constexpr std::uint32_t kShield = 107;
    static constexpr std::uint32_t kBuoy = 1;
    static constexpr std::uint32_t kGull = 2;
    static constexpr std::uint32_t kFlag = 3;

    // The sheet at its logical size (kColumns x kRows tiles of kTile pixels).
    static PixelCanvas paintTileset();
    // Map `part` (1 or 2) with `tilePixels`-pixel tiles over `image`.
    static TmxMap map(int part, int tilePixels, const std::string& image);
    static void write(BundleWriter& bundle);
};

} // namespace assetgen
