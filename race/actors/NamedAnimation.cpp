/*
 * Builds lists of numbered frame names and looks names up in the shared sprite-frame cache.
 */
#include "race/actors/NamedAnimation.h"

#include "engine/nodes/VLSpriteFrameCache.h"

#include <cstdio>

std::vector<std::string> NamedAnimation::numbered(const char* pattern, int from, int to) {
    std::vector<std::string> names;
    const int step = from <= to ? 1 : -1;
    // The end is tested after the append, so equal bounds give one name, and 3 to 1 gives 3, 2, 1.
    for (int i = from;; i += step) {
        char name[64];
        std::snprintf(name, sizeof name, pattern, i);
        names.emplace_back(name);
        if (i == to)
            break;
    }
    return names;
}

std::vector<VLSpriteFrame*> NamedAnimation::cachedFrames() const {
    VLSpriteFrameCache* cache = VLSpriteFrameCache::sharedSpriteFrameCache();
    std::vector<VLSpriteFrame*> found;
    for (const std::string& frame : frames)
        if (VLSpriteFrame* cached = cache->spriteFrameByName(frame))
            found.push_back(cached);
    return found;
}
