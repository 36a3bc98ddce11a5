#pragma once

#include "platform/core/Ref.h"
#include "platform/core/RefPtr.h"

#include <vector>

class GameLayer;

// The computer's driver at the wheel of the player's boat, for test runs and demonstrations. It scans the
// course as a computer-driven boat does and takes the same throttle decision (without mistakes or a rubber
// band), and fires the primary gun at the racers in its firing box; but it acts only through the player's
// controls (the throttle and fire buttons of a controller), so the race's rules see a normal player: the
// start lights, the start boost and the throttle's bookkeeping all happen as for a person. An obstacle test
// it drives as its instructor tells: full throttle on the water, none in the air.
class Autopilot : public Ref {
public:
    // Autoreleased.
    [[nodiscard]] static Autopilot* autopilotFor(GameLayer* race);

    // Once a frame, before the race's own update: presses and releases what the frame's decision changes.
    // Where the race has lights and they are off, the first call shows them. A licence test's start window
    // is pressed away once its instructor's tip has come and gone; the driver touches nothing before.
    void drive();

    bool holdsThrottle() const { return mThrottle; }
    bool holdsFire() const { return mFire; }
    const std::vector<float>& bumpPositions() const { return mPositions; }
    const std::vector<float>& bumpSpeeds() const { return mSpeeds; }

private:
    void scan(GameLayer& race);

    WeakRef<GameLayer> mRace;
    std::vector<float> mPositions;
    std::vector<float> mSpeeds;
    bool mScanned = false;
    bool mThrottle = false;
    bool mFire = false;
};
