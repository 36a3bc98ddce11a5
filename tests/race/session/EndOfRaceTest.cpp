// The end of a race on real races: a career event under the computer's driver paid once, as the reward
// rules say, saved and read back; the end-race screen's order, counters and chest; the pause menu's answers,
// countdown, leave and restart; and the modes without rewards or without a screen.
#include "race/session/EndRaceLayer.h"

#include "app/shell/AchievementHandler.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/GameKitManager.h"
#include "app/shell/RacerInfo.h"
#include "app/sounds/WKLSounds.h"
#include "audio/VAAudioManager.h"
#include "career/BestTimesDictionary.h"
#include "career/CareerCoders.h"
#include "career/CloudUserDefaults.h"
#include "career/Event.h"
#include "career/EventBundle.h"
#include "career/GlobalDataManager.h"
#include "career/PilotPlayer.h"
#include "career/ProfileSettings.h"
#include "career/RozaStats.h"
#include "career/SaveQueue.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/core/time/VLScheduler.h"
#include "engine/nodes/VLAnimationCache.h"
#include "engine/nodes/VLLabelBMFont.h"
#include "engine/nodes/VLMenuItemSprite.h"
#include "engine/nodes/VLScene.h"
#include "engine/nodes/VLSprite.h"
#include "platform/core/Defaults.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/KeyedArchiver.h"
#include "platform/core/KeyedUnarchiver.h"
#include "platform/core/Random.h"
#include "race/actors/GhostSaveSupport.h"
#include "race/actors/Hero.h"
#include "race/actors/Ship.h"
#include "race/course/CourseTestSupport.h"
#include "race/session/Autopilot.h"
#include "race/session/GameLayer.h"
#include "race/session/HudLayer.h"
#include "race/session/PauseMenu.h"
#include "race/session/RaceRewards.h"
#include "race/session/RaceSessionSupport.h"
#include "race/session/SceneGame.h"
#include "ui/widgets/WKLGrid.h"
#include "ui/widgets/WKLWindow.h"
#include "ui/widgets/WindowFrameTestSupport.h"

#include <algorithm>
#include <filesystem>
#include <functional>

namespace {

using platform::PropertyValue;

// The career's own event of the type with exactly `opponents` pilots, from the bundles the manager holds.
Event* careerEvent(int type, std::size_t opponents) {
    for (int category = 0; category <= 3; ++category)
        if (EventBundle* bundle = GlobalDataManager::sharedInstance()->getEventForCategory(category))
            for (const RefPtr<Event>& event : bundle->events())
                if (event->eventType() == type && event->getPilotsArray().size() == opponents)
                    return event.get();
    return nullptr;
}

class EndOfRaceTest : public CourseTest {
protected:
    void SetUp() override {
        WKLSounds::sharedInstance()->playCrowdSfx();
        VAAudioManager::sharedManager();
        GameKitManager::sharedInstance();
        SaveQueue::sharedInstance();
        VLAnimationCache::sharedAnimationCache();
        registerCareerCoders();
        GlobalDataManager* data = GlobalDataManager::sharedInstance();
        const int rozaClass = RozaStats::createRozaStatsFromType(5)->rozaInfos().rozaClass;
        for (int track = 0; track <= 25; ++track)
            data->bestTimesDic()->addBestTime(3, rozaClass, 5, track, 0);
        // The achievements keep their facts of the last race; the first race's are there before the count.
        AchievementHandler::sharedInstance()->refreshAchievementData(nullptr);
        GameKitManager::sharedInstance()->submitOtherLeaderboards();
        // Each track's board is made on its first score; the race's own come before the count.
        for (int track = 0; track <= 25; ++track)
            GameKitManager::sharedInstance()->submitTrackLeaderboards(30, track);
        CourseTest::SetUp();
        platform::Random::srand(7);
    }

    void TearDown() override {
        SaveQueue::sharedInstance()->waitUntilIdle();
        // Game Center answers on the main queue.
        platform::DispatchQueue::main().drain();
        if (VLDirector::sharedDirector()->isPaused())
            VLDirector::sharedDirector()->resume();
        releaseRaces(_races, _huds);
        settleGhostSaves(_pool);
        ProfileSettings::sharedInstance()->resetGameSettings();
        ProfileSettings::sharedInstance()->resetMenuSettings();
        CourseTest::TearDown();
        GlobalDataManager::destroy();
    }

    // A one-lap career event of five opponents, ended at once, with its end-of-race save done or failed.
    GameLayer* endedCareerRace() {
        GameLayer* layer = race(2, 1, 0, careerEvent(0, 5));
        if (layer) {
            layer->handleGameOver();
            SaveQueue::sharedInstance()->waitUntilIdle();
        }
        return layer;
    }

    // A race of the settings over a running HUD, whose pause menu is the live one.
    GameLayer* race(int mode, int laps, int opponents, Event* event = nullptr, bool guns = true) {
        ProfileSettings::sharedInstance()->setGame(mode, laps, opponents, event ? event->trackName() : 4,
                                                   RozaStats::createRozaStatsFromType(5), nullptr, "", event,
                                                   guns);
        RefPtr<HudLayer> hud = RefPtr<HudLayer>::make();
        EXPECT_TRUE(hud->init());
        // Where the screens lead, counted: leaving and restarting reach them, and nothing else is built.
        hud->setRaceScenes({[this] {
                                ++_backScenes;
                                return static_cast<VLScene*>(nullptr);
                            },
                            [this] {
                                ++_raceScenes;
                                return static_cast<VLScene*>(nullptr);
                            }});
        GameLayer* layer = GameLayer::layerWithHud(hud.get());
        EXPECT_TRUE(layer) << "mode " << mode;
        // On the screen as the scene puts them: the end screen over the race, under the HUD. The race itself
        // stays off it: the test steps its frames, and two races of a test share the boats' splash batch.
        if (layer) {
            _races.emplace_back(layer);
            if (EndRaceLayer* screen = layer->endRaceLayer())
                screen->onEnter();
        }
        hud->onEnter();
        hud->onEnterTransitionDidFinish();
        _huds.push_back(hud);
        return layer;
    }

    HudLayer& hud() { return *_huds.back(); }

    // Under the computer's driver to the end; false when the race does not end in time.
    static bool driveToTheEnd(GameLayer& layer) {
        RefPtr<Autopilot> pilot = Autopilot::autopilotFor(&layer);
        for (int i = 0; i < 6000 && !layer.isRaceOver(); ++i) {
            pilot->drive();
            raceFrame(layer);
        }
        return layer.isRaceOver();
    }

    std::vector<RefPtr<GameLayer>> _races;
    std::vector<RefPtr<HudLayer>> _huds;
    int _backScenes = 0;
    int _raceScenes = 0;
};

} // namespace

// A career event of five opponents under the computer's driver: paid exactly once what the rules say for
// the snapshot, the best place kept, the gold and the places on disk as in memory; the screen lists the
// racers by time and counts the gold and tools to their totals. The same seed races and pays the same.
TEST_F(EndOfRaceTest, CareerEventPaysOnceAndSaves) {
    Event* event = careerEvent(0, 5);
    ASSERT_TRUE(event);
    std::vector<std::uint64_t> hashes;
    std::vector<RaceRewards> paid;
    for (int run = 0; run < 2; ++run) {
        platform::Random::srand(21);
        PilotPlayer* pilot = GlobalDataManager::sharedInstance()->pilotPlayer();
        ASSERT_TRUE(pilot);
        const int gold = pilot->currentGold();
        const int tools = pilot->currentTool();
        const std::uint64_t savesBefore = SaveQueue::sharedInstance()->savesRun();
        // Without guns: the first explosion of the process would fill the engine's caches inside the test.
        GameLayer* layer = race(2, 1, 5, event, false);
        ASSERT_TRUE(layer);
        ASSERT_TRUE(driveToTheEnd(*layer));
        ASSERT_TRUE(layer->hasRewards());
        const RaceRewards rewards = layer->rewards();
        EXPECT_EQ(rewards, RaceRewards::rewardsFor(layer->snapshot()));
        EXPECT_GE(rewards.place, 1);
        // Nothing more is paid however long the screen stays, and a second end changes nothing.
        layer->handleGameOver();
        EXPECT_EQ(layer->gameOverCount(), 1);
        EndRaceLayer* screen = layer->endRaceLayer();
        ASSERT_TRUE(screen);
        EXPECT_TRUE(screen->visible());
        waitSeconds(12);
        EXPECT_EQ(pilot->currentGold(), gold + rewards.totalGold());
        EXPECT_EQ(pilot->currentTool(), tools + rewards.toolsWon);
        EXPECT_LE(event->posBest(), rewards.place);
        EXPECT_GE(event->posBest(), 1);

        // By time, fastest first, the player among them.
        ASSERT_EQ(screen->racers().size(), 6u);
        EXPECT_TRUE(std::is_sorted(screen->racers().begin(), screen->racers().end(),
                                   [](const RefPtr<Ship>& a, const RefPtr<Ship>& b) {
                                       return a->timeAtEndOfRace() < b->timeAtEndOfRace();
                                   }));
        EXPECT_TRUE(screen->showsAdditionalInfos());
        EXPECT_EQ(screen->currentCoins(), rewards.totalGold());
        EXPECT_EQ(screen->currentTool(), rewards.toolsWon);
        EXPECT_TRUE(screen->hasCountedTools());
        EXPECT_TRUE(screen->exitButton()->visible() && screen->retryButton()->visible() &&
                    screen->shopButton()->visible());

        SaveQueue::sharedInstance()->waitUntilIdle();
        EXPECT_EQ(SaveQueue::sharedInstance()->savesRun(), savesBefore + 1) << "one save";
        EXPECT_EQ(SaveQueue::sharedInstance()->pendingRetries(), 0u);
        hashes.push_back(layer->stateHash());
        paid.push_back(rewards);

        // The save on disk: the file read afresh holds the gold and the events' places as they are now.
        const platform::Defaults disk(platform::Defaults::standard().path());
        for (const char* key : {PilotPlayer::kGoldKey, GlobalDataManager::kEventInfosKey}) {
            const std::string stored = CloudUserDefaults::mirroredKey(key);
            EXPECT_FALSE(disk.object(stored).isNull()) << key;
            EXPECT_EQ(disk.object(stored), platform::Defaults::standard().object(stored)) << key;
        }
        screen->onExit();
        hud().onExit();
    }
    EXPECT_EQ(hashes[0], hashes[1]);
    EXPECT_EQ(paid[0].place, paid[1].place);
    EXPECT_EQ(paid[0].gold, paid[1].gold);
    EXPECT_EQ(paid[0].toolsWon, paid[1].toolsWon);
}

// Once the finish line is crossed nothing pauses, saves beside the end or frees the race under it: the
// shell's and the controller's pause get NO, the pause button opens nothing, and a retry and a leave pressed
// in the next frame leave one save, which touches nothing of the race.
TEST_F(EndOfRaceTest, NothingPausesOrSavesTwiceAfterTheFinish) {
    GameLayer* layer = race(2, 1, 0, careerEvent(0, 5));
    ASSERT_TRUE(layer);
    PauseMenu* menu = hud().pauseLayer();
    ASSERT_TRUE(menu);
    EXPECT_EQ(PauseMenu::liveInstance(), menu);
    const std::uint64_t savesBefore = SaveQueue::sharedInstance()->savesRun();
    layer->handleControl(true, 2);
    layer->handleGameOver();
    ASSERT_TRUE(layer->isRaceOver());
    EXPECT_FALSE(PauseMenu::PauseIfYouCanPlz(false));
    EXPECT_FALSE(PauseMenu::PauseIfYouCanPlz(true));
    hud().pauseButton()->activate();
    EXPECT_FALSE(menu->visible());
    EXPECT_FALSE(VLDirector::sharedDirector()->isPaused());
    raceFrame(*layer);
    layer->endRaceLayer()->onRetryButton();
    layer->endRaceLayer()->onExitButton();
    EXPECT_EQ(_raceScenes, 1);
    // The race and its screens go at once; the save still runs.
    hud().onExit();
    layer->cleanup();
    hud().cleanup();
    _races.clear();
    _huds.clear();
    SaveQueue::sharedInstance()->waitUntilIdle();
    EXPECT_EQ(SaveQueue::sharedInstance()->savesRun(), savesBefore + 1);
}

// At the finish the clock stops at the time the line was crossed in. An arcade race's end screen stands on
// the race layer, under the HUD, and leads on: the pause button, which can pause the race no more, goes. A
// solo race has no end screen: its pause button stays and opens the pause menu, the way on from there; the
// controller's pause, which asks as the window's focus loss does, pauses only a race under way.
TEST_F(EndOfRaceTest, TheFinishKeepsItsTimeAndLeadsOn) {
    const auto drive = [](GameLayer& layer, int frames) {
        layer.handleControl(true, 16);
        layer.handleControl(false, 16);
        while (!layer.isRaceStarted())
            raceFrame(layer);
        layer.handleControl(true, 2);
        for (int i = 0; i < frames; ++i)
            raceFrame(layer);
    };
    GameLayer* arcade = race(3, 1, 2);
    ASSERT_TRUE(arcade);
    drive(*arcade, 100);
    const float atTheLine = arcade->hero()->currentTimeInLap();
    ASSERT_GT(atTheLine, 1);
    arcade->handleGameOver();
    ASSERT_TRUE(arcade->endRaceLayer());
    EXPECT_EQ(arcade->endRaceLayer()->parent(), arcade);
    EXPECT_EQ(arcade->endRaceLayer()->zOrder(), GameLayer::kEndRaceZ);
    for (int i = 0; i < 60; ++i)
        raceFrame(*arcade);
    EXPECT_NEAR(std::stof(hud().labelTimeToGoal()->string()), atTheLine, 0.051f)
        << hud().labelTimeToGoal()->string();
    EXPECT_FALSE(hud().pauseButton()->visible());
    hud().pauseButton()->activate();
    EXPECT_FALSE(hud().pauseLayer()->visible());

    GameLayer* solo = race(4, 1, 0);
    ASSERT_TRUE(solo);
    drive(*solo, 100);
    const float soloLine = solo->hero()->currentTimeInLap();
    solo->handleGameOver();
    ASSERT_TRUE(solo->isRaceOver());
    EXPECT_EQ(solo->endRaceLayer(), nullptr);
    for (int i = 0; i < 60; ++i)
        raceFrame(*solo);
    EXPECT_NEAR(std::stof(hud().labelTimeToGoal()->string()), soloLine, 0.051f);
    EXPECT_TRUE(hud().pauseButton()->visible());
    hud().pauseButton()->activate();
    EXPECT_TRUE(hud().pauseLayer()->visible()) << "the finished solo race pauses";
    hud().pauseLayer()->resume();
    EXPECT_FALSE(PauseMenu::PauseIfYouCanPlz(false)) << "the controller's pause asks";
    EXPECT_FALSE(hud().pauseLayer()->visible());
}

// The window losing its focus pauses a race under way, and nothing once the race is over, whatever stands
// over it then: the pause menu opened over a finished race without an end screen would cover what the
// player was looking at. The HUD's pause button, and the controller's pause as the player's own, still open
// it there: it is the way out of such a race.
TEST_F(EndOfRaceTest, AFocusLossAfterTheFinishOpensNoPauseMenuWhileThePlayersOwnPauseDoes) {
    AppDelegate::setPauseQuestion(&PauseMenu::PauseIfYouCanPlz);
    struct Case {
        int mode;
        const char* name;
    };
    for (const Case& c : {Case{4, "solo arcade"}, Case{5, "training"}, Case{6, "intro"}}) {
        SCOPED_TRACE(c.name);
        GameLayer* layer = race(c.mode, 1, 0);
        ASSERT_TRUE(layer);
        PauseMenu* menu = hud().pauseLayer();
        ASSERT_EQ(PauseMenu::liveInstance(), menu);
        layer->handleControl(true, 16);
        layer->handleControl(false, 16);
        for (int i = 0; i < 300 && !layer->isRaceStarted(); ++i)
            raceFrame(*layer);
        ASSERT_TRUE(layer->isRaceStarted());
        EXPECT_TRUE(AppDelegate::pauseIfYouCan(false)) << "under way";
        EXPECT_TRUE(menu->visible());
        menu->resume();

        layer->handleGameOver();
        ASSERT_TRUE(layer->isRaceOver());
        ASSERT_EQ(layer->endRaceLayer(), nullptr);
        raceFrame(*layer);
        EXPECT_FALSE(AppDelegate::pauseIfYouCan(false));
        EXPECT_FALSE(menu->visible());
        EXPECT_FALSE(VLDirector::sharedDirector()->isPaused());
        hud().pauseButton()->activate();
        EXPECT_TRUE(menu->visible()) << "the HUD's own button";
        menu->resume();
        raceFrame(*layer);
        layer->handleControl(true, 1024);
        EXPECT_TRUE(menu->visible()) << "the controller's pause, the player's own as that button";
        menu->resume();
        hud().onExit();
    }
    AppDelegate::setPauseQuestion(nullptr);
}

// The pause menu answers NO without a live menu and before the start, pauses a running race, resumes through
// "2" and "1" half a second apart while the director's frames go on (with the director still paused), and a
// second resume meanwhile does nothing. Leave saves the mid-game state; restart saves nothing.
TEST_F(EndOfRaceTest, PauseMenu) {
    EXPECT_FALSE(PauseMenu::PauseIfYouCanPlz(false)) << "no live menu";
    GameLayer* layer = race(3, 3, 0);
    ASSERT_TRUE(layer);
    PauseMenu* menu = hud().pauseLayer();
    ASSERT_TRUE(menu);
    ASSERT_TRUE(menu->countDownLabel());
    EXPECT_EQ(menu->countDownLabel()->fntFile(), "zozazFontLarge2.fnt");
    EXPECT_FLOAT_EQ(menu->countDownLabel()->scale(), 1.5f);
    EXPECT_FALSE(PauseMenu::PauseIfYouCanPlz(false)) << "before the start";
    EXPECT_FALSE(menu->visible());
    // The HUD's button before the start resumes at once.
    hud().pauseButton()->activate();
    EXPECT_TRUE(menu->visible());
    EXPECT_FALSE(menu->hasRestartCountDown());
    menu->resumeButton()->activate();
    EXPECT_FALSE(menu->visible());
    EXPECT_FALSE(VLDirector::sharedDirector()->isPaused());

    layer->handleControl(true, 16);
    layer->handleControl(false, 16);
    while (!layer->isRaceStarted())
        raceFrame(*layer);
    layer->handleControl(true, 1024);
    EXPECT_TRUE(menu->visible()) << "the controller's pause";
    EXPECT_TRUE(VLDirector::sharedDirector()->isPaused());
    EXPECT_FALSE(PauseMenu::PauseIfYouCanPlz(false));
    EXPECT_TRUE(menu->visible());

    // The controller's pause again resumes through the countdown.
    const std::uint32_t framesBefore = VLDirector::sharedDirector()->totalFrames();
    EXPECT_FALSE(PauseMenu::PauseIfYouCanPlz(true));
    EXPECT_TRUE(menu->isResuming());
    std::vector<std::pair<int, std::string>> shown;
    for (int i = 0; i < 90 && menu->isResuming(); ++i) {
        const std::string text = menu->countdownText();
        if (shown.empty() || shown.back().second != text)
            shown.emplace_back(i, text);
        EXPECT_TRUE(VLDirector::sharedDirector()->isPaused());
        menu->onPlayButton(); // a second resume does nothing
        VLDirector::sharedDirector()->stepFrame(kDt);
    }
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].second, "2");
    EXPECT_EQ(shown[1].second, "1");
    EXPECT_NEAR((shown[1].first - shown[0].first) * kDt, PauseMenu::kCountdownStep, 2 * kDt);
    EXPECT_FALSE(menu->isResuming());
    EXPECT_FALSE(menu->visible());
    EXPECT_FALSE(VLDirector::sharedDirector()->isPaused());
    EXPECT_GE(VLDirector::sharedDirector()->totalFrames() - framesBefore, 59u) << "every step drawn";

    // The shell's question when the window loses focus pauses the running race through the menu.
    AppDelegate::setPauseQuestion(&PauseMenu::PauseIfYouCanPlz);
    EXPECT_TRUE(AppDelegate::pauseIfYouCan(false));
    EXPECT_TRUE(menu->visible());
    AppDelegate::setPauseQuestion(nullptr);
    menu->resume();

    // Restart: no save; leave: the mid-game save.
    const std::uint64_t saves = SaveQueue::sharedInstance()->savesRun();
    EXPECT_TRUE(PauseMenu::PauseIfYouCanPlz(false));
    menu->restartButton()->activate();
    EXPECT_EQ(_raceScenes, 1);
    SaveQueue::sharedInstance()->waitUntilIdle();
    EXPECT_EQ(SaveQueue::sharedInstance()->savesRun(), saves);
    GameLayer* second = race(3, 3, 0);
    ASSERT_TRUE(second);
    second->handleControl(true, 16);
    second->handleControl(false, 16);
    while (!second->isRaceStarted())
        raceFrame(*second);
    PauseMenu* other = hud().pauseLayer();
    EXPECT_EQ(PauseMenu::liveInstance(), other);
    EXPECT_TRUE(PauseMenu::PauseIfYouCanPlz(false));
    other->leaveButton()->activate();
    EXPECT_EQ(_backScenes, 1);
    SaveQueue::sharedInstance()->waitUntilIdle();
    EXPECT_EQ(SaveQueue::sharedInstance()->savesRun(), saves + 1);
    EXPECT_FALSE(VLDirector::sharedDirector()->isPaused());
}

// The modes whose end has no event, no screen or no HUD end without reaching one: an arcade race shows
// only the results with exit and retry, a career race without an event pays the collected coins alone,
// and the intro race shows nothing.
TEST_F(EndOfRaceTest, EndsWithoutEventScreenOrTreasure) {
    PilotPlayer* pilot = GlobalDataManager::sharedInstance()->pilotPlayer();
    const int gold = pilot->currentGold();
    GameLayer* arcade = race(3, 1, 2);
    ASSERT_TRUE(arcade);
    arcade->addCoin(9);
    arcade->handleGameOver();
    EXPECT_EQ(pilot->currentGold(), gold + 9);
    waitSeconds(3);
    EndRaceLayer* screen = arcade->endRaceLayer();
    ASSERT_TRUE(screen);
    EXPECT_TRUE(screen->resultsWindow());
    EXPECT_FALSE(screen->treasureWindow());
    EXPECT_TRUE(screen->exitButton()->visible());
    EXPECT_TRUE(screen->retryButton()->visible());
    EXPECT_FALSE(screen->shopButton()->visible());
    // Swiping left stops at 0: there is no treasure window.
    const CGPoint start = screen->swipeMenu()->position();
    screen->touchBeganAt({400, 20});
    screen->touchMovedTo({200, 20});
    EXPECT_FLOAT_EQ(screen->swipeMenu()->position().x, std::min(0.0f, start.x));
    screen->touchEnded();

    GameLayer* noEvent = race(2, 1, 0, nullptr);
    ASSERT_TRUE(noEvent);
    noEvent->addCoin(4);
    const int before = pilot->currentGold();
    noEvent->handleGameOver();
    EXPECT_EQ(noEvent->rewards().coins, 0);
    EXPECT_EQ(noEvent->rewards().trophyGold, 0);
    EXPECT_EQ(pilot->currentGold(), before + noEvent->rewards().gold);
    waitSeconds(8);

    GameLayer* intro = race(6, 1, 0);
    ASSERT_TRUE(intro);
    const int introBefore = pilot->currentGold();
    intro->handleGameOver();
    EXPECT_EQ(intro->endRaceLayer(), nullptr);
    EXPECT_EQ(pilot->currentGold(), introBefore);
    waitSeconds(3.5f);
}

// A node's rectangle in the screen's points.
CGRect onScreen(const VLNode& node) {
    const CGRect box = node.boundingBox();
    const VLNode* parent = node.parent();
    const CGPoint low = parent ? parent->convertToWorldSpace(box.origin) : box.origin;
    const CGPoint high =
        parent ? parent->convertToWorldSpace({box.maxX(), box.maxY()}) : CGPoint{box.maxX(), box.maxY()};
    return {low, {high.x - low.x, high.y - low.y}};
}

bool inside(const CGRect& inner, const CGRect& outer) {
    constexpr float kSlack = 1e-3f;
    return inner.minX() >= outer.minX() - kSlack && inner.maxX() <= outer.maxX() + kSlack &&
           inner.minY() >= outer.minY() - kSlack && inner.maxY() <= outer.maxY() + kSlack;
}

// Where a HUD label's letters stand on the screen.
CGRect hudLetters(const VLLabelBMFont& label) {
    CGRect letters{{0, 0}, {0, 0}};
    bool any = false;
    for (const RefPtr<VLNode>& letter : label.children()) {
        if (letter->contentSize().width <= 0)
            continue;
        const CGRect box = onScreen(*letter);
        const float left = any ? std::min(letters.minX(), box.minX()) : box.minX();
        const float bottom = any ? std::min(letters.minY(), box.minY()) : box.minY();
        const float right = any ? std::max(letters.maxX(), box.maxX()) : box.maxX();
        const float top = any ? std::max(letters.maxY(), box.maxY()) : box.maxY();
        letters = {{left, bottom}, {right - left, top - bottom}};
        any = true;
    }
    return letters;
}

// The results window stands over the race, under the HUD: the HUD's labels whose letters it would cross
// (the best and last-lap times at the top right of a narrow screen) step aside as it slides in, and the
// others stay, on every screen.
TEST_F(EndOfRaceTest, TheHudsLabelsStepAsideFromTheResults) {
    for (const auto device : kAllDevices) {
        useCourseDevice(device);
        GameLayer* layer = race(3, 1, 5);
        ASSERT_TRUE(layer);
        hud().showLastLap(10.05f, true);
        waitSeconds(0.3f);
        layer->handleGameOver();
        EndRaceLayer* screen = layer->endRaceLayer();
        ASSERT_TRUE(screen);
        waitSeconds(1.6f);
        ASSERT_TRUE(screen->resultsWindow());
        const CGRect results = onScreen(*screen->resultsWindow());
        for (VLLabelBMFont* label : {hud().labelTimeToGoal(), hud().labelBestTime(), hud().labelBestAllTime(),
                                     hud().labelLastLap(), hud().labelLap(), hud().labelSpeed()}) {
            ASSERT_TRUE(label);
            EXPECT_FALSE(label->visible() && hudLetters(*label).intersectsRect(results))
                << "\"" << label->string() << "\" over the results, device " << int(device);
        }
        EXPECT_TRUE(hud().labelTimeToGoal()->visible()) << "device " << int(device);
        hud().onExit();
    }
}

// The end of a career event on every screen: the results window, of five columns, leaves the screen
// wholly once the treasure window has taken its place, and the treasure window stood wholly off it before.
// The treasure table has a row for the coins and one for the tools, each holding its icon and its count,
// and the chest keeps inside its cell.
TEST_F(EndOfRaceTest, TheEndWindowsLeaveTheScreenInTurnAndTheTreasureKeepsToItsCells) {
    for (const auto device : {platform::DeviceProfile::Kind::Phone, platform::DeviceProfile::Kind::Retina4,
                              platform::DeviceProfile::Kind::Tablet}) {
        useCourseDevice(device);
        const float width = director()->winSize().width;
        GameLayer* layer = race(2, 1, 5, careerEvent(0, 5), false);
        ASSERT_TRUE(layer);
        layer->addCoin(12345);
        layer->handleGameOver();
        EndRaceLayer* screen = layer->endRaceLayer();
        ASSERT_TRUE(screen);
        waitSeconds(1.2f);
        ASSERT_TRUE(screen->resultsWindow() && screen->treasureWindow());
        const CGRect treasureBefore = onScreen(*screen->treasureWindow());
        EXPECT_GE(treasureBefore.minX(), width)
            << "the treasure waits off the screen, device " << int(device);
        EXPECT_GT(onScreen(*screen->resultsWindow()).minX(), 0);
        waitSeconds(2.5f);
        EXPECT_LE(onScreen(*screen->resultsWindow()).maxX(), 0) << "device " << int(device);
        const CGRect treasure = onScreen(*screen->treasureWindow());
        EXPECT_GE(treasure.minX(), 0);
        EXPECT_LE(treasure.maxX(), width);

        // The coins counted to their five figures.
        waitSeconds(EndRaceLayer::kCountStartDelay + 14);
        EXPECT_GE(screen->currentCoins(), 12345);
        WKLGrid* table = screen->treasureTable();
        ASSERT_TRUE(table && screen->coinIcon() && screen->toolIcon() && screen->coinsLabel());
        EXPECT_EQ(table->nbRow(), EndRaceLayer::kTreasureRows) << "no row stands empty";
        const CGRect grid = onScreen(*table);
        const float rowHeight = table->cellHeight(0);
        const CGRect top{{grid.minX(), grid.maxY() - rowHeight}, {grid.size.width, rowHeight}};
        const CGRect bottom{{grid.minX(), grid.minY()}, {grid.size.width, rowHeight}};
        EXPECT_TRUE(inside(onScreen(*screen->coinIcon()), top)) << "device " << int(device);
        EXPECT_TRUE(inside(onScreen(*screen->coinsLabel()), top)) << "device " << int(device);
        EXPECT_TRUE(inside(onScreen(*screen->toolIcon()), bottom)) << "device " << int(device);
        EXPECT_TRUE(inside(onScreen(*screen->chest()), onScreen(*screen->chestCell())))
            << "device " << int(device);
        hud().onExit();
    }
}

// The treasure counters: 999 coins step 1, 2, 3...; 1000 start at 2 and 5000 at 10; 150 tools at 1 and
// 1000 at 5. The tools follow the coins; a trophy's gold is counted after them; the chest's coins are gone
// 2.0 s after their start and the step stops once the last one's clock reaches 3.0 s.
TEST_F(EndOfRaceTest, TreasureCountsAndChest) {
    struct Increment {
        int amount, coins, tools;
    };
    for (const Increment& c : {Increment{999, 1, 4}, {1000, 2, 5}, {5000, 10, 25}, {150, 1, 1}, {0, 1, 1}}) {
        EXPECT_EQ(EndRaceLayer::coinIncrementFor(c.amount), c.coins) << c.amount;
        EXPECT_EQ(EndRaceLayer::toolIncrementFor(c.amount), c.tools) << c.amount;
    }
    EXPECT_EQ(EndRaceLayer::chestCoinOpacity(1.5f), 255);
    EXPECT_EQ(EndRaceLayer::chestCoinOpacity(1.75f), 127);
    EXPECT_EQ(EndRaceLayer::chestCoinOpacity(2.0f), 0);
    EXPECT_EQ(EndRaceLayer::chestCoinOpacity(2.5f), 0);

    HudLayer::preloadTextures();
    HudLayer::loadAnimations();
    RefPtr<EndRaceLayer> screen = EndRaceLayer::node();
    ASSERT_TRUE(screen);
    // A button pressed shows its face flipped, greyed and half see-through.
    for (VLMenuItemSprite* button : {screen->exitButton(), screen->retryButton(), screen->shopButton()}) {
        auto* pressed = dynamic_cast<VLSprite*>(button->selectedImage());
        ASSERT_TRUE(pressed);
        EXPECT_TRUE(pressed->flipY());
        EXPECT_EQ(pressed->color(), (vlColor3B{128, 128, 128}));
        EXPECT_EQ(pressed->opacity(), 128);
    }
    screen->prepareWithGameRef(nullptr, 999, 1000, 3, 100, 1, true, true, true);
    screen->onEnter();
    ASSERT_TRUE(screen->createTreasureWindow());
    EXPECT_EQ(screen->rewardLineCount(), 1u) << "the trophy's line";
    screen->startCountCoins();
    std::vector<int> coins;
    for (int i = 0; i < 6 && coins.size() < 4; ++i) {
        VLDirector::sharedDirector()->scheduler()->update(EndRaceLayer::kCoinTick);
        if (screen->currentCoins() > 0)
            coins.push_back(screen->currentCoins());
    }
    EXPECT_EQ(coins, (std::vector<int>{1, 3, 6, 10}));
    // The chest: each coin is hidden while its clock is negative, gone at 2.0 s.
    ASSERT_EQ(screen->chestCoins().size(), 20u);
    int ticks = 0;
    while (screen->isChestRunning() && ticks < 400) {
        VLDirector::sharedDirector()->scheduler()->update(EndRaceLayer::kChestTick);
        ++ticks;
        for (int i = 0; i < 20; ++i)
            if (screen->chestCoinTime(i) >= 2.0f + 1e-4f) {
                EXPECT_EQ(screen->chestCoins()[std::size_t(i)]->opacity(), 0) << i;
            }
    }
    EXPECT_FALSE(screen->isChestRunning());
    float latest = 0;
    for (int i = 0; i < 20; ++i) {
        EXPECT_GE(screen->chestCoinTime(i), EndRaceLayer::kChestCoinsStop - 1e-4f);
        latest = std::min(latest == 0 ? 99.0f : latest, screen->chestCoinTime(i));
    }
    EXPECT_LT(latest, EndRaceLayer::kChestCoinsStop + EndRaceLayer::kChestTick + 1e-3f);
    // The rest of the coins, then the tools from 5, then the trophy's gold on top.
    for (int i = 0; i < 600 && screen->currentTool() < 1000; ++i)
        VLDirector::sharedDirector()->scheduler()->update(EndRaceLayer::kToolTick);
    EXPECT_TRUE(screen->hasCountedTools());
    EXPECT_EQ(screen->currentTool(), 1000);
    EXPECT_EQ(screen->coinGained(), 1099);
    for (int i = 0; i < 200 && screen->currentCoins() < 1099; ++i)
        VLDirector::sharedDirector()->scheduler()->update(EndRaceLayer::kCoinTick);
    EXPECT_EQ(screen->currentCoins(), 1099);
    screen->onExit();
    screen->cleanup();
}

// The line of a boat the race unlocked, "NEW!" over the boat, keeps to its cell and clear of the chest on
// every screen.
TEST_F(EndOfRaceTest, ANewBoatsLineKeepsClearOfTheChest) {
    const std::function<const VLLabelBMFont*(const VLNode&)> newLabel =
        [&newLabel](const VLNode& node) -> const VLLabelBMFont* {
        if (const auto* label = dynamic_cast<const VLLabelBMFont*>(&node); label && label->string() == "NEW!")
            return label;
        for (const RefPtr<VLNode>& child : node.children())
            if (const VLLabelBMFont* found = newLabel(*child))
                return found;
        return nullptr;
    };
    for (const auto device : {platform::DeviceProfile::Kind::Phone, platform::DeviceProfile::Kind::Retina4,
                              platform::DeviceProfile::Kind::Tablet}) {
        SCOPED_TRACE(platform::DeviceProfile::forKind(device).name);
        useCourseDevice(device);
        HudLayer::preloadTextures();
        RefPtr<EndRaceLayer> screen = EndRaceLayer::node();
        ASSERT_TRUE(screen);
        screen->prepareWithGameRef(nullptr, 100, 10, 0, 0, 1, false, true, true);
        screen->showResult(0, 0, {RefPtr<RozaStats>(RozaStats::createRozaStatsFromType(6))});
        ASSERT_TRUE(screen->createTreasureWindow());
        ASSERT_EQ(screen->rewardLineCount(), 1u);
        const VLLabelBMFont* label = newLabel(*screen->treasureWindow());
        ASSERT_TRUE(label && screen->chest());
        const CGRect word = hudLetters(*label);
        const CGRect chest = onScreen(*screen->chest());
        EXPECT_FALSE(word.intersectsRect(chest));
        EXPECT_LE(word.maxX(), chest.minX());
        EXPECT_TRUE(inside(word, onScreen(*screen->chestCell())));
        screen->cleanup();
    }
}

// The treasure's tables reach the window's frame at the margin, where the bottom corner pieces carry their
// rivets: they are drawn over the frame, so that no piece of it shows in their cells.
TEST_F(EndOfRaceTest, TheTreasureTablesCoverTheFrameTheyReach) {
    HudLayer::preloadTextures();
    RefPtr<EndRaceLayer> screen = EndRaceLayer::node();
    ASSERT_TRUE(screen);
    screen->prepareWithGameRef(nullptr, 100, 10, 0, 0, 1, false, true, true);
    ASSERT_TRUE(screen->createTreasureWindow());
    for (WKLGrid* table : {screen->treasureTable(), screen->chestCell()}) {
        ASSERT_TRUE(table);
        const FrameInArea frame = frameIn(*screen->treasureWindow(), table->boundingBox());
        EXPECT_GT(frame.inked, 0) << "the frame reaches into the table";
        EXPECT_TRUE(frame.shown.empty()) << frame.shown.size() << " points of the frame show in its cells";
    }
    screen->cleanup();
}

TEST_F(EndOfRaceTest, ScreenRules) {
    // The player's row in view: a list that fits sits at 0, a long one opens at the player's row.
    struct Row {
        int hero, count;
        float gridHeight, clipHeight, y;
    };
    for (const Row& r : {Row{1, 5, 125, 124, 0}, Row{5, 5, 125, 124, 0}, Row{1, 21, 525, 149, -375},
                         Row{21, 21, 525, 149, 0}, Row{10, 21, 525, 149, -275}, Row{8, 8, 200, 149, 0}}) {
        EXPECT_FLOAT_EQ(
            EndRaceLayer::gridPositionToShowHero(r.hero, r.count, 25, r.clipHeight, r.gridHeight, 1), r.y)
            << r.hero << " of " << r.count;
    }
    // The championship's conversation: category 0 lost in 4th asks for 28 only while neither 28 nor 29 was
    // played; a win asks for its own unless played.
    using C = EndRaceLayer::Convo;
    struct Convo {
        int category, place;
        bool winDone, loseDone;
        C convo;
    };
    for (const Convo& c : {Convo{0, 4, false, false, C::Lose},
                           {0, 4, true, false, C::None},
                           {0, 4, false, true, C::None},
                           {0, 3, false, false, C::Win},
                           {0, 3, true, false, C::None},
                           {1, 2, false, false, C::Win},
                           {1, 3, false, false, C::Lose},
                           {2, 1, false, true, C::Win},
                           {2, 2, false, false, C::Lose},
                           {3, 1, false, false, C::Win},
                           {4, 1, false, false, C::None},
                           {-1, 1, false, false, C::None}})
        EXPECT_EQ(EndRaceLayer::championConvoFor(c.category, c.place, c.winDone, c.loseDone), c.convo)
            << c.category << " " << c.place;
}

// The results order per event type, on the racers of a finished race with their places, kills and times
// set apart from one another.
TEST_F(EndOfRaceTest, ResultOrderPerEventType) {
    GameLayer* layer = race(3, 1, 4);
    ASSERT_TRUE(layer);
    layer->handleGameOver();
    std::vector<RefPtr<Ship>> racers = layer->getArrayOfRacers();
    ASSERT_EQ(racers.size(), 5u);
    for (std::size_t i = 0; i < racers.size(); ++i) {
        racers[i]->setRacePosition(static_cast<int>(5 - i));
        for (std::size_t k = 0; k < i; ++k)
            racers[i]->setKillCount(racers[i]->killCount() + 1);
    }
    bool stats = false;
    const auto byPos = EndRaceLayer::orderedRacers(racers, Event::kEliminationsType, stats);
    EXPECT_FALSE(stats);
    EXPECT_EQ(byPos.front(), racers.back());
    const auto byKills = EndRaceLayer::orderedRacers(racers, Event::kDemolitionType, stats);
    EXPECT_TRUE(stats);
    EXPECT_EQ(byKills.front(), racers.back()) << "the best killer first";
    const auto byTime = EndRaceLayer::orderedRacers(racers, -1, stats);
    EXPECT_TRUE(stats);
    EXPECT_TRUE(
        std::is_sorted(byTime.begin(), byTime.end(), [](const RefPtr<Ship>& a, const RefPtr<Ship>& b) {
            return a->timeAtEndOfRace() < b->timeAtEndOfRace();
        }));
    std::vector<RacerInfo*> infos;
    for (const RefPtr<Ship>& r : racers)
        infos.push_back(r.get());
    EXPECT_EQ(EndRaceLayer::getHeroPosInArray(infos), 1);
    EXPECT_EQ(EndRaceLayer::getHeroPosInArray(std::span<RacerInfo* const>(infos).subspan(1)), 5);
    EXPECT_EQ(EndRaceLayer::getHeroPosInArray({}), 1);
}

// The career's event record with text that is not UTF-8 in an entry of no event, as an edited save or a
// cloud copy brings it, used to fail every end-of-race save after it: it reads with U+FFFD, and the race's
// credit reaches the disk.
TEST_F(EndOfRaceTest, AnEventRecordWithTextThatIsNotUtf8StillSavesTheRace) {
    const auto archive = platform::KeyedArchiver::archive(PropertyValue::Dictionary{{"note", "cafX"}});
    ASSERT_TRUE(archive);
    PropertyValue::Data latin1 = *archive;
    const std::string placeholder = "cafX";
    const auto at = std::search(latin1.begin(), latin1.end(), placeholder.begin(), placeholder.end());
    ASSERT_NE(at, latin1.end());
    at[3] = 0xE9;
    CloudUserDefaults::setObject(latin1, GlobalDataManager::kEventInfosKey);
    GlobalDataManager::sharedInstance()->loadEventInfos();
    PilotPlayer* pilot = GlobalDataManager::sharedInstance()->pilotPlayer();
    const int gold = pilot->currentGold();

    GameLayer* layer = endedCareerRace();
    ASSERT_TRUE(layer);
    EXPECT_EQ(SaveQueue::sharedInstance()->pendingRetries(), 0u) << "the end-of-race save failed";
    EXPECT_EQ(pilot->currentGold(), gold + layer->rewards().totalGold());
    const platform::Defaults disk(platform::Defaults::standard().path());
    const std::string goldKey = CloudUserDefaults::mirroredKey(PilotPlayer::kGoldKey);
    EXPECT_FALSE(disk.object(goldKey).isNull());
    EXPECT_EQ(disk.object(goldKey), platform::Defaults::standard().object(goldKey));
    const PropertyValue stored =
        disk.object(CloudUserDefaults::mirroredKey(GlobalDataManager::kEventInfosKey));
    const PropertyValue::Data* record = stored.data();
    ASSERT_TRUE(record);
    const PropertyValue infos = platform::KeyedUnarchiver::unarchive(*record);
    EXPECT_EQ(infos["note"], PropertyValue("caf\xEF\xBF\xBD"));
}

// A save that cannot reach the disk is logged, the credit stays in memory, and the next save point writes
// it: the end-of-race save fails while the defaults file cannot be replaced, and the leave of the next race
// retries it first.
TEST_F(EndOfRaceTest, AFailedSaveKeepsTheCreditAndRetries) {
    namespace fs = std::filesystem;
    const fs::path file = platform::Defaults::standard().path();
    ASSERT_TRUE(platform::Defaults::standard().synchronize());
    fs::remove(file);
    // A directory in the file's place: nothing can be renamed over it.
    fs::create_directories(file / "blocked");
    PilotPlayer* pilot = GlobalDataManager::sharedInstance()->pilotPlayer();
    const int gold = pilot->currentGold();
    GameLayer* layer = endedCareerRace();
    ASSERT_TRUE(layer);
    EXPECT_EQ(pilot->currentGold(), gold + layer->rewards().totalGold()) << "kept in memory";
    EXPECT_EQ(SaveQueue::sharedInstance()->pendingRetries(), 1u);

    fs::remove_all(file);
    GameLayer* next = race(3, 3, 0);
    ASSERT_TRUE(next);
    next->handleControl(true, 16);
    next->handleControl(false, 16);
    while (!next->isRaceStarted())
        raceFrame(*next);
    ASSERT_TRUE(PauseMenu::PauseIfYouCanPlz(false));
    hud().pauseLayer()->leaveButton()->activate();
    SaveQueue::sharedInstance()->waitUntilIdle();
    EXPECT_EQ(SaveQueue::sharedInstance()->pendingRetries(), 0u);
    const platform::Defaults disk(file.string());
    const std::string key = CloudUserDefaults::mirroredKey(PilotPlayer::kGoldKey);
    EXPECT_EQ(disk.object(key), platform::Defaults::standard().object(key));
    EXPECT_FALSE(disk.object(key).isNull());
}
