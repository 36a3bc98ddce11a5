/*
 * Feeds hand-built SDL events through a translator and checks the pointer events it appends to a
 * vector. A call passes one event with a width and a height, and the vector keeps what earlier
 * calls added, so the tests read it by index in call order. The translator carries state from call
 * to call: a motion or a release gives something only while its touch is down, and activeCount()
 * reports how many still are. No SDL subsystem is started, because the events are plain structs
 * that never pass through SDL's queue.
 */
#include "platform/core/InputEvents.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

using platform::InputEvents;
using platform::PointerEvent;
using Phase = PointerEvent::Phase;

// The default which of 0 stands for an ordinary mouse; passing SDL_TOUCH_MOUSEID instead marks the
// event as one SDL made up from a finger.
SDL_Event mouseButton(Uint32 type, Uint8 button, int x, int y, Uint32 which = 0) {
    SDL_Event event{};
    event.type = type;
    event.button.button = button;
    event.button.which = which;
    event.button.x = x;
    event.button.y = y;
    return event;
}

SDL_Event mouseMotion(int x, int y, Uint32 which = 0) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.which = which;
    event.motion.x = x;
    event.motion.y = y;
    return event;
}

// SDL gives finger positions as fractions of the surface, not pixels, so the size passed to
// translate() matters: x 0.5 on a width of 200 comes out as 100. The touch device is fixed at 1,
// so fingers differ only by their id.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event event{};
    event.type = type;
    event.tfinger.touchId = 1;
    event.tfinger.fingerId = id;
    event.tfinger.x = x;
    event.tfinger.y = y;
    return event;
}

TEST(InputEventsTest, LeftButtonIsOneFingerFromPressToRelease) {
    InputEvents input;
    std::vector<PointerEvent> out;
    input.translate(mouseMotion(5, 5), 100, 50, out);
    EXPECT_TRUE(out.empty()) << "hovering is not touching";
    input.translate(mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 5, 5), 100, 50, out);
    EXPECT_TRUE(out.empty()) << "only the left button touches";
    input.translate(mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 20), 100, 50, out);
    input.translate(mouseMotion(12, 22), 100, 50, out);
    input.translate(mouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 14, 24), 100, 50, out);
    // This motion comes after the release and must add nothing, which is why three events are
    // expected and not four.
    input.translate(mouseMotion(30, 30), 100, 50, out);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].phase, Phase::Began);
    EXPECT_EQ(out[1].phase, Phase::Moved);
    EXPECT_EQ(out[2].phase, Phase::Ended);
    for (const PointerEvent& e : out)
        EXPECT_EQ(e.id, InputEvents::kMouseId);
    EXPECT_EQ(out[1].x, 12);
    EXPECT_EQ(out[2].y, 24);
    EXPECT_EQ(input.activeCount(), 0u);
}

TEST(InputEventsTest, FingersAreSeparateTouchesAndTheirMouseEchoesAreDropped) {
    InputEvents input;
    std::vector<PointerEvent> out;
    input.translate(finger(SDL_FINGERDOWN, 7, 0.5f, 0.25f), 200, 100, out);
    input.translate(mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 100, 25, SDL_TOUCH_MOUSEID), 200, 100,
                    out);
    input.translate(finger(SDL_FINGERDOWN, 8, 0.1f, 0.1f), 200, 100, out);
    input.translate(finger(SDL_FINGERMOTION, 7, 0.6f, 0.25f), 200, 100, out);
    input.translate(finger(SDL_FINGERUP, 7, 0.6f, 0.25f), 200, 100, out);
    // The same release again: finger 7 is already gone, so the total stays at four, made of two
    // presses, one move and one end. Finger 8 is never lifted and is the one still counted as
    // active.
    input.translate(finger(SDL_FINGERUP, 7, 0.6f, 0.25f), 200, 100, out);
    ASSERT_EQ(out.size(), 4u) << "no echo, no second end";
    EXPECT_EQ(out[0].x, 100);
    EXPECT_EQ(out[0].y, 25);
    EXPECT_NE(out[0].id, out[1].id);
    EXPECT_NE(out[0].id, InputEvents::kMouseId);
    EXPECT_EQ(out[2].phase, Phase::Moved);
    EXPECT_EQ(out[2].id, out[0].id);
    EXPECT_EQ(out[3].phase, Phase::Ended);
    EXPECT_EQ(input.activeCount(), 1u);
}

TEST(InputEventsTest, LosingFocusCancelsEveryFingerStillDown) {
    InputEvents input;
    std::vector<PointerEvent> out;
    input.translate(mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, 1), 10, 10, out);
    input.translate(finger(SDL_FINGERDOWN, 3, 0.5f, 0.5f), 10, 10, out);
    // The two Began events are dropped so that the loop below sees only what the loss of focus
    // adds.
    out.clear();
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    // The return value counts the events added by this call, here one for the mouse and one for
    // finger 3.
    EXPECT_EQ(input.translate(focus, 10, 10, out), 2u);
    for (const PointerEvent& e : out)
        EXPECT_EQ(e.phase, Phase::Cancelled);
    EXPECT_EQ(input.activeCount(), 0u);
    out.clear();
    input.translate(mouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 1, 1), 10, 10, out);
    EXPECT_TRUE(out.empty()) << "a release after the cancel belongs to no touch";
}

} // namespace
