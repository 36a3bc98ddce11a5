/*
 * Sends race results to Game Center's leaderboards and opens the leaderboard screen from a button.
 * The static submit functions filter their values and end in updateGCScore, which rounds and
 * reports. A press runs from onGKButton to showGameCenterLeaderboardAndLogin, which opens the
 * screen at once for a signed-in player and otherwise starts a sign-in whose callback may open it.
 * The file-wide atomic flag carries the request across that sign-in. The director is paused just
 * before the screen is presented and resumes in leaderboardViewControllerDidFinish.
 */
#include "app/shell/GkLayer.h"

#include "app/shell/AchievementHandler.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/LeaderboardViewController.h"
#include "app/shell/RootViewController.h"
#include "app/sounds/WKLSounds.h"
#include "engine/actions/VLCallFuncQV.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/nodes/VLSprite.h"
#include "platform/core/GameCenter.h"
#include "platform/core/Log.h"
#include "ui/controls/TouchButton.h"
#include "ui/controls/TouchButtonSkinnedBase.h"

#include <array>
#include <atomic>
#include <cmath>

using platform::GameCenter;

namespace {

// Set by a press of the button; the sign-in it starts opens the leaderboards once.
std::atomic<bool> gLeaderboardRequested{false};

// Indexed by track type, so the order is part of the data: type 0 reports to "grp.BestLapMighty"
// and type 5 to "grp.BestLapLostVegas". Moving an entry would send lap times to another track's
// board.
constexpr std::array<const char*, 16> kLapBoards{
    "grp.BestLapMighty",  "grp.BestLapRiver",     "grp.BestLapSunsetA",  "grp.BestLapBigWaves",
    "grp.BestLapSunsetB", "grp.BestLapLostVegas", "grp.BestLapFuzzy",    "grp.BestLapBadRocks",
    "grp.BestLapAbysses", "grp.BestLapRazor",     "grp.BestLapMountain", "grp.BestLapEmerald",
    "grp.BestLapArctic",  "grp.BestLapStorm",     "grp.BestLapPyramids", "grp.BestLapMonuments",
};

// A NaN fails the comparison as well, so it is dropped here without a log line. Infinity passes
// and is stopped in updateGCScore.
void submitIfAbove0(float value, const char* leaderboard) {
    if (value > 0)
        GkLayer::updateGCScore(value, leaderboard);
}

} // namespace

std::string GkLayer::getLeaderboardFor(int trackType) {
    if (trackType < 0 || trackType >= static_cast<int>(kLapBoards.size()))
        return "";
    return kLapBoards[static_cast<std::size_t>(trackType)];
}

void GkLayer::submitMapTime(float score, int trackType) {
    const std::string board = getLeaderboardFor(trackType);
    // Written as !(score > 0) so that NaN is refused too; score <= 0 would be false for NaN and
    // let it through.
    if (board.empty() || !(score > 0))
        return;
    updateGCScore(score, board);
}

void GkLayer::submitOpponentKilled(float value) {
    submitIfAbove0(value, kOpponentsDestroyed);
}

void GkLayer::submitTotalRaces(float value) {
    submitIfAbove0(value, kTotalRaces);
}

void GkLayer::submitSilverTrophies(float value) {
    submitIfAbove0(value, kSilverTrophies);
}

void GkLayer::submitGoldTrophies(float value) {
    submitIfAbove0(value, kGoldTrophies);
}

void GkLayer::updateGCScore(float value, const std::string& leaderboard) {
    // Rounds up, so 61.2 becomes 62 while 62 stays 62. Widening the float to double first loses
    // nothing and lets the range test below run before any integer conversion.
    const double rounded = std::ceil(static_cast<double>(value));
    // 2^63 is the first double beyond a 64-bit whole number.
    if (!std::isfinite(rounded) || rounded >= 9223372036854775808.0 || rounded < -9223372036854775808.0) {
        platform::Log::warning("Game Center: score %g for %s is not a whole number that can be sent",
                               static_cast<double>(value), leaderboard.c_str());
        return;
    }
    const auto score = static_cast<std::int64_t>(rounded);
    // The same number goes out as score and context, and the empty callback means the outcome of
    // the report is ignored here.
    GameCenter::defaultCenter().reportScore(leaderboard, score, score, [](const std::string&) {});
}

bool GkLayer::leaderboardRequested() {
    return gLeaderboardRequested;
}

GkLayer::GkLayer() = default;

GkLayer::~GkLayer() = default;

bool GkLayer::init() {
    if (!VLLayer::init())
        return false;
    // Nothing is stored until the skinned base exists, so when init fails here the button members
    // are still null.
    auto* base = TouchButtonSkinnedBase::baseWithFile(kButtonImage);
    if (!base)
        return false;
    base->pressSprite()->setOpacity(125);
    base->activatedSprite()->setOpacity(125);
    // The sprites and the touch area are centred on the base's origin, which sits on the layer's.
    base->setPosition({0, 0});
    base->setScale(0.8f);
    TouchButton* button = base->button();
    button->setIsHoldable(true);
    // The release, not the touch down, triggers onGKButton.
    button->setOnReleaseFunction(VLCallFuncQV::actionWithTarget(this, &GkLayer::onGKButton));
    addChild(base);
    mGameCenterButton = button;
    _base = base;
    return true;
}

void GkLayer::setTouchEnabled(bool enabled) {
    VLLayer::setTouchEnabled(enabled);
    // The button is null until init has succeeded, and this override can be called before that.
    if (mGameCenterButton)
        mGameCenterButton->setEnabled(enabled);
}

void GkLayer::onGKButton() {
    // Set before the sign-in can start, because the sign-in callback reads the flag to decide
    // whether to open the leaderboards.
    gLeaderboardRequested = true;
    WKLSounds::sharedInstance()->playSFX(kButtonSound, false);
    showGameCenter();
}

void GkLayer::showGameCenter() {
    showGameCenterLeaderboardAndLogin();
}

void GkLayer::showGameCenterLeaderboardAndLogin() {
    GameCenter& center = GameCenter::defaultCenter();
    if (center.isAuthenticated()) {
        showGameCenterLeaderboard();
        return;
    }
    // The sign-in can outlast this layer, so the callback holds a weak reference and tests it
    // before use.
    WeakRef<GkLayer> self(this);
    center.authenticate([self, &center](const std::string& error) {
        if (!error.empty()) {
            platform::Log::error("Could not authenticate with game center: %s", error.c_str());
            return;
        }
        if (!center.isAuthenticated())
            return;
        // Runs after every successful sign-in from here, before the flag is looked at, so
        // achievements are refreshed even when no leaderboards open.
        AchievementHandler::sharedInstance()->refreshAchievements();
        // Reads and clears the flag in one step: if two callbacks arrive for one press, just the
        // first finds it true.
        if (!gLeaderboardRequested.exchange(false))
            return;
        // The leaderboards open over the screen that asked for them. Once the player has left it, or while
        // a scene changes, they would pause the director under a scene that can take no touch: nothing
        // could close them.
        GkLayer* layer = self.get();
        const RootViewController* root = AppDelegate::getViewController();
        if (!layer || !layer->isRunning() || (root && root->isSceneChanging())) {
            platform::Log::info("Game Center: signed in after its screen went; the leaderboards stay closed");
            return;
        }
        layer->showGameCenterLeaderboard();
    });
}

void GkLayer::showGameCenterLeaderboard() {
    // The button is reset ahead of the early returns below, so it does not stay active when no
    // leaderboards can be shown.
    if (mGameCenterButton) {
        mGameCenterButton->setValue(false);
        mGameCenterButton->setActive(false);
    }
    // Created on first use and kept for later openings; a failed creation leaves the member null,
    // so the next call tries again.
    if (!mLeaderboardController) {
        mLeaderboardController = LeaderboardViewController::controller(GameCenter::defaultCenter());
        if (!mLeaderboardController)
            return;
    }
    // Only the leaderboards' "Done" resumes the director: without a root view controller to present them
    // on, a pause would hold the game for good.
    RootViewController* root = AppDelegate::getViewController();
    if (!root) {
        platform::Log::warning("Game Center: no root view controller to show the leaderboards on");
        return;
    }
    // The delegate is in place before the pause, since its finish call is what resumes the
    // director.
    mLeaderboardController->setLeaderboardDelegate(this);
    mLeaderboardController->setTimeScope(GameCenter::kTimeScopeAllTime);
    VLDirector::sharedDirector()->pause();
    root->presentViewController(mLeaderboardController.get());
}

// Resumes the director whatever is on screen, but dismisses only when the finished controller is
// the visible one, so a different controller on top is left alone.
void GkLayer::leaderboardViewControllerDidFinish(LeaderboardViewController* controller) {
    VLDirector::sharedDirector()->resume();
    if (RootViewController* root = AppDelegate::getViewController())
        if (root->visibleViewController() == controller)
            root->dismissViewController();
}
