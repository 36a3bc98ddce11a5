#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace bench {

// Points the game's data folder (XDG_DATA_HOME) at a new folder of this run's own, removed at exit, so that a
// benchmark's saves never reach the player's. Called before anything reaches the defaults, which find their
// file on first use. The folder, or the pattern it was to be made from when it cannot be.
inline std::string useTemporaryDataHome() {
    std::string pattern = (std::filesystem::temp_directory_path() / "wakeloop-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data())) {
        ::setenv("XDG_DATA_HOME", pattern.c_str(), 1);
        // At exit the caller's copy of the path may be gone already; the variable still names the folder.
        std::atexit([] {
            std::error_code ec;
            if (const char* home = std::getenv("XDG_DATA_HOME"))
                std::filesystem::remove_all(home, ec);
        });
    }
    return pattern;
}

} // namespace bench
