#pragma once

#include <string>
#include <vector>

class VLSpriteFrame;

// An animation the race's actors register by name in the engine's animation cache: its frames by name, in
// order, and the delay of each.
struct NamedAnimation {
    const char* name;
    std::vector<std::string> frames;
    float delay;

    // The frame names of a printf pattern for the numbers from `from` to `to`, counting down when `to` is the
    // smaller.
    static std::vector<std::string> numbered(const char* pattern, int from, int to);
    // The frames of the sprite-frame cache by the names, in order; those it lacks are left out.
    std::vector<VLSpriteFrame*> cachedFrames() const;
};
