#pragma once

#include "career/SaveQueue.h"
#include "platform/core/AutoreleasePool.h"
#include "race/actors/GhostSprite.h"

#include <chrono>
#include <gtest/gtest.h>

// Until every ghost archive on its way is built and what it posted to the main thread has run. The bound is
// past the watchdog's ten minutes: the archives end this wait, or the watchdog the test.
inline void waitForGhostArchives() {
    EXPECT_TRUE(GhostSprite::waitForArchives(std::chrono::minutes(20)));
}

// A best ghost left at a race's teardown is archived on the ghost's thread and stored through the main
// queue and the save queue: a test that counts live objects afterwards waits for all of it.
inline void settleGhostSaves(AutoreleasePool& pool) {
    pool.drain();
    waitForGhostArchives();
    SaveQueue::sharedInstance()->waitUntilIdle();
    pool.drain();
}
