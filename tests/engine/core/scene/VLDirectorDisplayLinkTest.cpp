/*
 * Checks the display side from the frame timing up to real pixels. The first tests drive the
 * director by hand with chosen time stamps and need no screen. The later ones open a GL view, hand
 * it to the director and then check sizes, coordinate conversion, file lookup, drawing, touches
 * and shutdown. The shared director, its creator function, the device profile and the file lookup
 * are global state, so tests purge or rebuild what they depend on, and the order of these steps
 * matters.
 */
#include "engine/core/scene/VLDirectorDisplayLink.h"

#include "engine/core/base/VLDescription.h"
#include "engine/core/files/VLFileUtils.h"
#include "engine/core/input/VLTouchDispatcher.h"
#include "engine/core/input/VLTouchOneByOneDelegate.h"
#include "engine/core/render/VLDrawingPrimitives.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/FrameLoop.h"

#include "engine/core/VLGLTestContext.h"

#include <GLES2/gl2ext.h>
#include <SDL.h>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

TEST(VLDisplayLinkTest, FrameIntervalIsWholeRefreshesOfTheAnimationInterval) {
    struct Case {
        double interval;
        int frameInterval;
    } cases[] = {{1.0 / 60, 1}, {1.0 / 30, 2}, {1.0 / 40, 1}, {1.0 / 20, 3}, {1.0 / 120, 1}, {0, 1}, {-1, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(VLDisplayLink::frameIntervalForAnimationInterval(c.interval), c.frameInterval)
            << c.interval;
}

// A director with a display link, no screen: frames are driven by hand with chosen time stamps.
class VLDirectorDisplayLinkTest : public ::testing::Test {
protected:
    void TearDown() override { VLDirector::purgeSharedDirector(); }
    // Declared before the director, so it is destroyed after it and still takes in objects
    // autoreleased while the director goes away.
    AutoreleasePool _pool;
    RefPtr<VLDirectorDisplayLink> _director = RefPtr<VLDirectorDisplayLink>::make();
};

TEST_F(VLDirectorDisplayLinkTest, TimeStepIsTheDifferenceOfLinkTimeStampsNeverNegative) {
    _director->startAnimation();
    struct Step {
        double timestamp;
        float dt;
    } steps[] = {
        {0.0, 0}, {1.0 / 60, 1.0f / 60}, {3.0 / 60, 2.0f / 60}, {2.0 / 60, 0}, {4.0 / 60, 2.0f / 60}};
    // The step back from 3/60 to 2/60 gives 0, yet the earlier stamp is remembered: the next step
    // is 4/60 - 2/60 = 2/60, not 1/60.
    for (const Step& s : steps) {
        _director->mainLoop(s.timestamp);
        EXPECT_FLOAT_EQ(_director->deltaTime(), s.dt) << "at " << s.timestamp;
    }
    // The request holds for one frame only. That frame's stamp is still recorded, so the next step
    // is 6/60 - 5/60.
    _director->setNextDeltaTimeZero(true);
    _director->mainLoop(5.0 / 60);
    EXPECT_EQ(_director->deltaTime(), 0.0f);
    _director->mainLoop(6.0 / 60);
    EXPECT_FLOAT_EQ(_director->deltaTime(), 1.0f / 60);
}

TEST_F(VLDirectorDisplayLinkTest, LinkRunsOnlyWhileAnimatingAndRestartsAtZero) {
    _director->mainLoop(1.0);
    EXPECT_EQ(_director->totalFrames(), 0u) << "no link, no frame";
    _director->startAnimation();
    _director->mainLoop(1.0);
    _director->mainLoop(1.5);
    EXPECT_EQ(_director->totalFrames(), 2u);
    _director->stopAnimation();
    EXPECT_FALSE(_director->isAnimating());
    _director->startAnimation();
    // Measured from the last stamp before the stop, this step would be 0.5 s, and the scene would
    // jump after a pause.
    _director->mainLoop(2.0);
    EXPECT_EQ(_director->deltaTime(), 0.0f) << "the first frame after a start has no time step";
}

TEST_F(VLDirectorDisplayLinkTest, NewAnimationIntervalAppliesToTheRunningLinkAndTheLoop) {
    // The loop ends by itself after three frames, which is why run() returns and the director
    // counts 3.
    platform::FrameLoop loop({1.0 / 60, 3});
    _director->setRunLoop(&loop);
    _director->startAnimation();
    ASSERT_NE(_director->displayLink(), nullptr);
    EXPECT_EQ(_director->displayLink()->frameInterval(), 1);
    _director->setAnimationInterval(1.0 / 30);
    EXPECT_TRUE(_director->isAnimating());
    // Both must follow the new interval: the link fires on every second refresh, and the loop
    // waits 2/60 s between frames.
    EXPECT_EQ(_director->displayLink()->frameInterval(), 2);
    EXPECT_DOUBLE_EQ(loop.interval(), 2.0 / 60);
    loop.run();
    EXPECT_EQ(_director->totalFrames(), 3u);
    EXPECT_FLOAT_EQ(_director->deltaTime(), 2.0f / 60);
    // The loop is a local variable that ends with this test, while the director lives until the
    // fixture is torn down, so the pointer is taken back first.
    _director->setRunLoop(nullptr);
}

TEST(VLGLViewTest, NoGLContextGivesNoViewInsteadOfACrash) {
    const char* saved = std::getenv("SDL_VIDEODRIVER");
    // Copied into a string because setenv may invalidate the pointer that getenv returned.
    const std::string restore = saved ? saved : "";
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    AutoreleasePool pool;
    EXPECT_EQ(VLGLView::viewWithFrame({{0, 0}, {32, 32}}), nullptr);
    // A variable that was not set is removed again rather than set to an empty string, because the
    // two are not the same to a reader of the environment.
    if (saved)
        setenv("SDL_VIDEODRIVER", restore.c_str(), 1);
    else
        unsetenv("SDL_VIDEODRIVER");
}

TEST(VLGLViewTest, PlainViewHasNoDepthSoTheDirectorTurnsTheDepthTestOffAndDiscardsNothing) {
    AutoreleasePool pool;
    // A director an earlier test left would be of another kind.
    VLDirector::purgeSharedDirector();
    // Must come before sharedDirector(), which creates its object with this function when none
    // exists. The cast below relies on getting that kind of director.
    VLDirector::setDefaultDirector(&VLDirectorDisplayLink::create);
    auto* director = static_cast<VLDirectorIOS*>(VLDirector::sharedDirector());
    VLGLView* view = VLGLView::viewWithFrame({{0, 0}, {16, 16}});
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->pixelFormat(), VLGLView::kEAGLColorFormatRGB565);
    EXPECT_EQ(VLGLView::convertZozazFormat(view->pixelFormat()), static_cast<GLenum>(GL_RGB565));
    EXPECT_EQ(VLGLView::convertZozazFormat(VLGLView::kEAGLColorFormatRGBA8),
              static_cast<GLenum>(GL_RGBA8_OES));
    // Nor does its surface carry depth or stencil buffers that nothing would test.
    GLint depthBits = -1, stencilBits = -1;
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
    EXPECT_EQ(depthBits, 0);
    EXPECT_EQ(stencilBits, 0);
    // Switched on beforehand, so that finding it off afterwards proves that setView() turned it
    // off.
    glEnable(GL_DEPTH_TEST);
    director->setView(view);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    VLGLShim::resetCounts();
    view->swapBuffers();
    EXPECT_EQ(VLGLShim::count(VLGLShim::Call::DiscardFramebuffer), 0u);
    VLDirector::purgeSharedDirector();
    VLDirector::setDefaultDirector(nullptr);
}

TEST(VLGLViewTest, SwitchingToRetinaLooksForTheHdFilesFromThenOn) {
    AutoreleasePool pool;
    platform::DeviceProfile::setCurrent(
        platform::DeviceProfile::forKind(platform::DeviceProfile::Kind::Retina));
    VLDirector::purgeSharedDirector();
    VLDirector::setDefaultDirector(&VLDirectorDisplayLink::create);
    auto* director = static_cast<VLDirectorIOS*>(VLDirector::sharedDirector());
    // Starts from a known scale of 1 and builds the search order for it, so the first check
    // doesn't depend on what earlier tests left behind.
    director->setContentScaleFactor(1);
    VLFileUtils::sharedFileUtils()->buildSearchResolutionsOrder();
    // Fetches the order again on each call, so it sees a list rebuilt by the scale change before
    // it.
    const auto hd = [] {
        const auto& order = VLFileUtils::sharedFileUtils()->searchResolutionsOrder();
        return std::find(order.begin(), order.end(), "iphonehd") != order.end();
    };
    EXPECT_FALSE(hd());
    director->setContentScaleFactor(2);
    EXPECT_TRUE(hd());
    director->setContentScaleFactor(1);
    EXPECT_FALSE(hd());
    VLDirector::purgeSharedDirector();
    VLDirector::setDefaultDirector(nullptr);
    VLFileUtils::sharedFileUtils()->buildSearchResolutionsOrder();
}

// The whole display side on an offscreen window: view, director, projection, frames, touches.
class VLDirectorOnScreenTest : public ::testing::Test {
protected:
    // The profile comes first because the view takes its pixel density from it: 48 by 32 points
    // become a surface of 96 by 64 pixels. The old director must be purged before the new creator
    // can take effect.
    void SetUp() override {
        platform::DeviceProfile::setCurrent(
            platform::DeviceProfile::forKind(platform::DeviceProfile::Kind::Retina));
        VLDirector::purgeSharedDirector();
        VLDirector::setDefaultDirector(&VLDirectorDisplayLink::create);
        _director = static_cast<VLDirectorDisplayLink*>(VLDirector::sharedDirector());
        _view = VLGLView::viewWithFrame({{0, 0}, {48, 32}}, VLGLView::kEAGLColorFormatRGB565,
                                        GL_DEPTH24_STENCIL8_OES);
        ASSERT_NE(_view, nullptr);
        _director->setView(_view);
    }
    void TearDown() override {
        VLDirector::purgeSharedDirector();
        VLDirector::setDefaultDirector(nullptr);
        // A test that switched to retina leaves the files looked up for it; the next director starts at one.
        VLFileUtils::sharedFileUtils()->buildSearchResolutionsOrder();
        VLFileUtils::sharedFileUtils()->purgeCachedEntries();
    }

    AutoreleasePool _pool;
    VLDirectorDisplayLink* _director = nullptr;
    // A plain pointer that keeps nothing alive. The pool holds the view at first, and the director
    // keeps it from setView() on.
    VLGLView* _view = nullptr;
};

TEST_F(VLDirectorOnScreenTest, ViewSizesTheWindowInPointsAndTheSurfaceInPixels) {
    EXPECT_EQ(_view->surfaceSize(), (CGSize{96, 64})) << "retina screen: two pixels per point";
    EXPECT_EQ(_director->winSize(), (CGSize{48, 32}));
    // Before retina is enabled the director counts one pixel per point, even though the surface
    // already has two. Enabling it changes this size to 96 by 64 and leaves the surface as it is.
    EXPECT_EQ(_director->winSizeInPixels(), (CGSize{48, 32}));
    EXPECT_TRUE(_director->enableRetinaDisplay(true));
    EXPECT_EQ(_director->winSizeInPixels(), (CGSize{96, 64}));
    EXPECT_EQ(_view->contentScaleFactor(), 2.0f);
    EXPECT_EQ(_view->convertPointFromViewToSurface({12, 8}), (CGPoint{24, 16}));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST)) << "a depth buffer turns the depth test on";
    GLint depthBits = 0, stencilBits = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
    EXPECT_GE(depthBits, 24);
    EXPECT_GE(stencilBits, 8);
    VLGLShim::resetCounts();
    _view->swapBuffers();
    EXPECT_EQ(VLGLShim::count(VLGLShim::Call::DiscardFramebuffer),
              _view->discardFramebufferSupported() ? 1u : 0u)
        << "the finished frame's depth is dropped where the driver allows";
}

TEST_F(VLDirectorOnScreenTest, DescriptionNamesTheSizeInPointsAndTheView) {
    std::string head = vlDescribe(_director);
    // Drops the closing ">" of the plain description, so the size and the view can be added before
    // a new one.
    head.pop_back();
    EXPECT_EQ(_director->description(), head + " | Size: 48 x 32, view = " + _view->description() + ">");
    EXPECT_EQ(_view->description(), vlDescribe(_view));
    _director->setView(nullptr);
    EXPECT_EQ(_director->description(), head + " | Size: 0 x 0, view = (null)>");
}

TEST_F(VLDirectorOnScreenTest, SwitchingRetinaSwitchesTheDensityOfTheFilesFound) {
    VLFileUtils* files = VLFileUtils::sharedFileUtils();
    // Keeps only the last part of the path, so the check doesn't depend on where the resources are
    // installed.
    const auto found = [files](const char* name) {
        return std::filesystem::path(files->fullPathForFilename(name)).filename().string();
    };
    _director->enableRetinaDisplay(false);
    EXPECT_EQ(found("zozazFont2.fnt"), "zozazFont2.fnt");
    ASSERT_TRUE(_director->enableRetinaDisplay(true));
    EXPECT_EQ(found("zozazFont2.fnt"), "zozazFont2-hd.fnt");
    _director->enableRetinaDisplay(false);
    EXPECT_EQ(found("zozazFont2.fnt"), "zozazFont2.fnt");
}

TEST_F(VLDirectorOnScreenTest, RetinaNeedsAScreenWithTwoPixelsPerPoint) {
    // The view was built for a retina screen, but the answer follows the profile that is current
    // at the time of the call. A refusal leaves the scale at 1.
    platform::DeviceProfile::setCurrent(
        platform::DeviceProfile::forKind(platform::DeviceProfile::Kind::Phone));
    EXPECT_FALSE(_director->enableRetinaDisplay(true));
    EXPECT_EQ(_director->contentScaleFactor(), 1.0f);
    EXPECT_TRUE(_director->enableRetinaDisplay(false)) << "already at one";
}

TEST_F(VLDirectorOnScreenTest, ViewAndGLPointsConvertBothWaysInEveryProjection) {
    _director->enableRetinaDisplay(true);
    for (int projection : {VLDirector::Projection2D, VLDirector::Projection3D}) {
        _director->setProjection(projection);
        // The perspective's inverse costs some float precision; a twentieth of a point is far below a pixel.
        const double tolerance = projection == VLDirector::Projection2D ? 0.001 : 0.05;
        // Two opposite corner areas, the centre and a point off both axes. For example, (12, 8)
        // becomes (12, 32 - 8) = (12, 24) in GL points and must come back as (12, 8).
        for (CGPoint view : {CGPoint{0, 0}, CGPoint{12, 8}, CGPoint{47, 31}, CGPoint{24, 16}}) {
            const CGPoint gl = _director->convertToGL(view);
            EXPECT_NEAR(gl.x, view.x, tolerance) << "projection " << projection;
            EXPECT_NEAR(gl.y, 32 - view.y, tolerance) << "GL points grow upwards";
            const CGPoint back = _director->convertToUI(gl);
            EXPECT_NEAR(back.x, view.x, tolerance);
            EXPECT_NEAR(back.y, view.y, tolerance);
        }
    }
}

// A scene that draws one green rectangle in points and counts how often it was asked to draw, so a
// test can check both the pixels and the number of frames.
class Outline : public VLNode {
public:
    void draw() override {
        vlDrawSolidRect({4, 4}, {20, 12}, {0, 1, 0, 1});
        ++draws;
    }
    int draws = 0;
};

TEST_F(VLDirectorOnScreenTest, FrameDrawsTheRunningSceneAndPresentsIt) {
    _director->enableRetinaDisplay(true);
    _director->setProjection(VLDirector::Projection2D);
    RefPtr<Outline> scene = RefPtr<Outline>::make();
    // Red background against a green rectangle: each pixel then has one channel full and the other
    // empty, and a missing or misplaced rectangle can't go unnoticed.
    glClearColor(1, 0, 0, 1); // the frame clears to this
    _director->runWithScene(scene.get());
    EXPECT_EQ(scene->draws, 1) << "the first frame is drawn at once";
    EXPECT_EQ(_director->runningScene(), scene.get());
    const platform::PngImage frame = _view->context()->readFramebuffer();
    // Has to hold before the loop below, which reads 96 pixels in each row.
    ASSERT_EQ(frame.width, 96);
    // Points (4..20, 4..12) are pixels (8..40, 8..24), counted from the bottom.
    int wrong = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 96; ++x) {
            // The upper bounds are exclusive: x runs from 8 to 39 and y from 8 to 23, which is 32
            // by 16 pixels for 16 by 8 points.
            const bool inside = x >= 8 && x < 40 && y >= 8 && y < 24;
            // The image has its top row first while y counts from the bottom, so y = 0 reads row
            // 63.
            const std::uint8_t* p = frame.pixel(x, 63 - y);
            // Inside, green must be at least 240 and red at most 15; outside, the other way round.
            // The margin allows for small differences in colour conversion.
            if ((inside ? p[1] : p[0]) < 240 || (inside ? p[0] : p[1]) > 15)
                ++wrong;
        }
    EXPECT_EQ(wrong, 0);
}

// Claims every touch offered to it by returning true, which is what makes the dispatcher send it
// the end of that touch as well. It records where the touch began, in GL points, and how many
// touches ended.
class Claimer : public Ref, public VLTouchOneByOneDelegate {
public:
    bool vlTouchBegan(VLTouch* touch, VLEvent*) override {
        began = VLDirector::sharedDirector()->convertToGL(touch->locationInView());
        return true;
    }
    void vlTouchEnded(VLTouch*, VLEvent*) override { ++ended; }
    // Lies outside the view, so a touch that never arrived can't pass for one at the origin.
    CGPoint began{-1, -1};
    int ended = 0;
};

TEST_F(VLDirectorOnScreenTest, MouseClickReachesTouchDelegatesInGLPoints) {
    _director->enableRetinaDisplay(true);
    _director->setProjection(VLDirector::Projection2D);
    RefPtr<Claimer> claimer = RefPtr<Claimer>::make();
    _director->touchDispatcher()->addTargetedDelegate(claimer.get(), 0, true);
    SDL_Event event{};
    event.type = SDL_MOUSEBUTTONDOWN;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.x = 24; // window pixels: 12 points from the left, 4 from the top
    event.button.y = 8;
    _view->handleEvent(event);
    // Only the type changes; the button and position stay as they were, so this is a release at
    // the place of the press.
    event.type = SDL_MOUSEBUTTONUP;
    _view->handleEvent(event);
    EXPECT_NEAR(claimer->began.x, 12, 0.01);
    // 8 window pixels are 4 points from the top, and GL points count from the bottom: 32 - 4 = 28.
    EXPECT_NEAR(claimer->began.y, 28, 0.01);
    EXPECT_EQ(claimer->ended, 1);
    _director->touchDispatcher()->removeDelegate(claimer.get());
}

TEST_F(VLDirectorOnScreenTest, EndFreesTheGLSideAndDropsTheView) {
    WeakRef<VLGLView> view(_view);
    // Lets go of the pool's hold on the view, so the director is the only owner left. Without this
    // the view would outlive end() and the last check would fail.
    _pool.drain();
    ASSERT_TRUE(view.get()) << "the director keeps its view";
    // Both checks after it are needed: the first shows that the director forgot the view, the
    // second that the view was really destroyed and not just detached.
    _director->end();
    EXPECT_EQ(_director->view(), nullptr);
    EXPECT_FALSE(view.get());
}

} // namespace
