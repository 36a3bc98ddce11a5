/*
 * Works out the game's folders from environment variables with fallbacks, and creates the writable
 * ones as they are asked for. Nothing is cached, so each call reads the environment again. The
 * bundle is separate: it is only located and checked, not created.
 */
#include "platform/core/Paths.h"

#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <unistd.h>

namespace platform {

namespace fs = std::filesystem;

namespace {

// An empty HOME counts as unset; then the user database is asked, and the temporary folder is the
// last resort.
std::string homeDir() {
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir)
        return entry->pw_dir;
    return fs::temp_directory_path().string();
}

// The XDG rules: a relative path in the variable is invalid and must be ignored.
std::string xdgDir(const char* variable, const char* fallbackUnderHome) {
    fs::path base;
    // With XDG_DATA_HOME=/srv/data the result is /srv/data/wakeloop; with "data" it is
    // .local/share/wakeloop under the home folder.
    if (const char* value = std::getenv(variable); value && *value == '/')
        base = value;
    else
        base = fs::path(homeDir()) / fallbackUnderHome;
    const fs::path dir = base / "wakeloop";
    // The error code keeps a failed creation from throwing. The path is returned all the same, and
    // the failure shows when a caller uses it.
    std::error_code ec;
    fs::create_directories(dir, ec);
    return dir.string();
}

} // namespace

std::string Paths::dataDir() {
    return xdgDir("XDG_DATA_HOME", ".local/share");
}

std::string Paths::configDir() {
    return xdgDir("XDG_CONFIG_HOME", ".config");
}

std::string Paths::cacheDir() {
    return xdgDir("XDG_CACHE_HOME", ".cache");
}

std::string Paths::stateDir() {
    return xdgDir("XDG_STATE_HOME", ".local/state");
}

std::string Paths::documentsDir() {
    const fs::path dir = fs::path(dataDir()) / "Documents";
    std::error_code ec;
    fs::create_directories(dir, ec);
    return dir.string();
}

std::string Paths::cloudDir() {
    const fs::path dir = fs::path(dataDir()) / "Cloud";
    std::error_code ec;
    fs::create_directories(dir, ec);
    return dir.string();
}

std::string Paths::executableDir() {
    std::error_code ec;
    // On Linux this link leads to the running program's file; if it cannot be read, the working
    // directory stands in.
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::current_path().string() : self.parent_path().string();
}

std::string Paths::bundleDir() {
    if (const char* value = std::getenv("WAKELOOP_BUNDLE"); value && *value)
        return value;
    return (fs::path(executableDir()) / "bundle").string();
}

std::string Paths::bundlePath(const std::string& relative) {
    // The argument must be relative: joining an absolute path would replace the bundle folder
    // altogether.
    return (fs::path(bundleDir()) / relative).string();
}

std::string Paths::bundleProblem(std::span<const std::string> files) {
    static constexpr const char* kHowTo =
        "the build draws it (./run, or cmake --build on a build folder), or WAKELOOP_BUNDLE names another";
    const std::string folder = bundleDir();
    std::error_code ec;
    if (!fs::is_directory(folder, ec))
        return "no asset bundle at " + folder + ": " + kHowTo;
    // Stops at the first missing file. An entry that cannot be examined counts as missing, because
    // the error code overload returns false instead of throwing.
    for (const std::string& file : files)
        if (!fs::is_regular_file(fs::path(folder) / file, ec))
            return "the asset bundle at " + folder + " is incomplete, without " + file + ": " + kHowTo;
    return {};
}

} // namespace platform
