/*
 * Keeps a list of the pointers now down and uses it to turn SDL events into well-formed touch
 * sequences: a Began, then Moved as needed, then one Ended or Cancelled per id. A press adds an
 * entry, a move refreshes its position, and a release or a lost window removes it; a move or
 * release without an entry yields nothing. The list carries over between calls, so events have to
 * be passed in the order SDL delivers them.
 */
#include "platform/core/InputEvents.h"

#include <SDL.h>
#include <algorithm>

namespace platform {

namespace {

// Finger ids are per touch device in SDL; folding the device in keeps two devices' fingers apart, and
// keeping the result non-negative keeps them apart from the mouse.
std::int64_t fingerId(const SDL_TouchFingerEvent& finger) {
    // Unsigned arithmetic wraps on overflow instead of being undefined. Finger 2 on touch device 5
    // gives 2 * 1000003 + 5 = 2000011.
    const auto mixed =
        static_cast<std::uint64_t>(finger.fingerId) * 1000003u + static_cast<std::uint64_t>(finger.touchId);
    return static_cast<std::int64_t>(mixed & 0x7fffffffffffffffull);
}

} // namespace

// The result points into the vector, so the next push_back or forget may invalidate it; null when
// that id is not down.
InputEvents::Active* InputEvents::find(std::int64_t id) {
    auto found = std::find_if(_active.begin(), _active.end(), [id](const Active& a) { return a.id == id; });
    return found == _active.end() ? nullptr : &*found;
}

void InputEvents::forget(std::int64_t id) {
    std::erase_if(_active, [id](const Active& a) { return a.id == id; });
}

std::size_t InputEvents::translate(const SDL_Event& event, int windowWidth, int windowHeight,
                                   std::vector<PointerEvent>& out) {
    const std::size_t before = out.size();
    using Phase = PointerEvent::Phase;
    switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
        if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT)
            break;
        // A press whose release went to another window: end the old touch before starting a new one.
        if (const Active* stale = find(kMouseId)) {
            // The event carries the new press's position, so the old touch ends at the last one
            // recorded. This must come before forget, which removes the entry `stale` points to.
            out.push_back({Phase::Ended, kMouseId, stale->x, stale->y});
            forget(kMouseId);
        }
        _active.push_back({kMouseId, static_cast<float>(event.button.x), static_cast<float>(event.button.y)});
        out.push_back(
            {Phase::Began, kMouseId, static_cast<float>(event.button.x), static_cast<float>(event.button.y)});
        break;
    case SDL_MOUSEMOTION:
        if (event.motion.which == SDL_TOUCH_MOUSEID)
            break;
        if (Active* mouse = find(kMouseId)) {
            mouse->x = static_cast<float>(event.motion.x);
            mouse->y = static_cast<float>(event.motion.y);
            out.push_back({Phase::Moved, kMouseId, mouse->x, mouse->y});
        }
        break;
    case SDL_MOUSEBUTTONUP:
        if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT ||
            !find(kMouseId))
            break;
        forget(kMouseId);
        out.push_back(
            {Phase::Ended, kMouseId, static_cast<float>(event.button.x), static_cast<float>(event.button.y)});
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        const std::int64_t id = fingerId(event.tfinger);
        // SDL gives touch positions as fractions of the window: 0.5 across a window 1280 wide
        // becomes 640.
        const float x = event.tfinger.x * static_cast<float>(windowWidth);
        const float y = event.tfinger.y * static_cast<float>(windowHeight);
        Active* known = find(id);
        if (event.type == SDL_FINGERDOWN) {
            // A second press of an id already down is ignored, so a touch never begins twice
            // without ending.
            if (known)
                break;
            _active.push_back({id, x, y});
            out.push_back({Phase::Began, id, x, y});
        } else if (known && event.type == SDL_FINGERMOTION) {
            known->x = x, known->y = y;
            out.push_back({Phase::Moved, id, x, y});
        } else if (known) {
            forget(id);
            out.push_back({Phase::Ended, id, x, y});
        }
        break;
    }
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
            event.window.event == SDL_WINDOWEVENT_HIDDEN || event.window.event == SDL_WINDOWEVENT_MINIMIZED) {
            for (const Active& a : _active)
                out.push_back({Phase::Cancelled, a.id, a.x, a.y});
            // With the entries gone, a later motion or release of a cancelled finger finds nothing
            // and is dropped until that finger presses again.
            _active.clear();
        }
        break;
    default:
        break;
    }
    return out.size() - before;
}

} // namespace platform
