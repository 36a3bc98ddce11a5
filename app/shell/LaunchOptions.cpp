/*
 * Turns command-line arguments into a LaunchOptions value and supplies the help text. Arguments
 * are read from left to right, and the first bad one ends parsing with a message in error. Device
 * names for both the error and the help come from DeviceProfile, so the two lists agree.
 */
#include "app/shell/LaunchOptions.h"

#include <charconv>

bool LaunchOptions::parse(const std::vector<std::string>& arguments, LaunchOptions& out, std::string& error) {
    // Starts from the defaults, so nothing from an earlier parse survives. After a failure, out
    // holds the options read before the bad one.
    out = LaunchOptions{};
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& arg = arguments[i];
        // Both "--name value" and "--name=value".
        std::string name = arg, value;
        bool hasValue = false;
        // Splits at the first '=' and only for arguments starting with "--":
        // "--screenshot=a=b.png" gives the value "a=b.png".
        if (const auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
            hasValue = true;
        }
        auto takeValue = [&]() -> bool {
            if (hasValue)
                return true;
            if (i + 1 >= arguments.size()) {
                error = name + " needs a value";
                return false;
            }
            // Advancing i consumes the next argument, so the loop does not read it as an option.
            // It is taken whatever it looks like.
            value = arguments[++i];
            return true;
        };

        if (name == "--help" || name == "-h") {
            out.showHelp = true;
        } else if (name == "--version") {
            out.showVersion = true;
        } else if (name == "--frames") {
            if (!takeValue())
                return false;
            long frames = 0;
            const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), frames);
            // from_chars stops at the first character it cannot use, so the end test refuses
            // "60x"; the error code covers text without a number and values too large for long.
            if (ec != std::errc() || end != value.data() + value.size() || frames <= 0) {
                error = "--frames needs a positive whole number, not '" + value + "'";
                return false;
            }
            out.frames = frames;
        } else if (name == "--screenshot") {
            if (!takeValue())
                return false;
            if (value.empty()) {
                error = "--screenshot needs a file name";
                return false;
            }
            out.screenshot = value;
        } else if (name == "--device") {
            if (!takeValue())
                return false;
            const auto device = platform::DeviceProfile::named(value);
            if (!device) {
                error =
                    "unknown device '" + value + "' (choose " + platform::DeviceProfile::namesForHelp() + ")";
                return false;
            }
            out.device = *device;
        } else {
            error = "unknown option '" + arg + "'";
            return false;
        }
    }
    // Reached with an empty argument list too, which leaves the defaults. --help does not end the
    // loop, so a bad option after it still fails.
    return true;
}

std::string LaunchOptions::usage() {
    return std::string("Usage: wakeloop [options]\n"
                       "  --device ") +
           platform::DeviceProfile::namesForHelp() +
           "  screen to play on (default retina: 960x640)\n"
           "  --frames N          quit after N frames, stepping time by exactly 1/60 s each\n"
           "  --screenshot FILE   write the last frame to FILE as PNG\n"
           "  --help              show this text\n"
           "  --version           show the version\n"
           "Environment: WAKELOOP_BUNDLE (asset folder), WAKELOOP_LOG_LEVEL (debug|info|warning|error|off),\n"
           "SDL_VIDEODRIVER=offscreen (no display needed).\n";
}
