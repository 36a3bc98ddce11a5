/*
 * Turns the scripted steps into SDL events and pushes them onto SDL's queue. play() compares each
 * step's frame with the one it is given and keeps no record of what it has pushed, so it must be
 * called once for every frame: a skipped number loses its events, a repeated one pushes them
 * twice. Within one frame clicks come first, then drags, keys and texts, each kind in the order it
 * was added. A failed push is logged and the remaining steps still run.
 */
#include "platform/core/ScriptedInput.h"

#include "platform/core/Log.h"

#include <SDL.h>
#include <algorithm>
#include <cmath>

namespace platform {

namespace {

void pushButton(int x, int y, bool down) {
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.type = event.type;
    event.button.which = 0;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = 1;
    event.button.x = x;
    event.button.y = y;
    if (SDL_PushEvent(&event) < 0)
        Log::warning("scripted button at %d,%d: %s", x, y, SDL_GetError());
}

void pushMotion(int x, int y) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.type = event.type;
    event.motion.which = 0;
    event.motion.state = SDL_BUTTON_LMASK;
    event.motion.x = x;
    event.motion.y = y;
    if (SDL_PushEvent(&event) < 0)
        Log::warning("scripted move to %d,%d: %s", x, y, SDL_GetError());
}

// Where a drag's pointer is before `frame`, between its start and its end.
int between(int from, int to, long frame, const ScriptedInput::Drag& drag) {
    // Needs toFrame after fromFrame, which play() checks, or this divides by zero. For x from 100
    // to 200 over frames 10 to 14, frame 11 gives a share of 0.25 and so 125, and frame 14 gives
    // exactly 200.
    const double share =
        static_cast<double>(frame - drag.fromFrame) / static_cast<double>(drag.toFrame - drag.fromFrame);
    return static_cast<int>(std::lround(from + (to - from) * share));
}

void pushKey(const ScriptedInput::Key& key) {
    // Pushed events leave SDL_GetKeyboardState() untouched, so code that polls it sees no scripted
    // key.
    SDL_Event event{};
    event.type = key.down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.type = event.type;
    event.key.state = key.down ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = 0;
    event.key.keysym.sym = key.keycode;
    event.key.keysym.scancode = SDL_GetScancodeFromKey(key.keycode);
    event.key.keysym.mod = KMOD_NONE;
    if (SDL_PushEvent(&event) < 0)
        Log::warning("scripted key %s: %s", SDL_GetKeyName(key.keycode), SDL_GetError());
    // A printable key types its character, unshifted, when text is being taken.
    if (!key.down || key.keycode < ' ' || key.keycode > '~' || !SDL_IsTextInputActive())
        return;
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    text.text.type = SDL_TEXTINPUT;
    text.text.text[0] = static_cast<char>(key.keycode);
    if (SDL_PushEvent(&text) < 0)
        Log::warning("scripted text %c: %s", text.text.text[0], SDL_GetError());
}

void pushText(const std::string& typed) {
    if (!SDL_IsTextInputActive()) {
        Log::warning("scripted text \"%s\": nothing takes text now", typed.c_str());
        return;
    }
    constexpr std::size_t kRoom = sizeof(SDL_TextInputEvent::text) - 1;
    for (std::size_t at = 0; at < typed.size();) {
        // With 31 bytes of room and a two-byte character at bytes 30 and 31, end starts at 31,
        // inside the character, and steps back to 30, so the character opens the next event.
        std::size_t end = std::min(typed.size(), at + kRoom);
        // Back to the start of a character, so that no event holds part of one.
        while (end < typed.size() && end > at && (static_cast<unsigned char>(typed[end]) & 0xC0) == 0x80)
            --end;
        SDL_Event text{};
        text.type = SDL_TEXTINPUT;
        text.text.type = SDL_TEXTINPUT;
        // copy() adds no terminator; the zeroed event supplies it, which is why kRoom leaves one
        // byte free.
        typed.copy(text.text.text, end - at, at);
        if (SDL_PushEvent(&text) < 0)
            Log::warning("scripted text: %s", SDL_GetError());
        at = end;
    }
}

} // namespace

void ScriptedInput::play(long frame) const {
    for (const Click& click : _clicks) {
        if (frame == click.frame)
            pushButton(click.x, click.y, true);
        else if (frame == click.frame + 1)
            pushButton(click.x, click.y, false);
    }
    for (const Drag& drag : _drags) {
        if (frame < drag.fromFrame || frame > drag.toFrame || drag.toFrame <= drag.fromFrame)
            continue;
        if (frame == drag.fromFrame) {
            pushButton(drag.fromX, drag.fromY, true);
            continue;
        }
        // The last motion reaches the end point before the release, so the button comes up where
        // the pointer already is.
        pushMotion(between(drag.fromX, drag.toX, frame, drag), between(drag.fromY, drag.toY, frame, drag));
        if (frame == drag.toFrame)
            pushButton(drag.toX, drag.toY, false);
    }
    for (const Key& key : _keys)
        if (frame == key.frame)
            pushKey(key);
    for (const Text& text : _texts)
        if (frame == text.frame)
            pushText(text.text);
}

} // namespace platform
