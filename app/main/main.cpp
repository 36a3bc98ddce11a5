// wakeloop: the game. Launches the application delegate on the engine, with the screens above the shell
// answering the shell's questions through hooks set here.
#include "analytics/telemetry/crash/TelemetryCrashReporter.h"
#include "app/shell/AppDelegate.h"
#include "menus/modes/ModeMenus.h"
#include "platform/core/LaunchOptions.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/ProgramEnd.h"

#include <array>
#include <cstdio>
#include <string>
#include <vector>

using platform::LaunchOptions;
using platform::Log;

int main(int argc, char** argv) {
    // First, so that it ends last: what the run started stops on whichever return leaves main.
    const platform::ProgramEnd end({&AppDelegate::stopServices});
    const char* synopsis = "Usage: wakeloop [options]";
    bool cabinet = false;
    LaunchOptions options;
    const std::array<LaunchOptions::Extra, 2> extras{{
        {"--cabinet", "", "the keyboard is an arcade cabinet: typed letters are its inputs",
         [&](const std::string&, std::string&) { return cabinet = true; }},
        LaunchOptions::textOption(options),
    }};
    std::string error;
    if (!LaunchOptions::parse(std::vector<std::string>(argv + 1, argv + argc), options, error, extras)) {
        std::fprintf(stderr, "wakeloop: %s\n\n%s", error.c_str(),
                     LaunchOptions::usage(synopsis, extras).c_str());
        return 2;
    }
    if (!options.arguments.empty()) {
        std::fprintf(stderr, "wakeloop: unexpected argument '%s'\n\n%s", options.arguments.front().c_str(),
                     LaunchOptions::usage(synopsis, extras).c_str());
        return 2;
    }
    if (options.showHelp) {
        std::fputs(LaunchOptions::usage(synopsis, extras).c_str(), stdout);
        return 0;
    }
    if (options.showVersion) {
        std::printf("wakeloop %s\n", WAKELOOP_VERSION);
        return 0;
    }

    Log::openFile(platform::Paths::stateDir() + "/wakeloop.log");
    Log::info("wakeloop %s on %s (%dx%d points, scale %.0f), bundle %s", WAKELOOP_VERSION,
              options.device.name.c_str(), options.device.widthPoints, options.device.heightPoints,
              options.device.screenScale, platform::Paths::bundleDir().c_str());

    // Crash reporting stays off in the game; were it switched on, analytics would make this reporter.
    TelemetryCrashReporting::setFactory(TelemetryCrashReporter::factory());
    installGameScreens();
    AppDelegate::setKeyboardIsCabinet(cabinet);
    return AppDelegate::main(options);
}
