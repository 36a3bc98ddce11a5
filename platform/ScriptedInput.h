#pragma once

#include <vector>

namespace platform {

// Input given on the command line instead of by a hand: each step is pushed onto SDL's event queue before
// the frame it names, so it travels the same path as the player's own mouse. Headless runs and their tests
// drive the programs through it.
class ScriptedInput {
public:
    // A left click: the button goes down before frame `frame` and up before the next one.
    struct Click {
        int x = 0; // window pixels from the top-left corner, as the screenshot has them
        int y = 0;
        long frame = 0;
    };

    void addClick(const Click& click) { _clicks.push_back(click); }
    const std::vector<Click>& clicks() const { return _clicks; }
    bool empty() const { return _clicks.empty(); }

    // Pushes the events due before frame `frame`; needs SDL's video (and with it its events) started.
    void play(long frame) const;

private:
    std::vector<Click> _clicks;
};

} // namespace platform
