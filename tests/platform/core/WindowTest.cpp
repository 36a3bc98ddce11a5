/*
 * Opens small offscreen windows and checks what comes of them: the pixels of a presented frame,
 * the logged choice of GL path, and the order in which a frame loop calls back. The loops get a
 * fixed step and a number of frames, so that run() returns by itself and its times can be compared
 * exactly. A window is opened before its loop runs and lives until the test ends. SDL's event
 * queue and the environment are shared by the process, so the tests that use them clear or restore
 * them.
 */
#include "platform/core/Window.h"
#include "platform/core/FrameLoop.h"
#include "platform/core/Log.h"

#include "TempDir.h"

#include <GLES2/gl2.h>
#include <SDL.h>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

TEST(WindowTest, OffscreenFrameIsReadBackAsAScreenshot) {
    std::string error;
    auto window = platform::Window::open({"test", 64, 32}, &error);
    ASSERT_TRUE(window) << error;
    EXPECT_EQ(window->drawableWidth(), 64);
    EXPECT_EQ(window->drawableHeight(), 32);
    EXPECT_GE(window->depthBits(), 24);
    EXPECT_GE(window->stencilBits(), 8);

    // Red on the lower half, blue on the upper: proves the read-back is not upside down.
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    // GL counts rows from the bottom, so y 16 with height 16 covers rows 16 to 31 of 32, the upper
    // half. The scissor confines the second clear to it, and the lower half stays red.
    glScissor(0, 16, 64, 16);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);

    TempDir dir;
    // Asked for before present(), as the capture is taken from the next frame presented; its
    // success can be read only afterwards.
    window->captureNextPresent(dir.path("shot.png"));
    window->present();
    ASSERT_TRUE(window->lastCaptureSucceeded()) << window->lastCaptureError();
    const auto shot = platform::PngImage::read(dir.path("shot.png"));
    ASSERT_TRUE(shot);
    // The image counts rows from the top: row 2 lies in the blue half and row 30 in the red. Index
    // 2 is the blue channel, index 0 the red.
    EXPECT_EQ(shot->pixel(5, 2)[2], 255) << "top row is blue";
    EXPECT_EQ(shot->pixel(5, 30)[0], 255) << "bottom row is red";
}

// The offscreen driver has EGL alone: whatever WAKELOOP_GL asks, the window opens there, and the log says
// which path was taken and why, or what in the request could not be followed.
TEST(WindowTest, OffscreenTakesEglWhateverWakeloopGlAsks) {
    struct Case {
        const char* value;
        const char* logged;
    };
    const char* before = std::getenv("WAKELOOP_GL");
    // A copy, because changing the variable may invalidate `before`. The optional tells unset from
    // empty, so that the end of the test can restore either.
    const std::optional<std::string> kept = before ? std::optional<std::string>(before) : std::nullopt;
    for (const Case& c :
         {Case{nullptr, "GL through EGL: the only path of the offscreen video driver"},
          Case{"egl", "GL through EGL: WAKELOOP_GL=egl"},
          Case{"glx", "WAKELOOP_GL=glx, but GLX serves X11 alone and the video driver is offscreen"},
          Case{"vulkan", "WAKELOOP_GL='vulkan' is neither egl nor glx; ignored"}}) {
        if (c.value)
            ::setenv("WAKELOOP_GL", c.value, 1);
        else
            ::unsetenv("WAKELOOP_GL");
        // A new directory for each case, so that a line logged by an earlier case cannot satisfy a
        // later one.
        TempDir dir;
        // The log opens before the window because the choice of path is logged while the window
        // opens. It closes before the first check on the window, so that a failure there does not
        // leave it open.
        ASSERT_TRUE(platform::Log::openFile(dir.path("log")));
        std::string error;
        auto window = platform::Window::open({"test", 16, 16}, &error);
        platform::Log::closeFile();
        ASSERT_TRUE(window) << error;
        EXPECT_EQ(window->glPath(), platform::Window::GLPath::Egl) << (c.value ? c.value : "unset");
        std::ifstream in(dir.path("log"));
        std::stringstream log;
        log << in.rdbuf();
        EXPECT_NE(log.str().find(c.logged), std::string::npos) << log.str();
    }
    if (kept)
        ::setenv("WAKELOOP_GL", kept->c_str(), 1);
    else
        ::unsetenv("WAKELOOP_GL");
}

TEST(WindowTest, FixedStepLoopRunsExactlyItsFramesAtExactTimes) {
    std::string error;
    auto window = platform::Window::open({"test", 16, 16}, &error);
    ASSERT_TRUE(window) << error;
    platform::FrameLoop loop({0.25, 4});
    std::vector<double> stamps;
    std::vector<long> before;
    loop.setBeforeFrame([&](long frame) { before.push_back(frame); });
    loop.setFrameHandler([&](double t) { stamps.push_back(t); });
    loop.run();
    // Frame n gets n * 0.25, so the first is at 0 and the fourth at 0.75. A quarter is exact in
    // binary, which lets the doubles be compared with ==.
    EXPECT_EQ(stamps, (std::vector<double>{0.0, 0.25, 0.5, 0.75}));
    EXPECT_EQ(before, (std::vector<long>{0, 1, 2, 3}));
    EXPECT_EQ(loop.frameCount(), 4);
}

TEST(WindowTest, EventsPushedBeforeAFrameReachEveryObserverInOrderWithinThatFrame) {
    std::string error;
    auto window = platform::Window::open({"test", 16, 16}, &error);
    ASSERT_TRUE(window) << error;
    // Drops whatever is still queued, from opening the window or from earlier tests, so that the
    // only user events heard are those pushed below.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    platform::FrameLoop loop({1.0 / 60, 3});
    std::vector<std::string> heard;
    const auto user = [](long frame) {
        SDL_Event event{};
        event.type = SDL_USEREVENT;
        // Carries the frame's number, so that the record shows which frame's event was heard.
        // SDL_PushEvent copies the event, so a local one will do.
        event.user.code = static_cast<int>(frame);
        SDL_PushEvent(&event);
    };
    loop.setBeforeFrame(user);
    // Declared ahead of the first observer, which captures it by reference; its real value arrives
    // when the second observer is added, before the loop runs.
    platform::FrameLoop::ObserverToken second = 0;
    loop.addEventObserver([&](const SDL_Event& event) {
        if (event.type != SDL_USEREVENT)
            return;
        heard.push_back("first " + std::to_string(event.user.code));
        if (event.user.code == 1)
            loop.removeEventObserver(second); // falls silent at once, within this very event
    });
    second = loop.addEventObserver([&](const SDL_Event& event) {
        if (event.type == SDL_USEREVENT)
            heard.push_back("second " + std::to_string(event.user.code));
    });
    loop.setFrameHandler([&](double) { heard.push_back("frame"); });
    loop.run();
    // In frame 0 both observers hear the event, in the order they were added, before the frame
    // handler runs. In frame 1 the first removes the second before its turn, so "second 1" is
    // missing, and frame 2 has the first alone.
    EXPECT_EQ(heard, (std::vector<std::string>{"first 0", "second 0", "frame", "first 1", "frame", "first 2",
                                               "frame"}));
}

} // namespace
