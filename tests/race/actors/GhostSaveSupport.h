#pragma once

#include "career/SaveQueue.h"
#include "platform/core/AutoreleasePool.h"
#include "race/actors/GhostSprite.h"

// A best ghost left at a race's teardown is archived on the ghost's thread and stored through the main
// queue and the save queue: a test that counts live objects afterwards waits for all of it.
inline void settleGhostSaves(AutoreleasePool& pool) {
    pool.drain();
    GhostSprite::waitForArchives();
    SaveQueue::sharedInstance()->waitUntilIdle();
    pool.drain();
}
