#include "tools/enginedemo/DemoInput.h"

#include <SDL.h>

DemoKeys::DemoKeys() {
    SDL_AddEventWatch(&DemoKeys::watch, this);
}

DemoKeys::~DemoKeys() {
    SDL_DelEventWatch(&DemoKeys::watch, this);
}

int DemoKeys::watch(void* self, SDL_Event* event) {
    if (event->type != SDL_KEYDOWN || event->key.repeat)
        return 0;
    switch (event->key.keysym.sym) {
    case SDLK_SPACE:
    case SDLK_RETURN:
    case SDLK_RIGHT:
    case SDLK_n:
        ++static_cast<DemoKeys*>(self)->_pending;
        break;
    default:
        break;
    }
    return 0;
}

bool DemoKeys::nextPressed() {
    if (_pending == 0)
        return false;
    --_pending;
    return true;
}
