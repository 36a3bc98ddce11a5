#include "app/shell/BootSplash.h"
#include "platform/DeviceProfile.h"
#include "platform/FrameLoop.h"
#include "platform/LaunchOptions.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/Window.h"

#include <cstdio>
#include <cstdlib>

using platform::Log;

int main(int argc, char** argv) {
    using platform::LaunchOptions;
    const char* synopsis = "Usage: wakeloop [options]";
    LaunchOptions options;
    std::string error;
    if (!LaunchOptions::parse(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
        std::fprintf(stderr, "wakeloop: %s\n\n%s", error.c_str(), LaunchOptions::usage(synopsis).c_str());
        return 2;
    }
    if (options.showHelp) {
        std::fputs(LaunchOptions::usage(synopsis).c_str(), stdout);
        return 0;
    }
    if (options.showVersion) {
        std::printf("wakeloop %s\n", WAKELOOP_VERSION);
        return 0;
    }

    if (const char* level = std::getenv("WAKELOOP_LOG_LEVEL")) {
        Log::Level parsed;
        if (Log::parseLevel(level, parsed))
            Log::setLevel(parsed);
        else
            Log::warning("WAKELOOP_LOG_LEVEL='%s' is not a level; keeping info", level);
    }
    Log::openFile(platform::Paths::stateDir() + "/wakeloop.log");
    platform::DeviceProfile::setCurrent(options.device);
    Log::info("wakeloop %s on %s (%dx%d points, scale %.0f), bundle %s", WAKELOOP_VERSION,
              options.device.name.c_str(), options.device.widthPoints, options.device.heightPoints,
              options.device.screenScale, platform::Paths::bundleDir().c_str());

    auto window = platform::Window::open(
        {"Wakeloop", options.device.widthPixels(), options.device.heightPixels()}, &error);
    if (!window) {
        Log::error("%s", error.c_str());
        return 1;
    }

    BootSplash splash;
    splash.load(options.device);

    platform::FrameLoop loop({1.0 / 60.0, options.frames});
    window->setSwapInterval(1);
    auto drawFrame = [&](double) {
        splash.draw(window->drawableWidth(), window->drawableHeight());
        window->present();
    };
    loop.setFrameHandler(drawFrame);
    loop.setBeforeFrame([&](long frame) {
        if (!options.screenshot.empty() && frame == options.frames - 1)
            window->captureNextPresent(options.screenshot);
    });
    loop.run();

    // A run without a frame limit ends when the player closes the window: that last picture is drawn once
    // more for the screenshot.
    if (!options.screenshot.empty() && options.frames == 0) {
        window->captureNextPresent(options.screenshot);
        drawFrame(0);
    }
    if (!options.screenshot.empty() && !window->lastCaptureSucceeded())
        return 1;
    Log::info("quit after %ld frames", loop.frameCount());
    return 0;
}
