#pragma once

#include <string>

class VLSprite;

// What the files that define HudLayer share of the HUD's art.
namespace hud_art {

// A sprite of a frame of the caches; null, the frame named in the log once, when the frame is missing.
VLSprite* spriteOfFrame(const std::string& name);
// A missing frame is named once, however often it is asked for.
void logMissingFrame(const std::string& name);

} // namespace hud_art
