#pragma once

#include "engine/core/scene/VLNode.h"
#include "platform/core/LaunchOptions.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

class VLScene;

// The lab's random-input explorer: the whole game from "Touch to Start" on a new profile (in a data home of
// its own), driven by random keys, clicks, drags, typed text and controller buttons at random frames, fades,
// conversations and windows included, the same for a seed; or, keys only, as a player without a mouse: keys,
// typed text and controller buttons. With the title's --career the profile is written as "Touch to Start"
// shows, for a run past the tutorial. Every frame it checks that no screen shows what the profile has locked
// (Arcade before its unlock, a licence test or event whose card is locked) and that the game is not stuck
// (some screen change within kStuckInputs inputs); at the end, that every save loads. At a fault it prints
// the seed and the inputs up to it as the options that replay them, and the run exits with status 1. A crash
// or a sanitizer report ends the process itself; the seed printed first replays it.
class LabMonkey : public VLNode {
public:
    static constexpr int kTag = 0x3047;
    // Inputs without a screen change before the game counts as stuck.
    static constexpr int kStuckInputs = 400;
    static constexpr long kDefaultFrames = 3000;

    // One input of the run. A controller button has no option of its own: it replays as the key that stands
    // for it.
    struct Input {
        enum class Kind { Key, Click, Drag, Text, Button };
        Kind kind = Kind::Key;
        long frame = 0;
        long until = 0; // the release of a key or button, the end of a drag
        int code = 0;   // SDL's key code, or the control event code of a button
        int x = 0, y = 0, toX = 0, toY = 0;
        std::string text;
    };

    // The run's inputs for the seed over the frames on the device's screen, in order of their frames; with
    // keysOnly neither a click nor a drag.
    static std::vector<Input> plan(std::uint32_t seed, long frames, int widthPixels, int heightPixels,
                                   bool keysOnly = false);
    // The inputs as the shared options give them (--press/--release, --click, --drag, --text).
    static std::string replayOptions(const std::vector<Input>& inputs);

    // The monkey's own options: --keys-only.
    static std::span<const platform::LaunchOptions::Extra> options();
    // Plans the run into the options' scripted input (frames and seed defaulted), for the lab's host.
    static void script(platform::LaunchOptions& options);
    // Autoreleased: the game's first screen with the checker on the root view; null when it cannot be built.
    [[nodiscard]] static VLScene* scene();
    // What ends the lab's run at a fault.
    static void setFinish(std::function<void()> finish);
    // After the run: the saves read back from their files and the career rebuilt from them; false (a fault
    // reported) when a file could not be read.
    static bool savesLoad();
    static int faults();

    void update(float dt) override;

private:
    void fault(const std::string& what);
    void pressButtonsDue();

    long mFrame = 0;
    bool mCareerWritten = false;
    std::size_t mNextButton = 0;
    std::string mScreen;
    std::size_t mInputsAtChange = 0;
};
