// engine-demo: shows one engine feature per scene, on screen or headless.
//
//     engine-demo [NAME] [--device D] [--frames N] [--screenshot FILE] [--stats] [--click X,Y@FRAME ...]
//     engine-demo --list
//
// Without a name the gallery ("menus") opens, from which every scene can be reached with the mouse.
#include "engine/core/render/VLGLView.h"
#include "engine/core/scene/VLDirectorDisplayLink.h"
#include "engine/nodes/VLStatsLabels.h"
#include "platform/DeviceProfile.h"
#include "platform/FrameLoop.h"
#include "platform/Log.h"
#include "tools/enginedemo/AudioScene.h"
#include "tools/enginedemo/BunnymarkScene.h"
#include "tools/enginedemo/DemoScene.h"

#include <GLES2/gl2ext.h>
#include <SDL.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using platform::Log;

namespace {

// A scripted left click: the button goes down before frame `frame` and up before the next one.
struct Click {
    int x = 0, y = 0; // window pixels from the top-left corner, as the screenshot has them
    long frame = 0;
};

struct Options {
    std::string scene;
    std::vector<Click> clicks;
    platform::DeviceProfile device = platform::DeviceProfile::forKind(platform::DeviceProfile::Kind::Retina);
    long frames = 0;
    std::string screenshot;
    bool deviceGiven = false;
    bool stats = false;
    bool list = false;
    bool help = false;
};

void printUsage(std::FILE* out) {
    std::fprintf(
        out,
        "usage: engine-demo [NAME] [--device %s] [--frames N] [--screenshot FILE.png] [--stats]\n"
        "                   [--click X,Y@FRAME ...]\n"
        "       engine-demo bunnymark [--sprite WxH]\n"
        "       engine-demo audio [--wav FILE.wav]\n"
        "       engine-demo --list\n\n"
        "  --device D         the screen to draw on (default retina)\n"
        "  --frames N         quit after N frames, stepping time by exactly 1/60 s per frame\n"
        "  --screenshot FILE  write the last frame to FILE as PNG\n"
        "  --stats            show the director's statistics: draw calls, seconds and frames per second\n"
        "  --click X,Y@FRAME  press the left button at pixel X,Y of the window (as the screenshot\n"
        "                     shows it) before frame FRAME and let go before the next; repeatable\n"
        "  without NAME the gallery \"menus\" opens\n"
        "  --sprite WxH       bunnymark's sprite size in points (default 26x37)\n"
        "  --wav FILE         audio's mix goes to FILE, rendered without a sound card\n",
        platform::DeviceProfile::namesForHelp());
}

bool parse(int argc, char** argv, Options& options, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        auto value = [&](const char* option) -> const char* {
            if (i + 1 >= argc) {
                error = std::string(option) + " needs a value";
                return nullptr;
            }
            return argv[++i];
        };
        if (argument == "--list") {
            options.list = true;
        } else if (argument == "--help" || argument == "-h") {
            options.help = true;
        } else if (argument == "--device") {
            const char* name = value("--device");
            if (!name)
                return false;
            const auto device = platform::DeviceProfile::named(name);
            if (!device) {
                error = std::string("unknown device '") + name + "'";
                return false;
            }
            options.device = *device;
            options.deviceGiven = true;
        } else if (argument == "--frames") {
            const char* count = value("--frames");
            if (!count)
                return false;
            char* end = nullptr;
            options.frames = std::strtol(count, &end, 10);
            if (*count == '\0' || *end != '\0' || options.frames < 0) {
                error = std::string("--frames wants a whole number of frames, not '") + count + "'";
                return false;
            }
        } else if (argument == "--screenshot") {
            const char* file = value("--screenshot");
            if (!file)
                return false;
            options.screenshot = file;
        } else if (argument == "--click") {
            const char* spec = value("--click");
            if (!spec)
                return false;
            Click click;
            char tail = 0;
            if (std::sscanf(spec, "%d,%d@%ld%c", &click.x, &click.y, &click.frame, &tail) != 3 ||
                click.x < 0 || click.y < 0 || click.frame < 0) {
                error = std::string("--click wants X,Y@FRAME in whole pixels and frames, not '") + spec + "'";
                return false;
            }
            options.clicks.push_back(click);
        } else if (argument == "--stats") {
            options.stats = true;
        } else if (argument == "--wav") {
            const char* file = value("--wav");
            if (!file)
                return false;
            AudioScene::setCaptureFile(file);
        } else if (argument == "--sprite") {
            const char* size = value("--sprite");
            if (!size)
                return false;
            if (!BunnymarkScene::setSpriteSize(size)) {
                error = std::string("--sprite wants WxH in points, such as 26x37, not '") + size + "'";
                return false;
            }
        } else if (!argument.empty() && argument[0] == '-') {
            error = "unknown option " + argument;
            return false;
        } else if (options.scene.empty()) {
            options.scene = argument;
        } else {
            error = "one scene at a time, not also '" + argument + "'";
            return false;
        }
    }
    if (options.scene.empty())
        options.scene = "menus";
    return true;
}

// Hands the view a left-button event as the window would.
void pressButton(VLGLView& view, const Click& click, bool down) {
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.type = event.type;
    event.button.which = 0;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = 1;
    event.button.x = click.x;
    event.button.y = click.y;
    view.handleEvent(event);
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    std::string error;
    if (!parse(argc, argv, options, error)) {
        std::fprintf(stderr, "engine-demo: %s\n\n", error.c_str());
        printUsage(stderr);
        return 2;
    }
    if (options.help) {
        printUsage(stdout);
        return 0;
    }
    if (options.list) {
        for (const DemoScene& scene : demoScenes())
            std::printf("%-16s %s\n", scene.name, scene.summary);
        return 0;
    }
    const DemoScene* demo = findDemoScene(options.scene.c_str());
    if (!demo) {
        std::fprintf(stderr, "engine-demo: no scene '%s' (engine-demo --list names them)\n",
                     options.scene.c_str());
        return 2;
    }

    if (options.scene == "bunnymark") {
        // Measured at 1136x640 unless asked otherwise, and unpaced: the scene ends the run itself.
        if (!options.deviceGiven)
            options.device = platform::DeviceProfile::forKind(platform::DeviceProfile::Kind::Retina4);
        if (options.frames == 0)
            options.frames = BunnymarkScene::kMaxFrames;
    }
    if (const char* level = std::getenv("WAKELOOP_LOG_LEVEL")) {
        Log::Level parsed;
        if (Log::parseLevel(level, parsed))
            Log::setLevel(parsed);
    }
    platform::DeviceProfile::setCurrent(options.device);

    // The loop first: its autorelease pool is the one everything made from here on lands in.
    platform::FrameLoop loop({1.0 / 60.0, options.frames});
    VLDirector::setDefaultDirector(&VLDirectorDisplayLink::create);
    VLDirector::setStatsDisplayFactory(&VLStatsLabels::create);
    auto* director = static_cast<VLDirectorDisplayLink*>(VLDirector::sharedDirector());
    VLGLView* view = VLGLView::viewWithFrame(
        {{0, 0},
         {static_cast<float>(options.device.widthPoints), static_cast<float>(options.device.heightPoints)}},
        VLGLView::kEAGLColorFormatRGB565, GL_DEPTH24_STENCIL8_OES);
    if (!view) {
        std::fprintf(stderr, "engine-demo: no OpenGL ES 2.0 context can be had on this display; see the log "
                             "line above for the driver's reason\n");
        return 1;
    }
    director->setView(view);
    director->enableRetinaDisplay(true);
    director->setProjection(VLDirector::Projection2D);
    director->setDisplayStats(options.stats);
    director->setRunLoop(&loop);

    loop.setBeforeFrame([&](long frame) {
        for (const Click& click : options.clicks) {
            if (frame == click.frame)
                pressButton(*view, click, true);
            else if (frame == click.frame + 1)
                pressButton(*view, click, false);
        }
        if (!options.screenshot.empty() && frame == options.frames - 1)
            view->context()->captureNextPresent(options.screenshot);
    });
    director->runWithScene(demo->make());
    director->startAnimation();
    loop.run();

    // A run without a frame limit ends when the window is closed: that last picture is drawn once more.
    if (!options.screenshot.empty() && options.frames == 0) {
        view->context()->captureNextPresent(options.screenshot);
        director->mainLoop(director->displayLink() ? director->displayLink()->timestamp() : 0);
    }
    const bool captured = options.screenshot.empty() || view->context()->lastCaptureSucceeded();
    director->setRunLoop(nullptr);
    VLDirector::purgeSharedDirector();
    return captured ? 0 : 1;
}
