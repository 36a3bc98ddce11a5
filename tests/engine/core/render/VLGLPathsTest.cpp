// Both GL paths a player can get on X11 draw the same frame. The engine demo's sprites scene (batched sprites
// of the boat sheet in BGRA textures, scaled and flipped, over a row of water tiles, with a label) runs in a
// window of a private X server (Xvfb), once through EGL and once on the default path, GLX, as a player's
// program would: the window's own context, the log line of the path taken, the screenshot read back before
// the swap.
#include "TempDir.h"
#include "platform/core/PngImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

bool onPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');)
        if (!folder.empty() && ::access((folder + "/" + program).c_str(), X_OK) == 0)
            return true;
    return false;
}

// Runs `argv` with `environment`, its output into `logFile`; the pid, or -1.
pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
            const std::string& logFile, bool searchPath) {
    std::vector<char*> args, env;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const std::string& e : environment)
        env.push_back(const_cast<char*>(e.c_str()));
    env.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = -1;
    const int failed = searchPath ? posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), env.data())
                                  : posix_spawn(&pid, args[0], &actions, nullptr, args.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    return failed ? -1 : pid;
}

std::vector<std::string> currentEnvironment() {
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e)
        environment.emplace_back(*e);
    return environment;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A private X server on a display number it picks itself, stopped with the object.
class XServer {
public:
    ~XServer() {
        if (_pid > 0) {
            ::kill(_pid, SIGTERM);
            ::waitpid(_pid, nullptr, 0);
        }
    }

    // The display (":N") once the server takes connections, or nullopt when it ended before.
    std::optional<std::string> start(const std::string& logFile) {
        int ready[2];
        if (::pipe(ready) != 0)
            return std::nullopt;
        // The server writes its display number to the pipe once it takes connections.
        _pid = spawn({"Xvfb", "-displayfd", std::to_string(ready[1]), "-screen", "0", "1280x720x24",
                      "-nolisten", "tcp"},
                     currentEnvironment(), logFile, true);
        ::close(ready[1]);
        std::string number;
        char c = 0;
        while (_pid > 0 && ::read(ready[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close(ready[0]);
        if (c != '\n' || number.empty())
            return std::nullopt;
        return ":" + number;
    }

private:
    pid_t _pid = -1;
};

struct DemoRun {
    int exitCode = -1;
    std::string log;
};

// The sprites scene for a few frames in a window of `display` on the path WAKELOOP_GL asks (`path` "egl" or
// "glx"; empty: the default).
DemoRun drawSprites(const std::string& display, const std::string& path, const std::string& shot,
                    const std::string& logFile) {
    std::vector<std::string> environment;
    for (const std::string& e : currentEnvironment())
        if (!e.starts_with("SDL_VIDEODRIVER=") && !e.starts_with("DISPLAY=") &&
            !e.starts_with("WAKELOOP_GL=") && !e.starts_with("WAKELOOP_LOG_LEVEL="))
            environment.push_back(e);
    environment.push_back("DISPLAY=" + display);
    if (!path.empty())
        environment.push_back("WAKELOOP_GL=" + path);
    environment.push_back("WAKELOOP_LOG_LEVEL=info");
    DemoRun run;
    const pid_t pid = spawn({WAKELOOP_ENGINE_DEMO, "sprites", "--frames", "20", "--screenshot", shot},
                            environment, logFile, false);
    int status = 0;
    if (pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        run.exitCode = WEXITSTATUS(status);
    run.log = readFile(logFile);
    return run;
}

} // namespace

TEST(VLGLPathsTest, EglAndGlxDrawTheSameFrameInAnX11Window) {
    if (!onPath("Xvfb"))
        GTEST_SKIP() << "no Xvfb (Debian package xvfb)";
    TempDir dir;
    XServer server;
    const std::optional<std::string> display = server.start(dir.path("xvfb.log"));
    ASSERT_TRUE(display) << "Xvfb did not start: " << readFile(dir.path("xvfb.log"));

    // EGL as asked, and GLX as a player on X11 gets it without asking.
    struct Case {
        std::string asked, logged;
    };
    std::vector<platform::PngImage> frames;
    for (const Case& c : {Case{"egl", "GL through EGL: WAKELOOP_GL=egl"},
                          Case{"", "GL through GLX: the faster path on X11"}}) {
        const std::string name = c.asked.empty() ? "default" : c.asked;
        const std::string shot = dir.path(name + ".png");
        const DemoRun run = drawSprites(*display, c.asked, shot, dir.path(name + ".log"));
        ASSERT_EQ(run.exitCode, 0) << run.log;
        if (run.log.find("GL through EGL: GLX offers no OpenGL ES 2 profile") != std::string::npos)
            GTEST_SKIP() << "this X server's GLX offers no OpenGL ES 2 profile: EGL is the only path";
        EXPECT_NE(run.log.find(c.logged), std::string::npos) << run.log;
        EXPECT_NE(run.log.find("window 960x640 on x11"), std::string::npos) << run.log;
        std::string error;
        std::optional<platform::PngImage> image = platform::PngImage::read(shot, &error);
        ASSERT_TRUE(image) << error;
        frames.push_back(std::move(*image));
    }

    // Mesa may draw an unrotated quad on its fast linear path on one surface and through the general
    // rasteriser on the other; the two round alike but for a texel picked across a boundary now and then.
    const platform::PngImage& egl = frames[0];
    const platform::PngImage& glx = frames[1];
    ASSERT_EQ(egl.width, glx.width);
    ASSERT_EQ(egl.height, glx.height);
    int differing = 0, worst = 0;
    for (std::size_t i = 0; i < egl.pixels.size(); i += 4) {
        int difference = 0;
        for (std::size_t c = 0; c < 3; ++c)
            difference = std::max(difference, std::abs(int(egl.pixels[i + c]) - int(glx.pixels[i + c])));
        worst = std::max(worst, difference);
        differing += difference > 2;
    }
    const int pixels = egl.width * egl.height;
    // Two blank windows would agree too: the scene must be there.
    int unlikeTheCorner = 0;
    for (std::size_t i = 0; i < egl.pixels.size(); i += 4)
        unlikeTheCorner += std::memcmp(&egl.pixels[i], &egl.pixels[0], 3) != 0;
    EXPECT_GT(unlikeTheCorner, pixels / 4) << "the frame is nearly one colour";
    EXPECT_LE(differing, pixels / 1000) << "of " << pixels << " pixels, the worst by " << worst;
}
