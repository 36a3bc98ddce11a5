#include "tools/enginedemo/DemoInput.h"

#include <SDL.h>

bool DemoKeys::nextPressed() {
    const Uint8* keys = SDL_GetKeyboardState(nullptr);
    const bool down = keys && (keys[SDL_SCANCODE_SPACE] || keys[SDL_SCANCODE_RETURN] ||
                               keys[SDL_SCANCODE_RIGHT] || keys[SDL_SCANCODE_N]);
    const bool pressed = down && !_wasDown;
    _wasDown = down;
    return pressed;
}
