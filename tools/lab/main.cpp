// wakeloop-lab: the game's screens one at a time and reports of its state, on or off screen.
//
//     wakeloop-lab [SCENE [WORDS]] [--device D] [--frames N] [--screenshot FILE] [--click X,Y@FRAME ...]
//                  [--drag X1,Y1:X2,Y2@F1-F2 ...] [--seed N] [the scene's own options]
//     wakeloop-lab --list
//     wakeloop-lab dump WHAT [--profile N] [--device D]
//     wakeloop-lab dump beta [--file FILE] [--reports]
//     wakeloop-lab dump crash [--file FILE] [--pending] [--sample]
//     wakeloop-lab crash segv|abort|throw|overflow [--thread]
//     wakeloop-lab cloud upload|download N
//     wakeloop-lab serve [--port N] [--sessions-status S]
//     wakeloop-lab analytics send
//     wakeloop-lab beta session [--events N]
//     wakeloop-lab beta takeoff TOKEN [--crash segv|throw]
//     wakeloop-lab share mail|twitter [--item game|url|file] [--fetch-login] | share queue
//
// A scene is shown on the engine set up as the game sets it up; without a name the title screen opens.
#include "app/settings/GlobalSettings.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/LoadingScreenLayer.h"
#include "career/CareerCoders.h"
#include "career/GlobalDataManager.h"
#include "engine/core/scene/VLDirectorDisplayLink.h"
#include "engine/host/VLEngineHost.h"
#include "engine/nodes/VLScene.h"
#include "menus/modes/ModeMenus.h"
#include "platform/core/AutoreleasePool.h"
#include "platform/core/LaunchOptions.h"
#include "platform/core/ProgramEnd.h"
#include "tools/lab/LabAnalyticsDump.h"
#include "tools/lab/LabBetaDump.h"
#include "tools/lab/LabBetaService.h"
#include "tools/lab/LabCloud.h"
#include "tools/lab/LabCrash.h"
#include "tools/lab/LabCrashDump.h"
#include "tools/lab/LabDump.h"
#include "tools/lab/LabLayoutCheck.h"
#include "tools/lab/LabMonkey.h"
#include "tools/lab/LabScene.h"
#include "tools/lab/LabServe.h"
#include "tools/lab/LabShareScene.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

using platform::LaunchOptions;

namespace {

const char* const kSynopsis =
    "usage: wakeloop-lab [SCENE [WORDS]] [options]\n"
    "       wakeloop-lab --list\n"
    "       wakeloop-lab dump WHAT [--profile N]\n"
    "       wakeloop-lab cloud upload|download N\n"
    "       wakeloop-lab serve [--port N] [--sessions-status S]\n"
    "       wakeloop-lab analytics send\n"
    "       wakeloop-lab crash segv|abort|throw|overflow [--thread]\n"
    "       wakeloop-lab beta session [--events N]\n"
    "       wakeloop-lab beta takeoff TOKEN [--crash segv|throw]\n"
    "       wakeloop-lab share mail|twitter [--item game|url|file] [--fetch-login] | share queue\n"
    "without SCENE the title screen opens";

int usageError(const std::string& message, std::span<const LaunchOptions::Extra> extras) {
    std::fprintf(stderr, "wakeloop-lab: %s\n\n%s", message.c_str(),
                 LaunchOptions::usage(kSynopsis, extras).c_str());
    return 2;
}

// Says what the bundle lacks, once the host has set the device whose art it needs.
bool bundleIsThere() {
    const std::string problem = AppDelegate::bundleProblem();
    if (!problem.empty())
        std::fprintf(stderr, "wakeloop-lab: %s\n", problem.c_str());
    return problem.empty();
}

// Runs a report or a copy on the engine as the game sets it up (the career's equipment resolves its art
// there), with the career's archive classes registered.
int onEngine(const LaunchOptions& options, const char* what, const std::function<int()>& run) {
    VLEngineHost host(options);
    if (!bundleIsThere())
        return 1;
    if (!AppDelegate::setUpEngine(host)) {
        std::fprintf(stderr, "wakeloop-lab: no OpenGL ES 2.0 context for the %s; see the log\n", what);
        return 1;
    }
    registerCareerCoders();
    AutoreleasePool pool;
    return run();
}

// More frames than the layout check's walk takes on any screen; it ends the run itself.
constexpr long kLayoutCheckFrameLimit = 100000;

// A data home and cache of the run's own, removed at its end: the layout check unlocks everything on the
// profile it shows, which must never be the player's.
class LabPrivateHome {
public:
    LabPrivateHome() {
        std::string pattern = (std::filesystem::temp_directory_path() / "wakeloop-layout-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            return;
        _folder = pattern;
        ::setenv("XDG_DATA_HOME", (_folder / "data").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (_folder / "cache").c_str(), 1);
    }
    ~LabPrivateHome() {
        std::error_code ignored;
        if (!_folder.empty())
            std::filesystem::remove_all(_folder, ignored);
    }
    LabPrivateHome(const LabPrivateHome&) = delete;
    LabPrivateHome& operator=(const LabPrivateHome&) = delete;
    bool made() const { return !_folder.empty(); }

private:
    std::filesystem::path _folder;
};

// The application a scene runs in: ended as at a quit (the screens torn down, the saves made) on
// whichever way main leaves once it is made, a scene that cannot be built included.
class LabApplication {
public:
    explicit LabApplication(VLEngineHost& host) : _delegate(RefPtr<AppDelegate>::make(host)) {}
    ~LabApplication() { _delegate->applicationWillTerminate(); }
    LabApplication(const LabApplication&) = delete;
    LabApplication& operator=(const LabApplication&) = delete;
    AppDelegate& delegate() const { return *_delegate; }

private:
    RefPtr<AppDelegate> _delegate;
};

} // namespace

int main(int argc, char** argv) {
    // First, so that it ends last: what the run started stops on whichever return leaves main.
    const platform::ProgramEnd end({&AppDelegate::stopServices});
    bool list = false;
    std::optional<int> profile;
    std::uint16_t port = 8080;
    LaunchOptions options;
    // The lab's own options, then every scene's.
    std::vector<LaunchOptions::Extra> extras{
        LaunchOptions::dragOption(options),
        LaunchOptions::textOption(options),
        {"--list", "", "name every scene and every report",
         [&](const std::string&, std::string&) { return list = true; }},
        {"--profile", "N", "the save profile (0 to 2) to show, in memory only: nothing is stored",
         [&](const std::string& value, std::string& error) {
             if (value == "0" || value == "1" || value == "2") {
                 profile = value[0] - '0';
                 return true;
             }
             error = "--profile wants 0, 1 or 2, not '" + value + "'";
             return false;
         }},
        {"--port", "N", "the port (1 to 65535) 'serve' listens on, 8080 by default",
         [&](const std::string& value, std::string& error) {
             const std::optional<std::uint32_t> number = LaunchOptions::parseSeed(value); // a whole number
             if (number && *number >= 1 && *number <= 65535) {
                 port = static_cast<std::uint16_t>(*number);
                 return true;
             }
             error = "--port wants a port from 1 to 65535, not '" + value + "'";
             return false;
         }},
    };
    for (const LaunchOptions::Extra& extra : labDumpOptions())
        extras.push_back(extra);
    for (const LaunchOptions::Extra& extra : analyticsDumpOptions())
        extras.push_back(extra);
    for (const LaunchOptions::Extra& extra : betaDumpOptions())
        extras.push_back(extra);
    for (const LaunchOptions::Extra& extra : crashDumpOptions())
        extras.push_back(extra);
    for (const LaunchOptions::Extra& extra : crashOptions())
        extras.push_back(extra);
    for (const LaunchOptions::Extra& extra : betaServiceOptions())
        extras.push_back(extra);
    for (const LabScene& scene : labScenes())
        if (scene.options)
            for (const LaunchOptions::Extra& extra : scene.options())
                extras.push_back(extra);
    std::string error;
    if (!LaunchOptions::parse(std::vector<std::string>(argv + 1, argv + argc), options, error, extras))
        return usageError(error, extras);
    if (options.showHelp) {
        std::fputs(LaunchOptions::usage(kSynopsis, extras).c_str(), stdout);
        return 0;
    }
    if (options.showVersion) {
        std::printf("wakeloop-lab %s\n", WAKELOOP_VERSION);
        return 0;
    }
    if (list) {
        std::printf("scenes:\n");
        for (const LabScene& scene : labScenes())
            std::printf("  %-12s %s\n", scene.name, scene.summary);
        std::printf("reports (dump WHAT):\n");
        for (const LabDump& dump : labDumps())
            std::printf("  %-12s %s\n", dump.name, dump.summary);
        std::printf("commands:\n");
        std::printf("  %-12s %s\n", "cloud", "copy a profile to or from the cloud store (upload|download N)");
        std::printf("  %-12s %s\n", "serve",
                    "the remote services simulated on 127.0.0.1 (--port N), printing "
                    "every request (the beta sessions answered --sessions-status S)");
        std::printf("  %-12s %s\n", "analytics",
                    "'analytics send': one small upload through the analytics sender "
                    "to WAKELOOP_ANALYTICS_URL");
        std::printf("  %-12s %s\n", "crash",
                    "'crash segv|abort|throw|overflow': crash reporting on, then dies so (--thread: on a "
                    "queue's thread); 'dump crash --pending' prints the report");
        std::printf("  %-12s %s\n", "beta",
                    "'beta session': one session of the beta-testing component against WAKELOOP_BETA_URL "
                    "(--events N checkpoints); 'beta takeoff TOKEN': the component started as a host would, "
                    "sending earlier crashes (--crash segv|throw: then dies so)");
        return 0;
    }

    const std::vector<std::string>& words = options.arguments;
    std::optional<LabPrivateHome> privateHome;
    const bool monkey = !words.empty() && words.front() == "monkey";
    if (monkey)
        LabMonkey::script(options);
    if (!words.empty() && (words.front() == "layout-check" || monkey)) {
        privateHome.emplace();
        // Unpaced fixed steps: the walk takes as long as its frames draw, not as long as a player would wait.
        if (options.frames == 0)
            options.frames = kLayoutCheckFrameLimit;
        if (!privateHome->made()) {
            std::fprintf(stderr, "wakeloop-lab: no temporary data home can be made for the %s\n",
                         monkey ? "monkey" : "layout check");
            return 1;
        }
    }

    // Analytics makes the real crash reporter whenever crash reporting is switched on, as in the game.
    TelemetryCrashReporting::setFactory(TelemetryCrashReporter::factory());
    // The screens above the shell answer its questions, as in the game.
    installGameScreens();
    platform::DeviceProfile::setCurrent(options.device);
    if (profile)
        GlobalSettings::sharedInstance()->setCurrentProfile(*profile);

    if (!words.empty() && words.front() == "dump") {
        if (words.size() != 2)
            return usageError("dump wants one report, such as 'dump settings'", extras);
        const LabDump* dump = findLabDump(words[1].c_str());
        if (!dump)
            return usageError("no report '" + words[1] + "' (wakeloop-lab --list names them)", extras);
        if (!dump->needsEngine)
            return printLabDump(*dump, stdout);
        return onEngine(options, "report", [dump] { return printLabDump(*dump, stdout); });
    }
    if (!words.empty() && words.front() == "beta") {
        if (words.size() == 2 && words[1] == "session")
            return runBetaSession(stdout);
        if (words.size() == 3 && words[1] == "takeoff")
            return runBetaTakeOff(words[2], stdout);
        return usageError("beta wants 'session' or 'takeoff TOKEN'", extras);
    }
    if (!words.empty() && words.front() == "cloud") {
        if (words.size() != 3 || (words[1] != "upload" && words[1] != "download") ||
            (words[2] != "0" && words[2] != "1" && words[2] != "2"))
            return usageError("cloud wants 'upload' or 'download' and a profile 0 to 2", extras);
        return onEngine(options, "copy", [&words] {
            const int code = runCloudCopy(words[1] == "upload", words[2][0] - '0', stdout);
            GlobalDataManager::destroy();
            return code;
        });
    }
    if (!words.empty() && words.front() == "serve") {
        if (words.size() != 1)
            return usageError("serve takes no words, only --port N", extras);
        return runServe(port, stdout);
    }
    if (!words.empty() && words.front() == "crash") {
        if (words.size() != 2 || runCrash(words[1], stdout) == 2)
            return usageError("crash wants 'segv', 'abort', 'throw' or 'overflow'", extras);
        return 1;
    }
    if (!words.empty() && words.front() == "analytics") {
        if (words.size() != 2 || words[1] != "send")
            return usageError("analytics wants 'send'", extras);
        return runAnalyticsSend(stdout);
    }
    if (words.size() == 2 && words[0] == "share" && words[1] == "queue") {
        printShareQueue(stdout);
        return 0;
    }
    const std::string name = words.empty() ? "title" : words.front();
    const LabScene* entry = findLabScene(name.c_str());
    if (!entry)
        return usageError("no scene '" + name + "' (wakeloop-lab --list names them)", extras);
    const std::vector<std::string> sceneWords(words.begin() + (words.empty() ? 0 : 1), words.end());
    if (entry->takeArguments) {
        if (!entry->takeArguments(sceneWords, error))
            return usageError(error, extras);
    } else if (!sceneWords.empty()) {
        return usageError("one scene at a time, not also '" + sceneWords.front() + "'", extras);
    }

    VLEngineHost host(options);
    if (!bundleIsThere())
        return 1;
    std::optional<LabApplication> application;
    VLDirectorDisplayLink* director = nullptr;
    if (entry->inApplication) {
        application.emplace(host);
        if (application->delegate().application())
            director = host.director();
    } else {
        director = AppDelegate::setUpEngine(host);
    }
    if (!director) {
        std::fprintf(stderr, "wakeloop-lab: no OpenGL ES 2.0 context can be had on this display; see the log "
                             "line above for the driver's reason\n");
        return 1;
    }
    // The loading screen that would register the career's archive classes and load the menus' sheets never
    // shows; the gallery's pages read and save the career and show the menus all the same.
    registerCareerCoders();
    LoadingScreenLayer::preloadSheets();
    VLScene* scene = entry->make();
    if (!scene) {
        std::fprintf(stderr, "wakeloop-lab: the scene '%s' cannot be built; see the log\n", name.c_str());
        return 1;
    }
    // The application's loading screen is replaced before its first frame.
    if (application)
        director->replaceScene(scene);
    else
        director->runWithScene(scene);
    LabLayoutCheck::setFinish([&host] { host.loop().requestQuit(); });
    LabMonkey::setFinish([&host] { host.loop().requestQuit(); });
    LabShareScene::setFinish([&host] { host.loop().requestQuit(); }, host.options().screenshot);
    const bool shotWritten = host.run();
    LabLayoutCheck::setFinish(nullptr);
    LabMonkey::setFinish(nullptr);
    LabShareScene::setFinish(nullptr);
    application.reset();
    const int status = host.exitStatus(shotWritten);
    if (entry->make == &LabMonkey::scene) {
        const bool loads = LabMonkey::faults() == 0 && LabMonkey::savesLoad();
        if (status == 0 && LabMonkey::faults() == 0)
            std::printf("monkey: nothing found\n");
        return status == 0 && loads ? 0 : 1;
    }
    return status == 0 && entry->make == &LabLayoutCheck::scene && LabLayoutCheck::reports() > 0 ? 1 : status;
}
