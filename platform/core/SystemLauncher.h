#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Starts a desktop program ("xdg-email", "xdg-open") with an argument vector, never through a shell, so no
// text handed to it can run anything else. The game never waits for the program: it runs as a grandchild
// in a session of its own, the child in between reaped at once, so that no finished child is left behind
// and no thread of ours waits for it (the program may outlive the game).
//
// Tests put a fake in the desktop's place, so that no test starts a program:
//
//     platform::SystemLauncher::setFake({.start = [&](const auto& args) { seen = args; return true; },
//                                        .isOnPath = [](std::string_view) { return true; }});
class SystemLauncher {
public:
    using Arguments = std::vector<std::string>;
    struct Fake {
        std::function<bool(const Arguments& arguments)> start;
        std::function<bool(std::string_view program)> isOnPath;
    };

    // `arguments[0]` is the program, found on PATH unless it holds a "/". False (logged) when there is no
    // such program or it could not be started.
    static bool start(const Arguments& arguments);
    // Starts the program at `program` (a path) so, fake or not, its standard streams on /dev/null (a chatty
    // program cannot write into the game's log). False (logged) when no process could be made for it.
    static bool launch(const std::string& program, const Arguments& arguments);
    // Whether the program is an executable file on PATH.
    static bool isOnPath(std::string_view program);
    // The program's path on PATH; empty when there is none.
    static std::string findOnPath(std::string_view program);
    // While a fake is set, its members answer for the desktop (an empty one answers false).
    static void setFake(Fake fake);
    static void clearFake();
};

} // namespace platform
