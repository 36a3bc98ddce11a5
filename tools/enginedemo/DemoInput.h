#pragma once

// The keyboard side of the demo scenes that step through a list: a key goes to the next entry, as a click
// does. Polled once a frame.
class DemoKeys {
public:
    // True in the frame in which Space, Return, Right or N goes down.
    bool nextPressed();

private:
    bool _wasDown = false;
};
