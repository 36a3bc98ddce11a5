/*
 * Runs a ZozazFlight in lockstep with the engine action it stands for, each on its own sprite, and
 * compares the two after every step. Each case pairs a function that builds the engine action with
 * one that aims the flight using the same numbers. The engine action is built afresh for each run
 * while the flight is reused, so anything the flight kept from its first run shows as a mismatch
 * in the second.
 */
#include "race/course/ZozazFlight.h"
#include "TileMapTestSupport.h"
#include "engine/actions/VLDelayTime.h"
#include "engine/actions/VLEaseRateAction.h"
#include "engine/actions/VLFadeOut.h"
#include "engine/actions/VLMoveBy.h"
#include "engine/actions/VLScaleTo.h"
#include "engine/actions/VLSequence.h"
#include "engine/nodes/VLSprite.h"

#include <functional>

using namespace tmxtest;

namespace {

using ZozazFlightTest = TileMapTest;

RefPtr<VLSprite> sprite() {
    auto made = RefPtr<VLSprite>::make();
    EXPECT_TRUE(made->init());
    return made;
}

// A kept flight, aimed anew for each of two flights from different starts, moves, fades and scales its pixel
// exactly as the engine's actions do a twin pixel, step by step from the first (which drops its time) to the
// last.
TEST_F(ZozazFlightTest, StepsAsTheEngineActionsItStandsFor) {
    struct Case {
        const char* name;
        // Both functions take the run number, 1 or 2, so that the two runs can have different
        // targets: "move to" ends at (-7, 3), then at (-14, 6).
        std::function<RefPtr<VLFiniteTimeAction>(int)> engine;
        std::function<void(ZozazFlight&, int)> aim;
    };
    const CGPoint home{-7, 3}, delta{35.5f, 61};
    const Case cases[] = {
        {"move to",
         [&](int run) { return RefPtr<VLFiniteTimeAction>(RefPtr<VLMoveTo>::make(0.3f, home * float(run))); },
         [&](ZozazFlight& f, int run) { f.aimMoveTo(0.3f, home * float(run)); }},
        {"move by",
         [&](int run) {
             return RefPtr<VLFiniteTimeAction>(RefPtr<VLMoveBy>::make(0.4f, delta * float(run)));
         },
         [&](ZozazFlight& f, int run) { f.aimMoveBy(0.4f, delta * float(run), 0); }},
        {"eased move by",
         [&](int run) {
             // The flight's last argument carries the ease rate: 1.5 here matches VLEaseIn, while
             // the 0 in the case above matches a bare VLMoveBy.
             return RefPtr<VLFiniteTimeAction>(
                 RefPtr<VLEaseIn>::make(RefPtr<VLMoveBy>::make(1.5f, delta * float(run)).get(), 1.5f));
         },
         [&](ZozazFlight& f, int run) { f.aimMoveBy(1.5f, delta * float(run), 1.5f); }},
        {"fade out", [](int) { return RefPtr<VLFiniteTimeAction>(RefPtr<VLFadeOut>::make(0.4f)); },
         [](ZozazFlight& f, int) { f.aimFadeOut(0.4f); }},
        {"scale to one after a wait",
         [](int) {
             // The flight has to cover wait and scaling as one action of about 0.3 seconds,
             // leaving the scale alone during the first 0.2.
             return RefPtr<VLFiniteTimeAction>(RefPtr<VLSequence>::make(
                 RefPtr<VLDelayTime>::make(0.2f).get(), RefPtr<VLScaleTo>::make(0.1f, 1.0f).get()));
         },
         [](ZozazFlight& f, int) { f.aimScaleToOneAfter(0.2f, 0.1f); }},
    };
    for (const Case& c : cases) {
        auto flight = RefPtr<ZozazFlight>::make();
        for (int run = 1; run <= 2; ++run) {
            RefPtr<VLSprite> expected = sprite(), actual = sprite();
            for (VLSprite* pixel : {expected.get(), actual.get()}) {
                // The starts differ by run too: x 4 and scale 2.7, then x 8 and scale 3.7.
                pixel->setPosition({4.0f * float(run), -2.5f});
                pixel->setScale(1.7f + float(run));
                pixel->setOpacity(254);
            }
            RefPtr<VLFiniteTimeAction> engine = c.engine(run);
            c.aim(*flight, run);
            engine->startWithTarget(expected.get());
            flight->startWithTarget(actual.get());
            EXPECT_EQ(flight->duration(), engine->duration()) << c.name;
            // The cap of 200 steps, over 3 seconds, only ends the loop if the engine action never
            // finishes; the longest case lasts 1.5 seconds, about 90 steps.
            for (int step = 0; step < 200 && !engine->isDone(); ++step) {
                engine->step(1.0f / 60);
                flight->step(1.0f / 60);
                // Equality is exact, with no tolerance, so the flight must round its floats just
                // as the engine does. The first difference ends the whole test.
                ASSERT_EQ(actual->position(), expected->position()) << c.name << " " << run << ": " << step;
                ASSERT_EQ(actual->scaleX(), expected->scaleX()) << c.name << " " << run << ": " << step;
                ASSERT_EQ(actual->scaleY(), expected->scaleY()) << c.name << " " << run << ": " << step;
                ASSERT_EQ(actual->opacity(), expected->opacity()) << c.name << " " << run << ": " << step;
                EXPECT_EQ(flight->isDone(), engine->isDone()) << c.name << " " << run << ": " << step;
            }
            EXPECT_TRUE(flight->isDone()) << c.name;
            // Both stop before this run's sprite references go out of scope, as the flight itself
            // lives on into the next run.
            engine->stop();
            flight->stop();
        }
    }
}

} // namespace
