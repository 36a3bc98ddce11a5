#pragma once

#include <string>

namespace platform {

// Leveled logging to stderr and to "wakeloop.log" in the state directory. Lines below the current level
// are dropped before formatting. Thread-safe. A line on stderr starts with the program's name and the level.
class Log {
public:
    enum class Level { Debug = 0, Info = 1, Warning = 2, Error = 3, Off = 4 };

    static void debug(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static void info(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static void warning(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static void error(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static void write(Level level, const std::string& line);

    static void setLevel(Level level);
    static Level level();
    // "debug", "info", "warning", "error" or "off"; false for anything else.
    static bool parseLevel(const std::string& name, Level& out);
    // "wakeloop" unless set: a tool beside the game gives its own, so that its lines are not taken for the
    // game's.
    static void setProgramName(const std::string& name);

    // Opens (appending) the log file; until then lines go to stderr only. The file is started afresh when
    // it grows past a megabyte, the previous one kept as "wakeloop.log.1".
    static bool openFile(const std::string& path);
    static void closeFile();
};

} // namespace platform
