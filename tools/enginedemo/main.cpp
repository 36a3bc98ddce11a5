// engine-demo: shows one engine feature per scene, on screen or headless.
//
//     engine-demo [NAME] [--device D] [--frames N] [--screenshot FILE] [--stats] [--click X,Y@FRAME ...]
//                        [--drag X1,Y1:X2,Y2@F1-F2 ...] [--seed N]
//     engine-demo --list
//
// Without a name the gallery ("menus") opens, from which every scene can be reached with the mouse.
#include "audio/VAAudioManager.h"
#include "engine/core/scene/VLDirectorDisplayLink.h"
#include "engine/host/VLEngineHost.h"
#include "platform/core/LaunchOptions.h"
#include "platform/core/Paths.h"
#include "platform/core/ProgramEnd.h"
#include "tools/enginedemo/AudioScene.h"
#include "tools/enginedemo/BunnymarkScene.h"
#include "tools/enginedemo/DemoScene.h"

#include <array>
#include <cstdio>
#include <string>
#include <vector>

namespace {

const char* const kSynopsis = "usage: engine-demo [NAME] [options]\n"
                              "       engine-demo bunnymark [--sprite WxH | --sprite-px WxH]\n"
                              "       engine-demo audio [--wav FILE.wav]\n"
                              "       engine-demo --list\n"
                              "without NAME the gallery \"menus\" opens";

} // namespace

int main(int argc, char** argv) {
    // First, so that it ends last: the audio engine, which the sound scenes start, stops on whichever
    // return leaves main.
    const platform::ProgramEnd end({&VAAudioManager::end});
    // The options of single scenes, beside the shared ones.
    bool listScenes = false;
    platform::LaunchOptions options;
    const std::array<platform::LaunchOptions::Extra, 5> kExtras{{
        platform::LaunchOptions::dragOption(options),
        {"--list", "", "name every scene with a line about it",
         [&](const std::string&, std::string&) { return listScenes = true; }},
        {"--sprite", "WxH", "bunnymark's sprite size in points (default 26x37)",
         [](const std::string& size, std::string& error) {
             if (BunnymarkScene::setSpriteSize(size.c_str()))
                 return true;
             error = "--sprite wants WxH in points, such as 26x37, not '" + size + "'";
             return false;
         }},
        {"--sprite-px", "WxH", "bunnymark's sprite size in pixels of the device",
         [](const std::string& size, std::string& error) {
             if (BunnymarkScene::setSpriteSizeInPixels(size.c_str()))
                 return true;
             error = "--sprite-px wants WxH in pixels, such as 26x37, not '" + size + "'";
             return false;
         }},
        {"--wav", "FILE", "audio's mix goes to FILE, rendered without a sound card",
         [](const std::string& file, std::string&) {
             AudioScene::setCaptureFile(file.c_str());
             return true;
         }},
    }};
    std::string error;
    if (!platform::LaunchOptions::parse(std::vector<std::string>(argv + 1, argv + argc), options, error,
                                        kExtras)) {
        std::fprintf(stderr, "engine-demo: %s\n\n%s", error.c_str(),
                     platform::LaunchOptions::usage(kSynopsis, kExtras).c_str());
        return 2;
    }
    if (options.showHelp) {
        std::fputs(platform::LaunchOptions::usage(kSynopsis, kExtras).c_str(), stdout);
        return 0;
    }
    if (options.showVersion) {
        std::printf("engine-demo %s\n", WAKELOOP_VERSION);
        return 0;
    }
    if (listScenes) {
        for (const DemoScene& scene : demoScenes())
            std::printf("%-16s %s\n", scene.name, scene.summary);
        return 0;
    }
    if (options.arguments.size() > 1) {
        std::fprintf(stderr, "engine-demo: one scene at a time, not also '%s'\n",
                     options.arguments[1].c_str());
        return 2;
    }
    const std::string name = options.arguments.empty() ? "menus" : options.arguments.front();
    const DemoScene* demo = findDemoScene(name.c_str());
    if (!demo) {
        std::fprintf(stderr, "engine-demo: no scene '%s' (engine-demo --list names them)\n", name.c_str());
        return 2;
    }

    if (name == "bunnymark") {
        // Measured at 1136x640 unless asked otherwise, and unpaced: the scene ends the run itself.
        if (!options.deviceGiven)
            options.device = platform::DeviceProfile::forKind(platform::DeviceProfile::Kind::Retina4);
        if (options.frames == 0)
            options.frames = BunnymarkScene::kMaxFrames;
    }

    VLEngineHost host(options);
    const std::array<std::string, 1> needed{"Info.plist"};
    if (const std::string problem = platform::Paths::bundleProblem(needed); !problem.empty()) {
        std::fprintf(stderr, "engine-demo: %s\n", problem.c_str());
        return 1;
    }
    // Flat sprites need no depth test: with a view without a depth format, the bunnymark's pixels cost what
    // the other programs' do (no depth test and write per pixel).
    VLGLView* view =
        name == "bunnymark" ? host.createView(VLGLView::kEAGLColorFormatRGB565, 0) : host.createView();
    if (!view) {
        std::fprintf(stderr, "engine-demo: no OpenGL ES 2.0 context can be had on this display; see the log "
                             "line above for the driver's reason\n");
        return 1;
    }
    VLDirectorDisplayLink* director = host.attachDirector(view, true);
    director->runWithScene(demo->make());
    return host.exitStatus(host.run());
}
