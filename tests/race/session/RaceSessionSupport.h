#pragma once

#include "app/shell/ControlEvent.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/core/time/VLScheduler.h"
#include "platform/core/RefPtr.h"
#include "race/session/GameLayer.h"
#include "race/session/SceneGame.h"

#include <gtest/gtest.h>
#include <vector>

// The fixed step of a headless run.
inline constexpr float kDt = 1.0f / 60;
// The throttle, as the race reads it from the right arrow.
inline constexpr int kR = ControlEvent::kRight;

// One frame of the race alone: the HUD's tick and the actions stand still.
inline void raceStep(GameLayer& layer) {
    layer.update(kDt);
}

// One frame as the director runs it: the race, then the scheduler (the HUD's tick and every action).
inline void raceFrame(GameLayer& layer) {
    layer.update(kDt);
    VLDirector::sharedDirector()->scheduler()->update(kDt);
}

// The scheduler alone for `seconds`: the race stands while its screens and actions go on.
inline void waitSeconds(float seconds) {
    for (float t = 0; t < seconds; t += kDt)
        VLDirector::sharedDirector()->scheduler()->update(kDt);
}

// The lights (where the race has them), stepped by `step`, and the throttle from the first moment it counts.
inline void startWithThrottle(GameLayer& layer, void (*step)(GameLayer&) = raceStep) {
    if (layer.hasCountdown()) {
        layer.handleControl(true, ControlEvent::kA);
        layer.handleControl(false, ControlEvent::kA);
        while (layer.preciseTimeUntilStart() - layer.timeSinceLightStart() > 0)
            step(layer);
    }
    layer.handleControl(true, ControlEvent::kRight);
    ASSERT_TRUE(layer.isRaceStarted());
}

// Lets a test's races go as their scene does when it goes: each race cleaned up (its end screen taken off the
// screen with it), then each HUD taken off the screen (where it was on it) and cleaned up, since its tick and
// actions hold it until then; last, the batches that the races' boats and shots share.
template <class Hud>
void releaseRaces(std::vector<RefPtr<GameLayer>>& races, std::vector<RefPtr<Hud>>& huds) {
    for (const RefPtr<GameLayer>& race : races)
        race->cleanup();
    races.clear();
    for (const RefPtr<Hud>& hud : huds) {
        if (!hud)
            continue;
        if (hud->isRunning())
            hud->onExit();
        hud->cleanup();
    }
    huds.clear();
    SceneGame::cleanBatchNodes();
}
