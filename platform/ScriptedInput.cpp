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
    if (SDL_PushEvent(&event) < 0)
        Log::warning("scripted click at %d,%d: %s", click.x, click.y, SDL_GetError());
}

} // namespace

void ScriptedInput::play(long frame) const {
    for (const Click& click : _clicks) {
        if (frame == click.frame)
            pushButton(click, true);
        else if (frame == click.frame + 1)
            pushButton(click, false);
    }
}

} // namespace platform
