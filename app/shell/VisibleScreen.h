#pragma once

#include <string>
#include <string_view>

// The name of the screen the player sees now ("title", "career", "shop", "race", "pause", ...), set by each
// screen as it comes up and by an overlay's owner as the overlay goes: the log names every screen the game
// shows, and headless walks check where a click led. Main thread only.
class VisibleScreen {
public:
    // The screen coming up; answers the one it covers, for an overlay to put back as it goes.
    static std::string enter(std::string_view name);
    // The screen shown now; "" before the first.
    static const std::string& name();
    // Back to "" (nothing shown yet), for a launch after an earlier one in the same process.
    static void reset();

private:
    static std::string& current();
};
