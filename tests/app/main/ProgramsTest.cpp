// The built programs as a person or a CI job starts and stops them: without a bundle, and ended by a signal.
#include "ForkedChild.h"
#include "TempDir.h"
#include "support/ScopedEnv.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/AutoreleasePool.h"
#include "platform/core/Defaults.h"
#include "platform/core/Paths.h"
#include "platform/core/PngImage.h"
#include "platform/core/PropertyValue.h"
#include "sharing/core/SHR.h"
#include "sharing/core/SHRConfiguration.h"
#include "sharing/core/SHRItem.h"
#include "sharing/core/SharingPUConfigurator.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <sched.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// A program of the build, started with some variables of the environment changed (and through `launcher`,
// words before the program's path, when given; in `directory` when given), its stdout and stderr read as
// they come.
class Program {
public:
    Program(const std::string& name, const std::vector<std::string>& arguments,
            const std::map<std::string, std::string>& environment,
            const std::vector<std::string>& launcher = {}, const std::string& directory = {}) {
        int pipeFds[2];
        if (::pipe2(pipeFds, O_CLOEXEC) != 0)
            return;
        std::vector<std::string> words = launcher;
        words.push_back(platform::Paths::executableDir() + "/" + name);
        words.insert(words.end(), arguments.begin(), arguments.end());
        // Everything the child needs is made before the fork: between the fork and the exec a child of this
        // threaded program may not allocate or take a lock, which another thread may have held at the fork.
        std::vector<std::string> changes;
        for (const auto& [variable, value] : environment)
            changes.push_back(variable + "=" + value);
        std::vector<std::string> variables = environmentWith(changes);
        const std::vector<char*> argv = execList(words);
        const std::vector<char*> envp = execList(variables);
        _pid = ::fork();
        if (_pid == 0) {
            // A test program started as a shell's background job ignores SIGINT, and a program started
            // ignoring a signal rightly goes on ignoring it: the program under test starts as a terminal's
            // would.
            ::signal(SIGINT, SIG_DFL);
            ::signal(SIGTERM, SIG_DFL);
            ::dup2(pipeFds[1], STDOUT_FILENO);
            ::dup2(pipeFds[1], STDERR_FILENO);
            if (!directory.empty() && ::chdir(directory.c_str()) != 0)
                ::_exit(126);
            ::execve(argv.front(), argv.data(), envp.data());
            ::_exit(127);
        }
        ::close(pipeFds[1]);
        _output = pipeFds[0];
    }
    ~Program() {
        if (_pid > 0) {
            ::kill(_pid, SIGKILL);
            ::waitpid(_pid, nullptr, 0);
        }
        if (_output >= 0)
            ::close(_output);
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Reads until `text` has come; false when the output ended first.
    bool waitFor(const std::string& text) {
        while (_text.find(text) == std::string::npos)
            if (!readMore())
                return false;
        return true;
    }

    void signal(int number) { ::kill(_pid, number); }
    pid_t pid() const { return _pid; }

    // Reads the rest and waits for the end: the exit status as a shell gives it (128 + the signal that
    // killed it).
    int finish() {
        while (readMore()) {
        }
        const ChildEnd end = waitForChild(std::exchange(_pid, -1));
        return end.exited ? end.status : 128 + end.signal;
    }

    const std::string& output() const { return _text; }

private:
    // False at the end of the output.
    bool readMore() {
        if (_output < 0)
            return false;
        char buffer[4096];
        ssize_t n = 0;
        while ((n = ::read(_output, buffer, sizeof buffer)) < 0 && errno == EINTR) {
        }
        if (n <= 0)
            return false;
        _text.append(buffer, static_cast<std::size_t>(n));
        return true;
    }

    pid_t _pid = -1;
    int _output = -1;
    std::string _text;
};

// A data folder of its own, for a program's saves.
std::map<std::string, std::string> homeIn(const TempDir& dir) {
    return {{"XDG_DATA_HOME", dir.path("data")},
            {"XDG_STATE_HOME", dir.path("state")},
            {"XDG_CONFIG_HOME", dir.path("config")},
            {"XDG_CACHE_HOME", dir.path("cache")}};
}

// The sharing kit configured as the game configures it, for one test: the configuration belongs to the
// process, which refuses a second one, so it is forgotten after the test.
class ConfiguredSharingKit {
public:
    ConfiguredSharingKit() {
        SHRConfiguration::sharedInstanceWithConfigurator(RefPtr<SharingPUConfigurator>::make().get());
    }
    ~ConfiguredSharingKit() {
        SHR::purgeCurrentHelper();
        SHRConfiguration::purgeSharedInstance();
    }
    ConfiguredSharingKit(const ConfiguredSharingKit&) = delete;
    ConfiguredSharingKit& operator=(const ConfiguredSharingKit&) = delete;
};

// The names of what a folder holds, for a message.
std::string contentsOf(const std::string& folder) {
    std::string names;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored))
        names += entry.path().filename().string() + " ";
    return names;
}

} // namespace

// SIGTERM (a CI job's time limit) and SIGINT (Ctrl+C) end every program within a frame or two of its loop,
// headless runs with a frame limit too, through the quit a closed window takes: the game and the lab save on
// it. Their saves hold text that is not UTF-8 (which used to stop every save), so that the quit's save shows
// on disk: the text comes back mended only from a save that went through.
TEST(ProgramsTest, ASignalEndsEveryProgramThroughItsQuitWithTheLastSave) {
    const struct {
        const char* program;
        std::vector<std::string> arguments;
        const char* running; // a line the program prints once it runs its frames
        int signal;
        bool saves;
    } cases[] = {
        {"wakeloop", {"--frames", "1000000"}, "\"Touch to Start\"", SIGTERM, true},
        {"wakeloop-lab",
         {"race", "--mode", "career", "--event", "0,0", "--autopilot", "--frames", "1000000"},
         "race: frame 120,",
         SIGTERM,
         true},
        {"engine-demo", {"--frames", "1000000"}, "window ", SIGINT, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        TempDir home;
        const std::string defaults = home.path("data/wakeloop/defaults.plist");
        const auto bytes =
            platform::PropertyValue(platform::PropertyValue::Dictionary{{"cafX", "cafX"}}).toBinaryPlist();
        ASSERT_TRUE(bytes);
        std::string latin1(bytes->begin(), bytes->end());
        for (std::size_t at; (at = latin1.find("cafX")) != std::string::npos;)
            latin1[at + 3] = '\xE9';
        std::filesystem::create_directories(home.path("data/wakeloop"));
        ASSERT_TRUE(platform::AtomicFile::write(defaults, latin1));

        Program program(c.program, c.arguments, homeIn(home));
        ASSERT_TRUE(program.waitFor(c.running)) << program.output();
        // A race saves the story as it enters: the old file goes back, so that only the quit's save can
        // write the key in its new form.
        ASSERT_TRUE(platform::AtomicFile::write(defaults, latin1));
        program.signal(c.signal);
        EXPECT_EQ(program.finish(), 128 + c.signal) << program.output();
        EXPECT_NE(program.output().find("quitting on signal " + std::to_string(c.signal)), std::string::npos)
            << program.output();
        if (c.saves) {
            const platform::Defaults saved(defaults);
            EXPECT_EQ(saved.stringForKey("caf\xEF\xBF\xBD"), "caf\xEF\xBF\xBD") << program.output();
        }
    }
}

// Started by a process that had run a while before it handed over to the program (./run execs the game once
// it has built it), the game and the lab count "Touch to Start" from the program's own start: never more
// than it can have run, though the process began three seconds before.
TEST(ProgramsTest, TheStartTimeLoggedIsTheProgramsOwnHoweverItWasLaunched) {
    const struct {
        const char* program;
        std::vector<std::string> arguments;
    } cases[] = {
        {"wakeloop", {"--frames", "30"}},
        {"wakeloop-lab", {"monkey", "--seed", "1", "--frames", "30"}},
    };
    constexpr auto kWaitBeforeExec = std::chrono::seconds(3);
    const std::string logged = "\"Touch to Start\" ";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        TempDir home;
        const auto launched = Clock::now();
        Program program(
            c.program, c.arguments, homeIn(home),
            {"/bin/sh", "-c", "sleep " + std::to_string(kWaitBeforeExec.count()) + "; exec \"$0\" \"$@\""});
        ASSERT_TRUE(program.waitFor(" s after the program started")) << program.output();
        const std::chrono::duration<double> ranAtMost = Clock::now() - launched - kWaitBeforeExec;
        const std::size_t at = program.output().find(logged);
        ASSERT_NE(at, std::string::npos) << program.output();
        const double seconds = std::strtod(program.output().c_str() + at + logged.size(), nullptr);
        EXPECT_GT(seconds, 0) << program.output();
        EXPECT_LE(seconds, ranAtMost.count() + 0.001) << "(logged to the millisecond) " << program.output();
        EXPECT_EQ(program.finish(), 0) << program.output();
    }
}

// The threads of a running program whose names begin with `prefix`.
int threadsNamed(pid_t pid, const std::string& prefix) {
    int count = 0;
    std::error_code ec;
    for (const auto& task :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        std::string name;
        if (platform::AtomicFile::read(task.path().string() + "/comm", name) && name.starts_with(prefix))
            ++count;
    }
    return count;
}

// The processors this process and the programs it starts may run on, which Mesa's software rasteriser
// counts to choose its threads (none on one); std::thread::hardware_concurrency counts the machine's.
int processorsToRunOn() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    return ::sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? CPU_COUNT(&allowed) : 1;
}

// Mesa's software rasteriser frees a fence once its count shows that every one of its threads has signalled
// it, while the last of them may still be letting go of the fence's mutex. Every program keeps the driver's
// threads and frees no fence under them: with a probe that holds back each rasteriser thread's unlock after
// its wake-up call by two milliseconds, no unlock comes after its mutex's destroy, since the programs' own
// destroy waits for it. Run on one processor (pinned, say), where the driver would start none, the programs
// get two threads as a player's LP_NUM_THREADS gives them, which they keep.
TEST(ProgramsTest, TheSoftwareRasteriserKeepsItsThreadsAndNoFenceIsFreedUnderThem) {
    const struct {
        const char* program;
        std::vector<std::string> arguments;
        const char* running;
    } cases[] = {
        {"wakeloop", {"--frames", "300"}, "\"Touch to Start\""},
        {"wakeloop-lab",
         {"race", "--mode", "arcade", "--opponents", "5", "--autopilot", "--frames", "300"},
         "race: frame 120,"},
        {"engine-demo", {"bunnymark", "--frames", "300"}, "window "},
    };
    ScopedEnv scoped;
    scoped.set("LP_NUM_THREADS", processorsToRunOn() > 1 ? nullptr : "2");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        TempDir home;
        auto environment = homeIn(home);
        environment["LD_PRELOAD"] = WAKELOOP_FENCE_UNLOCK_PROBE;
        environment["FENCE_PROBE_DELAY_US"] = "2000";
        Program program(c.program, c.arguments, environment);
        ASSERT_TRUE(program.waitFor(c.running)) << program.output();
        if (program.output().find("llvmpipe") == std::string::npos)
            GTEST_SKIP() << "not on Mesa's software rasteriser: " << program.output();
        EXPECT_GT(threadsNamed(program.pid(), "llvmpipe"), 0) << program.output();
        EXPECT_EQ(program.finish(), 0) << program.output();
        const std::size_t at = program.output().find("fence probe: ");
        ASSERT_NE(at, std::string::npos) << program.output();
        unsigned long afterDestroy = 0, heldBack = 0;
        ASSERT_EQ(std::sscanf(program.output().c_str() + at,
                              "fence probe: %lu unlocks after a destroy, %lu unlocks held back",
                              &afterDestroy, &heldBack),
                  2)
            << program.output();
        EXPECT_EQ(afterDestroy, 0u) << program.output();
        EXPECT_GT(heldBack, 0u) << "no rasteriser thread signalled a fence: " << program.output();
    }

    SCOPED_TRACE("with LP_NUM_THREADS=2");
    scoped.set("LP_NUM_THREADS", "2");
    TempDir home;
    Program program("wakeloop-lab", {"race", "--frames", "1000000"}, homeIn(home));
    ASSERT_TRUE(program.waitFor("race: frame 120,")) << program.output();
    EXPECT_EQ(threadsNamed(program.pid(), "llvmpipe"), 2) << program.output();
}

// Without its asset bundle, or with one the build did not finish, a program says what is missing in one line
// and ends with status 1 before it opens a window, rather than showing a black one.
TEST(ProgramsTest, AMissingOrIncompleteBundleIsOneLineAndAFailure) {
    TempDir dir;
    std::filesystem::create_directories(dir.path("bundle"));
    ASSERT_TRUE(platform::AtomicFile::write(dir.path("bundle/Info.plist"), std::string("<plist/>")));
    const struct {
        const char* program;
        std::vector<std::string> arguments;
        std::string bundle;
        std::string said;
    } cases[] = {
        {"wakeloop", {"--frames", "5"}, "/nonexistent", "no asset bundle at /nonexistent: "},
        {"wakeloop",
         {"--frames", "5", "--device", "tablet"},
         dir.path("bundle"),
         "the asset bundle at " + dir.path("bundle") + " is incomplete, without splash_ipad.png: "},
        {"wakeloop-lab",
         {"title", "--frames", "5"},
         dir.path("empty"),
         "no asset bundle at " + dir.path("empty")},
        {"engine-demo", {"--frames", "5"}, "/nonexistent", "no asset bundle at /nonexistent: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program + std::string(" ") + c.bundle);
        TempDir home;
        auto environment = homeIn(home);
        environment["WAKELOOP_BUNDLE"] = c.bundle;
        Program program(c.program, c.arguments, environment);
        EXPECT_EQ(program.finish(), 1) << program.output();
        EXPECT_NE(program.output().find(c.said), std::string::npos) << program.output();
        EXPECT_NE(program.output().find("./run"), std::string::npos)
            << "how to build it: " << program.output();
        EXPECT_EQ(program.output().find("window"), std::string::npos) << program.output();
    }
}

// A tweet queued offline by an earlier run, with the login it was made with, and no service address set (the
// default): the game starts, runs its frames and ends cleanly, its replay finding the image host out of
// reach, and the share still waits for a start that can send it.
TEST(ProgramsTest, AQueuedTweetLetsTheGameStartWithoutServiceAddresses) {
    TempDir home;
    auto environment = homeIn(home);
    // The kit of this test writes the queue and the login where the game will read them.
    ScopedEnv scoped;
    for (const auto& [variable, value] : environment)
        scoped.set(variable, value.c_str());
    for (const char* variable : {"WAKELOOP_TWITTER_URL", "WAKELOOP_IMAGEHOST_URL", "WAKELOOP_SHORTENER_URL"})
        scoped.set(variable, nullptr);
    AutoreleasePool pool;
    const ConfiguredSharingKit kit;
    SHR::setAuthValue("at", "accessKey", "SHRTwitter");
    SHR::setAuthValue("as", "accessSecret", "SHRTwitter");
    SHRItem* item = SHRItem::image(platform::PngImage(16, 16), "Check out Wakeloop on iOS!");
    item->setCustomValue("Check out Wakeloop on iOS!", "status");
    ASSERT_TRUE(SHR::addToOfflineQueue(item, "SHRTwitter"));

    environment["WAKELOOP_NETWORK"] = "connected";
    Program program("wakeloop", {"--frames", "200"}, environment);
    EXPECT_EQ(program.finish(), 0) << program.output();
    EXPECT_NE(program.output().find("Twitter cannot be reached"), std::string::npos) << program.output();
    EXPECT_EQ(SHR::getOfflineQueueList().size(), 1u);
}

// A damaged save is moved aside and the player told so on screen, naming the copy; a click on "Ok" or
// Return answers the notice, and neither reaches "Touch to Start" behind it.
TEST(ProgramsTest, ADamagedSaveIsToldOnScreenAndTheNoticeIsAnsweredByAClickOrAKey) {
    const std::vector<std::string> answers[] = {
        {"--click", "480,520@60"},
        {"--press", "Return@60", "--release", "Return@62"},
    };
    for (const auto& answer : answers) {
        SCOPED_TRACE(answer.front());
        TempDir home;
        std::filesystem::create_directories(home.path("data/wakeloop"));
        ASSERT_TRUE(platform::AtomicFile::write(home.path("data/wakeloop/defaults.plist"),
                                                std::string("not a property list")));
        std::vector<std::string> arguments{"--frames", "100"};
        arguments.insert(arguments.end(), answer.begin(), answer.end());
        Program program("wakeloop", arguments, homeIn(home));
        EXPECT_EQ(program.finish(), 0) << program.output();
        const std::string& said = program.output();
        EXPECT_NE(
            said.find("notice: Your save defaults.plist could not be read, so the game starts afresh. A "
                      "copy of it was kept as defaults.plist.corrupt-"),
            std::string::npos)
            << said;
        EXPECT_NE(said.find("notice answered"), std::string::npos) << said;
        EXPECT_EQ(said.find("screen: title"), std::string::npos)
            << "the answer went past the notice: " << said;
    }
}

// Every way out of every program, before its loop and right after it: a refused argument or scene, a missing
// bundle or display, a report, a quick quit. Each ends with its own status and no crash; no thread of ours is
// left running as main returns (the programs' end names any in the log, so that a worker left under the
// statics' destruction shows in every run, not only in the runs it crashes); nothing is written outside the
// XDG folders (the working folder and the home stay empty). A lab scene refused after the services started
// used to leave the analytics queue running through the statics' destruction: a crash, or the keychain
// written under a garbage name into the working folder, in a quarter of the runs on one core.
TEST(ProgramsTest, EveryWayOutOfEveryProgramEndsWithItsStatusAndNoWorkerLeftRunning) {
    const struct {
        const char* program;
        std::vector<std::string> arguments;
        std::map<std::string, std::string> environment;
        int status;
        int runs = 1;
    } cases[] = {
        {"wakeloop", {"--bogus"}, {}, 2},
        {"wakeloop", {"--version"}, {}, 0},
        {"wakeloop", {"--frames", "5"}, {{"WAKELOOP_BUNDLE", "/nonexistent"}}, 1},
        {"wakeloop", {"--frames", "5"}, {{"SDL_VIDEODRIVER", "no-such-driver"}}, 1},
        {"wakeloop", {"--frames", "1"}, {}, 0},
        {"wakeloop", {"--frames", "3"}, {}, 0},
        {"wakeloop", {"--click", "480,320@10", "--frames", "40"}, {}, 0},
        {"wakeloop-lab", {"--bogus"}, {}, 2},
        {"wakeloop-lab", {"no-such-scene"}, {}, 2},
        {"wakeloop-lab", {"race", "--event", "3,99"}, {}, 1, 3},
        {"wakeloop-lab", {"race", "--mode", "career", "--event", "3,99"}, {}, 1, 3},
        {"wakeloop-lab", {"title", "--frames", "5"}, {{"WAKELOOP_BUNDLE", "/nonexistent"}}, 1},
        {"wakeloop-lab", {"race", "--frames", "5"}, {{"SDL_VIDEODRIVER", "no-such-driver"}}, 1},
        {"wakeloop-lab", {"title", "--frames", "1"}, {}, 0},
        {"wakeloop-lab", {"race", "--mode", "licence", "--licence", "0", "--frames", "2"}, {}, 0},
        {"wakeloop-lab", {"dump", "profile"}, {}, 0},
        {"wakeloop-lab", {"dump", "sharing"}, {}, 0},
        {"wakeloop-lab", {"share", "mail", "--frames", "2"}, {}, 0},
        {"wakeloop-lab", {"beta", "session"}, {}, 0},
        {"engine-demo", {"--bogus"}, {}, 2},
        {"engine-demo", {"no-such-scene"}, {}, 2},
        {"engine-demo", {"--frames", "5"}, {{"WAKELOOP_BUNDLE", "/nonexistent"}}, 1},
        {"engine-demo", {"--frames", "5"}, {{"SDL_VIDEODRIVER", "no-such-driver"}}, 1},
        {"engine-demo", {"sounds", "--frames", "2"}, {}, 0},
        {"tmxdump", {}, {}, 2},
        {"tmxdump", {"/nonexistent.tmx"}, {}, 1},
    };
    for (const auto& c : cases) {
        std::string command = c.program;
        for (const std::string& word : c.arguments)
            command += " " + word;
        for (const auto& [variable, value] : c.environment)
            command = variable + "=" + value + " " + command;
        SCOPED_TRACE(command);
        for (int run = 0; run < c.runs; ++run) {
            TempDir home;
            std::filesystem::create_directories(home.path("working"));
            std::filesystem::create_directories(home.path("home"));
            auto environment = homeIn(home);
            environment["HOME"] = home.path("home");
            for (const auto& [variable, value] : c.environment)
                environment[variable] = value;
            Program program(c.program, c.arguments, environment, {}, home.path("working"));
            EXPECT_EQ(program.finish(), c.status) << program.output();
            EXPECT_EQ(program.output().find("still run as the program ends"), std::string::npos)
                << program.output();
            EXPECT_EQ(program.output().find("Sanitizer"), std::string::npos) << program.output();
            EXPECT_EQ(program.output().find("runtime error"), std::string::npos) << program.output();
            EXPECT_EQ(contentsOf(home.path("working")), "") << program.output();
            EXPECT_EQ(contentsOf(home.path("home")), "") << program.output();
        }
    }
}
