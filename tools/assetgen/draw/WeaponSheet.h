#pragma once

#include "tools/assetgen/draw/PixelCanvas.h"
#include "tools/assetgen/draw/SpriteSheetPacker.h"

#include <string>

namespace assetgen {

// The guns and their shots, frames of the boats' sheet ("roza.png"), because one batch draws every shot.
// Everything points right, as a gun aims when its boat is level; each shot is about as wide as the area it
// breaks on a hull. The cannon ("cannonA.png") is a 48-point barrel drawn from its breech at the lower left;
// its muzzle flash ("cannonFlame_1..4.png") and the empty gun's puff ("empty_ammo_1..4.png") play in front
// of it. The laser's beam ("laserBeam.png", 12 points wide, stretched along its length) and its mouth come in
// red and in blue.
class WeaponSheet {
public:
    static constexpr int kCannonLength = 48;
    static constexpr int kLaserBeamWidth = 12;

    static PixelCanvas cannon();
    // Frames 1 to 4.
    static PixelCanvas cannonFlame(int frame);
    static PixelCanvas emptyAmmo(int frame);
    static PixelCanvas laserBeam(bool blue);
    static PixelCanvas laserMouth(bool blue);
    // Shots by their frame name without ".png" ("fireball_1", "rocket_3", "mine", ...); throws for a name
    // that is not one of them.
    static PixelCanvas shot(const std::string& name);
    // Every frame name this sheet adds, with ".png".
    static std::vector<std::string> frameNames();

    static void addFrames(SpriteSheetPacker& sheet);
};

} // namespace assetgen
