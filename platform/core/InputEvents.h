#pragma once

#include <cstdint>
#include <vector>

union SDL_Event;

namespace platform {

// One finger's change as the engine's touch handling wants it: a stable id for as long as the finger is
// down, a phase, and where it is in window pixels from the top-left corner.
struct PointerEvent {
    enum class Phase { Began, Moved, Ended, Cancelled };
    Phase phase = Phase::Began;
    std::int64_t id = 0;
    float x = 0;
    float y = 0;
};

// Turns SDL's mouse and touch-screen events into pointer events. The left mouse button is one finger (the
// other buttons and plain hovering are not touches); touch-screen fingers are fingers of their own, and the
// mouse events SDL synthesises from them are dropped so that a tap is not seen twice. When the window loses
// focus every finger still down is cancelled, as a phone cancels touches when an alert covers the screen.
class InputEvents {
public:
    // The id the mouse's finger carries; touch-screen fingers get ids that never collide with it.
    static constexpr std::int64_t kMouseId = -1;

    // Appends to `out` the pointer events for one SDL event (none for unrelated events); returns how many.
    // `windowWidth` and `windowHeight` scale the touch screen's normalised positions.
    std::size_t translate(const SDL_Event& event, int windowWidth, int windowHeight,
                          std::vector<PointerEvent>& out);

    std::size_t activeCount() const { return _active.size(); }

private:
    struct Active {
        std::int64_t id;
        float x, y;
    };
    Active* find(std::int64_t id);
    void forget(std::int64_t id);

    std::vector<Active> _active;
};

} // namespace platform
