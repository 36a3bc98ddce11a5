#pragma once

#include <string>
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

    // A swipe with the left button: down at the start before frame `fromFrame`, moved in even steps before
    // each frame after it, up at the end before frame `toFrame` (which comes after `fromFrame`).
    struct Drag {
        int fromX = 0; // window pixels from the top-left corner
        int fromY = 0;
        int toX = 0;
        int toY = 0;
        long fromFrame = 0;
        long toFrame = 0;
    };

    // Text typed before frame `frame`, as a keyboard or an input method commits it: SDL's text events, the
    // text cut between characters where one event cannot hold it all. Typed only while SDL takes text.
    struct Text {
        std::string text; // UTF-8
        long frame = 0;
    };

    void addClick(const Click& click) { _clicks.push_back(click); }
    const std::vector<Click>& clicks() const { return _clicks; }
    void addKey(const Key& key) { _keys.push_back(key); }
    const std::vector<Key>& keys() const { return _keys; }
    void addDrag(const Drag& drag) { _drags.push_back(drag); }
    const std::vector<Drag>& drags() const { return _drags; }
    void addText(const Text& text) { _texts.push_back(text); }
    const std::vector<Text>& texts() const { return _texts; }
    bool empty() const { return _clicks.empty() && _keys.empty() && _drags.empty() && _texts.empty(); }

    // Pushes the events due before frame `frame`, in the order they were added; needs SDL's video (and
    // with it its events) started.
    void play(long frame) const;

private:
    std::vector<Click> _clicks;
    std::vector<Key> _keys;
    std::vector<Drag> _drags;
    std::vector<Text> _texts;
};

} // namespace platform
