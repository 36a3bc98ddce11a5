/*
 * Turns scripted clicks and keys into SDL events. Each call to play compares the frame number with
 * every stored step and hands the due ones to pushButton or pushKey, which fill in an event and
 * queue it. Nothing records what has been played, so the caller must pass each frame number once:
 * a skipped number loses its steps, a repeated one pushes them again.
 */
#include "platform/ScriptedInput.h"

#include "platform/Log.h"

#include <SDL.h>

namespace platform {

namespace {

void pushButton(const ScriptedInput::Click& click, bool down) {
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.type = event.type;
    event.button.which = 0;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = 1;
    event.button.x = click.x;
    event.button.y = click.y;
    // Only a negative result is an error; 0 means an event filter dropped the event, and that
    // passes without a warning.
    if (SDL_PushEvent(&event) < 0)
        Log::warning("scripted click at %d,%d: %s", click.x, click.y, SDL_GetError());
}

void pushKey(const ScriptedInput::Key& key) {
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

} // namespace

void ScriptedInput::play(long frame) const {
    // A click for frame 10 goes down on play(10) and up on play(11).
    for (const Click& click : _clicks) {
        if (frame == click.frame)
            pushButton(click, true);
        else if (frame == click.frame + 1)
            pushButton(click, false);
    }
    for (const Key& key : _keys)
        if (frame == key.frame)
            pushKey(key);
}

} // namespace platform
