#pragma once

#include "platform/core/Ref.h"

// One tile animation of a plist description: the gids from `startGid` to `endGid`, each shown for
// `timeBetweenFrames` seconds, looping or not. The course animates its tiles through the tileset's own
// "Next" and "Delay" properties instead; this description is kept for maps that come with one.
class TileAnimationInfo : public Ref {
public:
    // Autoreleased.
    [[nodiscard]] static TileAnimationInfo* infoWith(int startGid, int endGid, bool looping,
                                                     float timeBetweenFrames);

    bool init(int startGid, int endGid, bool looping, float timeBetweenFrames);

    float timeBetweenFrames() const { return _timeBetweenFrames; }
    bool isLooping() const { return _isLooping; }
    int startGid() const { return _startGid; }
    int endGid() const { return _endGid; }

private:
    float _timeBetweenFrames = 0;
    bool _isLooping = false;
    int _startGid = 0;
    int _endGid = 0;
};
