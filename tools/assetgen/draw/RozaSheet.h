#pragma once

#include "tools/assetgen/draw/BundleWriter.h"
#include "tools/assetgen/draw/PixelCanvas.h"
#include "tools/assetgen/draw/SpriteSheetPacker.h"

namespace assetgen {

// The racing boats' effect sheet, "roza.png" with "roza.plist": one texture, because one batch draws every
// boat's effects. "emptyZozaz.png" is a transparent frame for nodes that show nothing themselves; the air
// effect ("airEffect_1..3.png") is the rush of wind streaming past a boat in flight, drawn lying down (it is
// turned on its side for the other kinds of flight); the stick effect ("stickEffect_1..4.png") is the water
// gripping a hull that is pulled onto the surface: a calm ripple (1) that rises into a spray (2 to 4).
// "bulletA.png" is the plain round shot whose texture the projectiles' batch draws from; the shield
// ("rozaShield_1..5.png") is a clear bubble around a 60x34-point hull with a pulsing rim; "stunSign.png" and
// "damageSign.png" are small badges that hang over a stunned or damage-boosted boat; the explosions
// ("explosion_small_1..3", "explosion_medium_1..3", "explosion_large_1..5") go from a flash through a
// fireball to a ring of smoke.
class RozaSheet {
public:
    static constexpr int kAirFrames = 3;
    static constexpr int kStickFrames = 4;
    static constexpr int kShieldFrames = 5;

    static PixelCanvas emptyZozaz();
    // Frames 1 to 3.
    static PixelCanvas airEffect(int frame);
    // Frames 1 to 4.
    static PixelCanvas stickEffect(int frame);
    static PixelCanvas bulletA();
    // Frames 1 to 5.
    static PixelCanvas rozaShield(int frame);
    static PixelCanvas stunSign();
    static PixelCanvas damageSign();
    // Frame 1..frames of a square explosion `size` art pixels wide.
    static PixelCanvas explosion(int size, int frame, int frames);

    static void addFrames(SpriteSheetPacker& sheet);
    static void write(BundleWriter& bundle);
};

} // namespace assetgen
