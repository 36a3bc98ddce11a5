/*
 * Pushes SDL window and application events through a launched game and checks what they do to the
 * director, the saved defaults, the clock handling and the texture cache. The fixture records two
 * things: each lifecycle notification, and each time the delegate asks whether a race must pause.
 * A test pushes events, calls pump() to have them handled, then compares _heard and _asked with
 * the exact sequence expected. Both lists run on through a test, so later checks also see what
 * earlier steps left in them.
 */
#include "LaunchedGame.h"

#include "app/shell/RootViewController.h"
#include "engine/core/textures/VLTextureCache.h"
#include "engine/core/time/VLScheduler.h"
#include "platform/core/NotificationCenter.h"

#include "PrivateHome.h"

#include <chrono>
#include <string>
#include <vector>

namespace {

using platform::NotificationCenter;

class LifecycleTest : public LaunchedGame {
protected:
    void SetUp() override {
        // The base set-up runs before the subscriptions are made, so whatever it posts is not in
        // _heard.
        LaunchedGame::SetUp();
        // Each notification notes whether the director was paused when it arrived: after its handler.
        for (const char* name :
             {NotificationCenter::kWillResignActive, NotificationCenter::kDidBecomeActive,
              NotificationCenter::kDidEnterBackground, NotificationCenter::kWillEnterForeground,
              NotificationCenter::kWillTerminate, NotificationCenter::kDidReceiveMemoryWarning,
              NotificationCenter::kSignificantTimeChange})
            _subscriptions.push_back(
                NotificationCenter::defaultCenter().observe(name, [this](const platform::Notification& n) {
                    _heard.push_back(n.name + (_director->isPaused() ? " paused" : ""));
                }));
        // Takes the place of the game's own question: the test chooses the answer through
        // _inARunningRace, and the argument of each call is kept.
        AppDelegate::setPauseQuestion([this](bool resumeIfVisible) {
            _asked.push_back(resumeIfVisible);
            return _inARunningRace;
        });
    }
    void TearDown() override {
        // Dropped before the base tear-down: the handlers read _director, so none may run while
        // the game is being taken down.
        _subscriptions.clear();
        LaunchedGame::TearDown();
    }

    bool _inARunningRace = false;
    std::vector<bool> _asked;
    // Names in order of arrival, with " paused" added when the director was paused at that moment.
    std::vector<std::string> _heard;
    std::vector<NotificationCenter::Subscription> _subscriptions;
};

TEST_F(LifecycleTest, ResigningInARunningRacePausesItAndItStaysPausedWhenActiveAgain) {
    _inARunningRace = true;
    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    pump();
    EXPECT_TRUE(_director->isPaused());
    // True although nothing in the test paused the director before the resign; the next activation
    // clears it.
    EXPECT_TRUE(_delegate->wasAlreadyPaused());
    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    pump();
    EXPECT_TRUE(_director->isPaused()) << "the pause menu stays up";
    EXPECT_FALSE(_delegate->wasAlreadyPaused());
    EXPECT_EQ(_asked, (std::vector<bool>{false})) << "asked once, at the resign, without resuming";
    // The first suffix shows that the pause was already made when observers heard of the resign,
    // the second that the activation did not undo it.
    EXPECT_EQ(_heard,
              (std::vector<std::string>{std::string(NotificationCenter::kWillResignActive) + " paused",
                                        std::string(NotificationCenter::kDidBecomeActive) + " paused"}));
}

TEST_F(LifecycleTest, InAMenuBecomingActiveResumesTheDirector) {
    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    pump();
    EXPECT_FALSE(_director->isPaused()) << "a menu does not pause";
    _director->pause(); // paused meanwhile by something else
    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    pump();
    EXPECT_FALSE(_director->isPaused());
    // One ask at the resign and one at the activation. In the race test the answer at the resign
    // is yes, and no second ask follows.
    EXPECT_EQ(_asked, (std::vector<bool>{false, false}));

    // Paused before the resign: it stays paused.
    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    pump();
    EXPECT_FALSE(_director->isPaused());
    // This pause comes before the resign. The one that was undone above came between the resign
    // and the activation.
    _director->pause();
    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    pump();
    EXPECT_TRUE(_director->isPaused());
}

// A modal screen (the leaderboards) covers the director: nothing is paused or resumed, but the save must
// still happen, since the player may never come back.
TEST_F(LifecycleTest, UnderAModalScreenNothingPausesButTheSaveRuns) {
    // The answer would be yes, so a director left running shows that the question was never put.
    _inARunningRace = true;
    RootViewController* root = AppDelegate::getViewController();
    ASSERT_NE(root, nullptr);
    root->presentViewController(VLNode::node());
    EXPECT_FALSE(root->isDirectorVisible());
    platform::Defaults::standard().set("11iCloudgold", 120);
    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    // Both events are handled in one pump, so the check on the file does not tell which of them
    // saved.
    pushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    pump();
    EXPECT_FALSE(_director->isPaused());
    EXPECT_TRUE(_asked.empty());
    EXPECT_EQ(storedOnDisk("11iCloudgold"), 120);
    root->dismissViewController();
    EXPECT_TRUE(root->isDirectorVisible());
}

// Closing the window may come without a focus loss first: the quit saves too.
TEST_F(LifecycleTest, AChangedKeyReachesTheFileOnEveryResignAndOnQuit) {
    platform::Defaults& defaults = platform::Defaults::standard();
    // The second round shows that saving is not limited to the first resign.
    for (int value : {1, 2}) {
        defaults.set("11iCloudtool", value);
        pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
        pump();
        EXPECT_EQ(storedOnDisk("11iCloudtool"), value);
        pushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
        pump();
    }
    // The window has its focus back and no loss follows, so the 3 can reach the file only through
    // the quit.
    defaults.set("11iCloudtool", 3);
    pushType(SDL_QUIT);
    pump();
    EXPECT_EQ(storedOnDisk("11iCloudtool"), 3);
    EXPECT_TRUE(_delegate->hasTerminated());
    EXPECT_EQ(_director->runningScene(), nullptr) << "the director has ended";
    EXPECT_EQ(AppDelegate::getViewController(), nullptr);
    // Only the last entry is compared, since the two rounds above have already put theirs in
    // _heard.
    EXPECT_EQ(_heard.back(), NotificationCenter::kWillTerminate);
}

TEST_F(LifecycleTest, BackgroundStopsTheAnimationAndForegroundStartsIt) {
    ASSERT_TRUE(_director->isAnimating());
    pushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    pump();
    EXPECT_FALSE(_director->isAnimating());
    pushWindowEvent(SDL_WINDOWEVENT_RESTORED);
    pump();
    EXPECT_TRUE(_director->isAnimating());
    // Neither name ends in " paused": stopping the animation leaves isPaused() false.
    EXPECT_EQ(_heard, (std::vector<std::string>{NotificationCenter::kDidEnterBackground,
                                                NotificationCenter::kWillEnterForeground}));
}

TEST_F(LifecycleTest, AWallClockJumpGivesAStillFrame) {
    using namespace std::chrono;
    // The two clocks count from unrelated points, so this pair serves only as a start to measure
    // from.
    const system_clock::time_point wall{};
    const steady_clock::time_point steady{};
    // The clocks are given by hand here, not read each frame.
    _director->scheduler()->unscheduleBlockForKey(AppDelegate::kClockWatchKey, _delegate.get());
    // The first frame after the start is a still one, so a second is needed for a normal delta.
    frames(2);
    EXPECT_NEAR(_director->deltaTime(), kFrame, 1e-6);
    _delegate->watchClock(wall, steady);
    // The wall clock moves 900 ms and the steady one 17 ms: 883 ms apart, which is no jump.
    _delegate->watchClock(wall + milliseconds(900), steady + milliseconds(17)); // drift under a second
    frame();
    EXPECT_NEAR(_director->deltaTime(), kFrame, 1e-6);
    _delegate->watchClock(wall + hours(1), steady + milliseconds(34)); // the clock was set forward
    frame();
    EXPECT_EQ(_director->deltaTime(), 0.0f);
    // Since the last call the wall clock went back 3 s while the steady one went on 17 ms, so they
    // differ by 3.017 s. A step backwards counts too.
    _delegate->watchClock(wall + hours(1) - seconds(3), steady + milliseconds(51)); // and back
    frame();
    EXPECT_EQ(_director->deltaTime(), 0.0f);
    // Only one frame is still after a jump; the next has its usual length again.
    frame();
    EXPECT_NEAR(_director->deltaTime(), kFrame, 1e-6);
    EXPECT_EQ(std::count(_heard.begin(), _heard.end(), NotificationCenter::kSignificantTimeChange), 2);
}

TEST_F(LifecycleTest, LowMemoryPurgesTheCaches) {
    VLTextureCache* cache = VLTextureCache::sharedTextureCache();
    ASSERT_NE(cache->addImage("mainBG.png"), nullptr);
    // Lets go of what the pool still holds, so that the cache is the texture's only owner when the
    // warning comes.
    _host->loop().pool().drain();
    ASSERT_NE(cache->textureForKey("mainBG.png"), nullptr) << "kept by the cache alone";
    pushType(SDL_APP_LOWMEMORY);
    pump();
    // textureForKey only looks the key up and loads nothing, so null means the purge removed the
    // entry.
    EXPECT_EQ(cache->textureForKey("mainBG.png"), nullptr);
    EXPECT_EQ(_heard, (std::vector<std::string>{NotificationCenter::kDidReceiveMemoryWarning}));
}

} // namespace
