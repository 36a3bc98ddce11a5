#pragma once

#include "tools/assetgen/draw/BundleWriter.h"
#include "tools/assetgen/draw/Color.h"
#include "tools/assetgen/draw/PixelCanvas.h"

#include <cstdint>
#include <span>
#include <string>

namespace assetgen {

// The tileset every course map is drawn over: a sheet of 32 x 16 tiles (gids 1-512 from the top-left, row by
// row) whose places mean what the course makes of them, drawn once per look of the tracks (a sunset sea, a
// beach, a river, a neon city, the arctic, the pyramids...) in the same layout, so that any map reads the
// same on any of them:
//
//   coins           32, 39, 40, 47, 48, 56 (56 -> 39 -> 40 -> 47 -> 48 spin in a loop)
//   reward slot     77; the rewards repair 83, speed 89, ammunition 95, damage 101, shield 107, each
//                   glinting with the next gid as its second frame
//   obstacles       standing stones 46/62, 54/63, 55/64; a boulder 49-50/57-58; a reef of rocks 51-53/59-61;
//                   a coral reef 193-195/196-198; an ice block 203-204/205-206, an ice spike 207/208 and a
//                   floe 209; a marker buoy 244; a great rock 287-298 (4 x 3); a spire 299-307 (3 x 3); a
//                   pillar 308-313 (2 x 3); a log pile 314-317 and a wreck 318-321 (2 x 2); a channel marker
//                   322/323 and a moored mine 324/325; a barrel 326, a crate 327, a sea mine 328, a stone 329
//   decoration      a buoy 1, a gull 2, a chequered flag 3
//   invisible       507-512, the twins of the six reward gids, left transparent
//
// Shapes of several tiles list their gids row by row from the top. Tiles are 16 logical pixels, written at 32
// pixels ("NAME.png") and 64 pixels ("NAME-hd.png").
class CourseTileset {
public:
    static constexpr int kColumns = 32;
    static constexpr int kRows = 16;
    static constexpr int kTile = 16;

    // The colours of one look.
    struct Look {
        const char* name; // the image's base name
        Color rock, rockLight, rockDark, rockDeep;
        Color coral, coralLight;
        Color ice, iceLight, iceDark;
        Color metal, metalLight;
        // The dark rim around obstacles; a light one on the night looks.
        Color rim;
        Color gull;
    };

    // A shape of several tiles: its size in tiles and its gids row by row.
    struct Shape {
        int columns;
        int rows;
        std::span<const std::uint32_t> gids;
    };

    static constexpr std::uint32_t kCoin = 56;
    static constexpr std::uint32_t kStillCoin = 32;
    static constexpr std::uint32_t kReward = 77;
    static constexpr std::uint32_t kRepair = 83;
    static constexpr std::uint32_t kSpeed = 89;
    static constexpr std::uint32_t kAmmo = 95;
    static constexpr std::uint32_t kDamage = 101;
    static constexpr std::uint32_t kShield = 107;
    static constexpr std::uint32_t kBuoy = 1;
    static constexpr std::uint32_t kGull = 2;
    static constexpr std::uint32_t kFlag = 3;
    static constexpr std::uint32_t kMarkerBuoy = 244;
    static constexpr std::uint32_t kFirstInvisible = 507;

    // The obstacle shapes, by name.
    enum class Obstacle {
        Stone1,
        Stone2,
        Stone3,
        Boulder,
        RockReef,
        CoralReef,
        IceBlock,
        IceSpike,
        Floe,
        MarkerBuoy,
        GreatRock,
        Spire,
        Pillar,
        LogPile,
        Wreck,
        ChannelMarker,
        MooredMine,
        Barrel,
        Crate,
        SeaMine,
        SmallStone
    };
    static Shape shape(Obstacle obstacle);

    // Every look, the sunset sea first.
    static std::span<const Look> looks();
    static const Look& look(std::string_view name);

    // The spinning coin, and each reward with its glint: (gid, next gid, seconds shown).
    struct Frame {
        std::uint32_t gid, next;
        const char* delay;
    };
    static std::span<const Frame> animations();

    // The sheet of one look at its logical size.
    static PixelCanvas paint(const Look& look);
    static void write(BundleWriter& bundle);
};

} // namespace assetgen
