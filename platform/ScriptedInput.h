#pragma once

#include <vector>

namespace platform {

// Input given on the command line instead of by a hand: each step is pushed onto SDL's event queue before
// the frame it names, so it travels the same path as the player's own mouse and keyboard. Headless runs and
// their tests drive the programs through it.
class ScriptedInput {
public:
    // A left click: the button goes down before frame `frame` and up before the next one.
    struct Click {
        int x = 0; // window pixels from the top-left corner, as the screenshot has them
        int y = 0;
        long frame = 0;
    };

    // A key going down or coming up before frame `frame`. A key that types a character while SDL takes
    // text also types it as it goes down, as a hand's would.
    struct Key {
        int keycode = 0; // SDL's key code
        bool down = true;
        long frame = 0;
    };

    void addClick(const Click& click) { _clicks.push_back(click); }
    const std::vector<Click>& clicks() const { return _clicks; }
    void addKey(const Key& key) { _keys.push_back(key); }
    const std::vector<Key>& keys() const { return _keys; }
    bool empty() const { return _clicks.empty() && _keys.empty(); }

    // Pushes the events due before frame `frame`, in the order they were added; needs SDL's video (and
    // with it its events) started.
    void play(long frame) const;

private:
    std::vector<Click> _clicks;
    std::vector<Key> _keys;
};

} // namespace platform
