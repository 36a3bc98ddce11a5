#pragma once

union SDL_Event;

// The keyboard side of the demo scenes that step through a list: a key goes to the next entry, as a click
// does. Presses are counted as SDL's events are queued (the player's and scripted ones alike) and taken
// once a frame.
class DemoKeys {
public:
    DemoKeys();
    ~DemoKeys();
    DemoKeys(const DemoKeys&) = delete;
    DemoKeys& operator=(const DemoKeys&) = delete;

    // True in the frame after Space, Return, Right or N went down, once per press.
    bool nextPressed();

private:
    static int watch(void* self, SDL_Event* event);

    int _pending = 0;
};
