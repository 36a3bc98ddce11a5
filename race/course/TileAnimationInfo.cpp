/*
 * Builds an autoreleased record of one tile animation; the four values are stored exactly as
 * given, so range checks, such as end before start, are left to the caller.
 */
#include "race/course/TileAnimationInfo.h"

TileAnimationInfo* TileAnimationInfo::infoWith(int startGid, int endGid, bool looping,
                                               float timeBetweenFrames) {
    auto* info = newAutoreleased<TileAnimationInfo>();
    info->init(startGid, endGid, looping, timeBetweenFrames);
    return info;
}

bool TileAnimationInfo::init(int startGid, int endGid, bool looping, float timeBetweenFrames) {
    _startGid = startGid;
    _endGid = endGid;
    _isLooping = looping;
    _timeBetweenFrames = timeBetweenFrames;
    return true;
}
