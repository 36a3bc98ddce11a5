#pragma once

// What the files that define Ship share of the boats' art and sounds.

class RaceLayer;
class VLAction;

namespace ship_art {

inline constexpr const char* kAtlas = "roza.png";
inline constexpr const char* kAtlasFrames = "roza.plist";

// Above the boats and their effects' batch in the course, under the stick effect.
inline constexpr int kActiveShieldZ = 1;

// The named animation played for ever; null when the animation is missing.
VLAction* foreverAnimation(const char* name);

// The sound of a boat: plain for the player's boat, panned and quietened by its distance from the player's
// boat for the others.
void playBoatSfx(int soundId, float gainAdjustment, bool hero, float x, const RaceLayer* race);

} // namespace ship_art
