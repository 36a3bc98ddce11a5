#pragma once

#include <span>
#include <string>

namespace platform {

// Where the game keeps things on disk, by the XDG base-directory rules: each folder is
// $XDG_<KIND>_HOME/wakeloop, or the usual fallback under $HOME. The folders are created on first use.
class Paths {
public:
    static std::string dataDir();   // saves: defaults, keychain, cloud store
    static std::string configDir(); // the game controller mappings (gamecontrollerdb.txt), if any
    static std::string cacheDir();  // anything that can be rebuilt
    static std::string stateDir();  // logs
    static std::string documentsDir();
    // The simulated cloud key-value store's folder, inside the data directory.
    static std::string cloudDir();

    // The folder of generated art, maps, fonts and sounds: $WAKELOOP_BUNDLE when set, else "bundle" next to
    // the running executable.
    static std::string bundleDir();
    // A file inside the bundle (no check that it exists).
    static std::string bundlePath(const std::string& relative);
    // Empty when the bundle's folder holds `files` (paths inside it); else one line naming the first thing
    // missing, the folder or a file, and how to get a bundle, for a program to print before it gives up.
    static std::string bundleProblem(std::span<const std::string> files);

    // The folder that holds the running executable.
    static std::string executableDir();
};

} // namespace platform
