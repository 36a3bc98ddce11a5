#pragma once

#include "platform/DeviceProfile.h"

#include <string>
#include <vector>

// What the player asked for on the command line.
class LaunchOptions {
public:
    long frames = 0;        // 0: run until the window closes
    std::string screenshot; // PNG of the last frame, when set
    platform::DeviceProfile device = platform::DeviceProfile::forKind(platform::DeviceProfile::Kind::Retina);
    bool showHelp = false;
    bool showVersion = false;

    // Parses the arguments after the program name. False with `error` set on anything it does not know,
    // so that a mistyped option is reported, not silently ignored.
    static bool parse(const std::vector<std::string>& arguments, LaunchOptions& out, std::string& error);
    static std::string usage();
};
