#include "race/session/GameLayer.h"

#include "RaceSessionSupport.h"
#include "app/shell/AchievementHandler.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/ControlEvent.h"
#include "app/shell/GameKitManager.h"
#include "app/shell/RootViewController.h"
#include "app/sounds/WKLSounds.h"
#include "audio/VAAudioManager.h"
#include "career/BestTimesDictionary.h"
#include "career/CloudUserDefaults.h"
#include "career/GlobalDataManager.h"
#include "career/License.h"
#include "career/LicenseBundle.h"
#include "career/PilotPlayer.h"
#include "career/ProfileSettings.h"
#include "career/RozaStats.h"
#include "career/SaveQueue.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/core/time/VLScheduler.h"
#include "engine/nodes/VLLabelBMFont.h"
#include "engine/nodes/VLSprite.h"
#include "platform/core/AutoreleasePool.h"
#include "platform/core/Defaults.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Random.h"
#include "race/actors/GhostData.h"
#include "race/actors/GhostSaveSupport.h"
#include "race/actors/GhostSprite.h"
#include "race/actors/Hero.h"
#include "race/actors/Target.h"
#include "race/course/CourseTestSupport.h"
#include "race/session/Autopilot.h"
#include "race/session/BundledLicence.h"
#include "race/session/HudLayer.h"
#include "race/session/LicenseInfoLayer.h"
#include "race/session/LicenseManager.h"
#include "race/session/MiniMapLayer.h"
#include "race/session/PauseMenu.h"
#include "race/session/RecordingLauncher.h"
#include "race/session/SceneGame.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

constexpr int kFire = ControlEvent::kLeftTrigger;

// The race's HUD with the licence results it is sent written down.
class LicenceHud : public HudLayer {
public:
    void licenseOver(int passed, float time, bool newBest, int gain) override {
        results.push_back({passed, time, newBest, gain});
        HudLayer::licenseOver(passed, time, newBest, gain);
    }
    struct Result {
        int passed;
        float time;
        bool newBest;
        int gain;
    };
    std::vector<Result> results;
};

class LicenseRaceTest : public CourseTest {
protected:
    // What the races keep for the whole process, made once before any count.
    static void SetUpTestSuite() {
        AutoreleasePool pool;
        // Races of earlier suites in the process saved their best laps in the career: the licence races
        // start from an empty one, as in a process of their own.
        GlobalDataManager::destroy();
        for (const auto& [key, value] : platform::Defaults::standard().snapshot())
            platform::Defaults::standard().remove(key);
        WKLSounds::sharedInstance();
        VAAudioManager::sharedManager();
        GameKitManager::sharedInstance();
        // A passed test refreshes the achievements, which rebuild what they keep.
        AchievementHandler::sharedInstance()->refreshAchievementData(nullptr);
        AchievementHandler::sharedInstance()->updateDeferedAchievements();
        platform::DispatchQueue::main().drain();
        GlobalDataManager* data = GlobalDataManager::sharedInstance();
        // The records of the licence boats on their tracks, and of the training race, outlive the tests.
        for (int id = 0; id < License::kLicenseCount; ++id) {
            RefPtr<License> licence = RefPtr<License>::make();
            if (licence->initWithName(id))
                if (RozaStats* roza = licence->getCurrentRoza())
                    data->bestTimesDic()->addBestTime(3, roza->rozaInfos().rozaClass,
                                                      roza->rozaInfos().rozaType, licence->trackName(), 0);
        }
        // The licences' boats read their equipment's definitions, which the catalogue keeps.
        for (int category = 0; category < LicenseBundle::kCategoryCount; ++category)
            if (LicenseBundle* bundle = data->getLicenseForCategory(category))
                for (const RefPtr<License>& licence : bundle->licenses())
                    if (RozaStats* roza = licence->getCurrentRoza()) {
                        (void)roza->getTotalStats();
                        (void)roza->getMaxUpgradeStats();
                        data->bestTimesDic()->addBestTime(3, roza->rozaInfos().rozaClass,
                                                          roza->rozaInfos().rozaType, licence->trackName(),
                                                          0);
                    }
        const int rozaClass = RozaStats::createRozaStatsFromType(5)->rozaInfos().rozaClass;
        data->bestTimesDic()->addBestTime(3, rozaClass, 5, 4, 0);
        // The race saves through one queue, which lives for the process.
        SaveQueue::sharedInstance();
        // The equipment's icon checks above filled the texture cache and the file paths' cache, and a suite
        // run before in the same process may leave the shader cache: each test's end empties them, so they
        // go before the count, or the test would end that many objects short.
        VLTextureCache::purgeSharedTextureCache();
        VLFileUtils::sharedFileUtils()->purgeCachedEntries();
        pool.drain();
        VLShaderCache::purgeSharedShaderCache();
        pool.drain();
    }
    // The suites after this one find no career and no saved laps of its races, as in a process of their own:
    // a career left alive would keep the records their races add, past their count of live objects.
    static void TearDownTestSuite() {
        GlobalDataManager::destroy();
        for (const auto& [key, value] : platform::Defaults::standard().snapshot())
            platform::Defaults::standard().remove(key);
    }

    void SetUp() override {
        // Licence 0 as never passed, whichever test of the suite passed it before.
        forgetLicenceGhost(0);
        forgetLicenceBest(0);
        ProfileSettings::sharedInstance()->resetGameSettings();
        CourseTest::SetUp();
        platform::Random::srand(7);
    }

    void tearDownRaces() {
        // A ghost being archived holds records on its queue's thread: the count waits for it.
        for (const RefPtr<GameLayer>& layer : _races)
            settle(*layer);
        for (const RefPtr<GameLayer>& layer : _races)
            layer->cleanup();
        _races.clear();
        for (const RefPtr<LicenceHud>& hud : _huds) {
            if (hud->isRunning())
                hud->onExit();
            hud->cleanup();
        }
        _huds.clear();
        SceneGame::cleanBatchNodes();
        settleGhostSaves(_pool);
        platform::DispatchQueue::main().drain();
    }

    // Nothing of the test outlives it: the fixture's end counts the live objects. A passed test replaces
    // a record the career kept from before the count with a new one, which leaves the count as it was.
    void TearDown() override {
        HudLayer::setConversationLauncher(nullptr);
        tearDownRaces();
        ProfileSettings::sharedInstance()->resetGameSettings();
        CourseTest::TearDown();
    }

    static License* bundled(int id) { return bundledLicence(id); }

    GameLayer* race(int mode, License* licence, int track = 4) {
        ProfileSettings::sharedInstance()->setGame(mode, 3, 0, track, RozaStats::createRozaStatsFromType(5),
                                                   licence, "", nullptr,
                                                   licence && (licence->licenseType() == License::Target ||
                                                               licence->licenseType() == License::Duel));
        RefPtr<LicenceHud> hud = RefPtr<LicenceHud>::make();
        EXPECT_TRUE(hud->init());
        GameLayer* layer = GameLayer::layerWithHud(hud.get());
        EXPECT_TRUE(layer);
        if (layer)
            _races.emplace_back(layer);
        _huds.push_back(hud);
        return layer;
    }

    LicenceHud& hud() { return *_huds.back(); }

    // Runs the race with the keys of `script` (called with the frame before each) until it ends or `limit`.
    static int run(GameLayer& layer, int limit, const std::function<void(int)>& script) {
        int frame = 0;
        while (!layer.isRaceOver() && frame < limit) {
            script(frame);
            layer.update(kDt);
            ++frame;
        }
        return frame;
    }

    // What the ghost's queue and the main queue still hold has run: the ghost is stored.
    static void settle(GameLayer& layer) {
        if (GhostSprite* ghost = layer.hero() ? layer.hero()->ghostSprite() : nullptr)
            ghost->waitForQueue();
        platform::DispatchQueue::main().drain();
        SaveQueue::sharedInstance()->waitUntilIdle();
    }

    // Licence 0 with the throttle from the first frame, released once the boat passes `releaseAt`.
    GameLayer* braking(float releaseAt, const std::function<void(GameLayer&)>& eachFrame = {}) {
        GameLayer* layer = race(GameSettings::kLicenseTest, bundled(0));
        if (!layer)
            return nullptr;
        bool released = false;
        run(*layer, 1200, [&](int frame) {
            if (frame == 0)
                layer->handleControl(true, kR);
            if (!released && layer->hero()->position().x > releaseAt) {
                layer->handleControl(false, kR);
                released = true;
            }
            if (eachFrame)
                eachFrame(*layer);
        });
        return layer;
    }

    static platform::PropertyValue::Data storedLicenceGhost(int id) {
        return platform::Defaults::standard().dataForKey(Hero::licenseGhostKey(id));
    }
    static void forgetLicenceGhost(int id) {
        platform::Defaults::standard().remove(Hero::licenseGhostKey(id));
    }
    static void forgetLicenceBest(int id) {
        License* licence = bundled(id);
        ASSERT_TRUE(licence);
        CloudUserDefaults::removeObjectForKey(licence->nonLocalizedName());
        licence->load();
    }

    std::vector<RefPtr<GameLayer>> _races;
    std::vector<RefPtr<LicenceHud>> _huds;
};

} // namespace

// Braking by keys: released early enough the boat stops between the two distances and passes, with a new
// record on the trophy row.
TEST_F(LicenseRaceTest, BrakingByKeysPasses) {
    GameLayer* passed = braking(1800);
    ASSERT_TRUE(passed);
    ASSERT_EQ(hud().results.size(), 1u);
    EXPECT_EQ(hud().results[0].passed, 1);
    EXPECT_TRUE(hud().results[0].newBest);
    EXPECT_EQ(passed->hero()->getSpeed(), 0);
    EXPECT_GT(passed->hero()->position().x, bundled(0)->minimalDistance());
    // The new record shows on the trophy row.
    ASSERT_TRUE(hud().labelLicenseBest());
    EXPECT_EQ(hud().labelLicenseBest()->string(), HudLayer::licenseBestText(bundled(0)->timeBest()));
    EXPECT_FALSE(HudLayer::licenseBestText(bundled(0)->timeBest()).empty());
    ASSERT_TRUE(hud().licenseWindow());
    EXPECT_EQ(hud().licenseWindow()->title(), "Result");
}

// A pass shows the victory banner at the top and the verdict under it, each clear of the other; the trophy
// row and the mini-map step aside while the banner shows and come back after it.
TEST_F(LicenseRaceTest, APassShowsVictoryAboveTheVerdict) {
    GameLayer* passed = braking(1800, [this](GameLayer&) {
        if (!hud().isRunning())
            hud().onEnter();
    });
    ASSERT_TRUE(passed);
    ASSERT_EQ(hud().results.size(), 1u);
    ASSERT_EQ(hud().results[0].passed, 1);
    LicenseInfoLayer* window = hud().licenseWindow();
    ASSERT_TRUE(window);
    const VLLabelBMFont* verdict = nullptr;
    for (const RefPtr<VLNode>& child : window->children())
        if (const auto* label = dynamic_cast<const VLLabelBMFont*>(child.get());
            label && label->string() == "License Test Passed!")
            verdict = label;
    ASSERT_TRUE(verdict);
    const auto wait = [](float seconds) {
        for (float t = 0; t < seconds; t += kDt)
            VLDirector::sharedDirector()->scheduler()->update(kDt);
    };
    // Just before the banner goes, when the verdict has grown to its largest.
    wait(1.9f);
    const VLSprite* victory = hud().victorySprite();
    ASSERT_TRUE(victory->visible());
    const CGRect banner = victory->boundingBox();
    const float verdictTop = window->position().y + verdict->boundingBox().maxY();
    // The picture's foot is a clear texel (a point on the phone) under its ink's.
    const float inkFoot = banner.minY() + HudLayer::kVictoryScale;
    EXPECT_GE(inkFoot + 1, verdictTop) << "the banner's foot over the verdict's head";
    EXPECT_FLOAT_EQ(banner.maxY(), VLDirector::sharedDirector()->winSize().height);
    EXPECT_FALSE(hud().miniMapLayer()->visible());
    EXPECT_FALSE(hud().labelLicenseBest()->visible());
    wait(0.5f);
    EXPECT_FALSE(victory->visible());
    EXPECT_TRUE(hud().miniMapLayer()->visible());
    EXPECT_TRUE(hud().labelLicenseBest()->visible());
    hud().onExit();
}

// The window losing its focus once the verdict is given pauses nothing: the pause menu would cover the
// result window. The HUD's pause button still opens it.
TEST_F(LicenseRaceTest, AFocusLossAfterTheVerdictLeavesTheResultWindowInView) {
    GameLayer* passed = braking(1800, [this](GameLayer&) {
        if (!hud().isRunning()) {
            hud().onEnter();
            hud().onEnterTransitionDidFinish();
        }
    });
    ASSERT_TRUE(passed);
    ASSERT_TRUE(passed->isRaceOver());
    ASSERT_TRUE(hud().licenseWindow());
    PauseMenu* menu = hud().pauseLayer();
    ASSERT_EQ(PauseMenu::liveInstance(), menu);
    AppDelegate::setPauseQuestion(&PauseMenu::PauseIfYouCanPlz);
    EXPECT_FALSE(AppDelegate::pauseIfYouCan(false));
    AppDelegate::setPauseQuestion(nullptr);
    EXPECT_FALSE(menu->visible());
    EXPECT_FALSE(VLDirector::sharedDirector()->isPaused());
    hud().pauseButton()->activate();
    EXPECT_TRUE(menu->visible()) << "the HUD's own button";
    menu->resume();
    hud().onExit();
}

// The verdict's banner hangs from 120 points over the window's centre (240 on the tablet), 4 points lower
// under the "VICTORY!" of a pass; it starts at half the layout's size (times the content scale) and grows
// to the same scale, 1.2, on every screen, passed or failed.
TEST_F(LicenseRaceTest, TheVerdictHangsInItsPlaceAndGrowsToTheSameScaleOnEveryScreen) {
    for (const platform::DeviceProfile::Kind kind : kAllDevices) {
        SCOPED_TRACE(platform::DeviceProfile::forKind(kind).name);
        useCourseDevice(kind);
        VLLabelBMFont::purgeCachedData();
        HudLayer::preloadTextures();
        const float k = kind == platform::DeviceProfile::Kind::Tablet ? 2 : 1;
        for (const bool passed : {true, false}) {
            RefPtr<LicenseInfoLayer> window =
                LicenseInfoLayer::layerLicenseOver(bundled(0), passed, 1, 7.5f, false, 0, nullptr);
            ASSERT_TRUE(window);
            RefPtr<VLLabelBMFont> verdict;
            for (const RefPtr<VLNode>& child : window->children())
                if (auto* label = dynamic_cast<VLLabelBMFont*>(child.get()))
                    verdict = label;
            ASSERT_TRUE(verdict);
            EXPECT_EQ(verdict->string(), passed ? "License Test Passed!" : "License Test Failed");
            EXPECT_FLOAT_EQ(verdict->scale(), 0.5f * k * director()->contentScaleFactor());
            EXPECT_EQ(verdict->anchorPoint(), (CGPoint{0.5f, 1}));
            EXPECT_EQ(verdict->position(), (CGPoint{0, (passed ? 116 : 120) * k})) << passed;
            window->onEnter();
            for (float t = 0; t < LicenseInfoLayer::kSlideDelay + 0.1f; t += kDt)
                director()->scheduler()->update(kDt);
            EXPECT_FLOAT_EQ(verdict->scale(), 1.2f) << passed;
            window->onExit();
            window->cleanup();
        }
    }
    VLLabelBMFont::purgeCachedData();
}

// The computer's driver takes a licence test as a player does: it waits for the instructor's tip due over
// the start window and for its end; then its first press takes the window away, and the next one drives.
TEST_F(LicenseRaceTest, TheDriverWaitsForTheInstructorsTip) {
    const RefPtr<RecordingLauncher> launcher = RefPtr<RecordingLauncher>::make();
    HudLayer::setConversationLauncher(launcher);
    GameLayer* layer = race(GameSettings::kLicenseTest, bundled(0));
    ASSERT_TRUE(layer);
    hud().onEnter();
    const WeakRef<LicenseInfoLayer> window = hud().licenseWindow();
    ASSERT_TRUE(window.get() && window.get()->isStartWindow());
    const RefPtr<Autopilot> pilot = Autopilot::autopilotFor(layer);
    const auto drive = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            pilot->drive();
            layer->update(kDt);
            VLDirector::sharedDirector()->scheduler()->update(kDt);
        }
    };
    drive(5);
    EXPECT_FALSE(layer->isRaceStarted()) << "before the tip";
    for (int i = 0; i < 60 && launcher->started.empty(); ++i)
        drive(1);
    ASSERT_EQ(launcher->started, std::vector<int>{HudLayer::convoForLicense(0)});
    drive(60);
    EXPECT_FALSE(layer->isRaceStarted()) << "under the tip";
    // The tip read.
    ASSERT_TRUE(launcher->shown.get());
    launcher->shown.get()->removeFromParentAndCleanup(true);
    drive(2);
    EXPECT_TRUE(!window.get() || !window.get()->parent()) << "taken away";
    EXPECT_FALSE(layer->isRaceStarted()) << "the press that takes the window away drives nothing";
    drive(1);
    EXPECT_TRUE(layer->isRaceStarted());
    EXPECT_TRUE(pilot->holdsThrottle());
}

// Released later the boat runs past the final distance and fails: a hint and only "retry".
TEST_F(LicenseRaceTest, BrakingReleasedLateFails) {
    GameLayer* failed = braking(2300);
    ASSERT_TRUE(failed);
    ASSERT_EQ(hud().results.size(), 1u);
    EXPECT_EQ(hud().results[0].passed, 0);
    EXPECT_GT(failed->hero()->position().x, bundled(0)->finalDistance());
    ASSERT_TRUE(hud().licenseWindow());
    EXPECT_EQ(hud().licenseWindow()->title(), "Hint");
    // Only "retry", unless an earlier run gave the test its medal: then the next test too.
    const std::vector<LicenseInfoLayer::Button> buttons = hud().licenseWindow()->buttons();
    ASSERT_FALSE(buttons.empty());
    EXPECT_EQ(buttons[0], LicenseInfoLayer::Button::Retry);
    EXPECT_EQ(buttons.size(), bundled(0)->getTrophy() > 0 ? 2u : 1u);
}

// A first attempt stores its ghost even when it fails; the retry replays it: at each lap time the ghost
// stands where the first attempt's boat stood.
TEST_F(LicenseRaceTest, FailedFirstAttemptStoresAGhostThatTheRetryReplays) {
    struct Seen {
        float time;
        CGPoint at;
    };
    std::vector<Seen> first;
    GameLayer* attempt = braking(2300, [&](GameLayer& layer) {
        first.push_back({layer.hero()->currentTimeInLap(), layer.hero()->position()});
    });
    ASSERT_TRUE(attempt);
    ASSERT_EQ(hud().results.size(), 1u);
    EXPECT_EQ(hud().results[0].passed, 0);
    settle(*attempt);
    const platform::PropertyValue::Data stored = storedLicenceGhost(0);
    ASSERT_FALSE(stored.empty());
    std::string why;
    const std::optional<GhostData> ghost = GhostData::unzipped(stored, &why);
    ASSERT_TRUE(ghost) << why;
    EXPECT_GT(ghost->samples.size(), 100u);

    GameLayer* retry = race(GameSettings::kLicenseTest, bundled(0));
    ASSERT_TRUE(retry);
    GhostSprite* replay = retry->hero()->ghostSprite();
    ASSERT_TRUE(replay);
    EXPECT_TRUE(retry->hero()->hasGhost());
    EXPECT_EQ(replay->best(), *ghost);
    int compared = 0;
    run(*retry, 300, [&](int frame) {
        if (frame == 0)
            retry->handleControl(true, kR);
        if (frame < 20 || frame % 25 != 0 || !replay->isPlaying())
            return;
        // The ghost stands on a stored sample of about the lap time (playback moves on by at least a
        // sample a frame, so it may run a frame or two ahead).
        retry->update(kDt);
        const float t = retry->hero()->currentTimeInLap();
        const CGPoint at = replay->position();
        const auto sample =
            std::find_if(ghost->samples.begin(), ghost->samples.end(),
                         [at](const GhostPosData::Value& v) { return v.posX == at.x && v.posY == at.y; });
        ASSERT_NE(sample, ghost->samples.end()) << "frame " << frame;
        EXPECT_GE(sample->time, t - 1e-4f);
        EXPECT_LE(sample->time, t + 3 * kDt);
        for (const Seen& seen : first)
            if (std::fabs(seen.time - (sample->time - kDt)) < 1e-4f) {
                EXPECT_NEAR(sample->posX, seen.at.x, 0.06f) << "frame " << frame;
                EXPECT_NEAR(sample->posY, seen.at.y, 0.06f) << "frame " << frame;
                ++compared;
            }
    });
    EXPECT_GT(compared, 5);
}

// Targets fired at from the start are all down before the boat passes them: the test is passed.
TEST_F(LicenseRaceTest, TargetsShotDownBeforeThePassPass) {
    License* licence = bundled(4);
    ASSERT_TRUE(licence);
    // As a player runs it: full throttle from the start and the fire button held from the half second on,
    // whatever the random spread of the shots.
    for (unsigned seed : {7u, 11u, 23u}) {
        SCOPED_TRACE(seed);
        platform::Random::srand(seed);
        GameLayer* layer = race(GameSettings::kLicenseTest, licence);
        ASSERT_TRUE(layer);
        ASSERT_TRUE(layer->licenseManager());
        EXPECT_EQ(layer->licenseManager()->targetCount(), licence->targetList().size());
        run(*layer, 60 * 30, [&](int frame) {
            if (frame == 0)
                layer->handleControl(true, kR);
            if (frame == 30)
                layer->handleControl(true, kFire);
        });
        ASSERT_EQ(hud().results.size(), 1u);
        std::size_t down = 0;
        for (const RefPtr<GameObject>& object : layer->getGameObjectArray())
            if (object->type() == GameObject::kTarget && object->isIncapacitated())
                ++down;
        EXPECT_EQ(down, licence->targetList().size());
        EXPECT_EQ(hud().results[0].passed, 1);
        EXPECT_LT(hud().results[0].time, licence->timeBronze() - 3) << "the test passes with time to spare";
    }
}

// Two runs of the same seed and keys are the same at every frame, referee and ghost included, and store the
// same ghost to the byte.
TEST_F(LicenseRaceTest, SeededRunsRepeatAndStoreTheSameGhost) {
    std::vector<std::uint64_t> hashes[2];
    platform::PropertyValue::Data ghosts[2];
    for (int i = 0; i < 2; ++i) {
        forgetLicenceGhost(0);
        platform::Random::srand(11);
        GameLayer* layer = braking(2300, [&](GameLayer& race) { hashes[i].push_back(race.stateHash()); });
        ASSERT_TRUE(layer);
        ASSERT_TRUE(layer->isRaceOver());
        settle(*layer);
        ghosts[i] = storedLicenceGhost(0);
    }
    ASSERT_EQ(hashes[0].size(), hashes[1].size());
    for (std::size_t frame = 0; frame < hashes[0].size(); ++frame)
        ASSERT_EQ(hashes[0][frame], hashes[1][frame]) << "frame " << frame;
    EXPECT_FALSE(ghosts[0].empty());
    EXPECT_EQ(ghosts[0], ghosts[1]);
}

// A retry built while the first attempt's ghost is still on its queue reads what was stored before and
// runs; the store lands afterwards. A best with nothing in it never replaces a stored ghost.
TEST_F(LicenseRaceTest, RetryWhileTheGhostIsQueuedAndEmptyBestsStoreNothing) {
    GameLayer* first = braking(2300);
    ASSERT_TRUE(first);
    GameLayer* retry = race(GameSettings::kLicenseTest, bundled(0));
    ASSERT_TRUE(retry);
    ASSERT_TRUE(retry->hero()->ghostSprite());
    settle(*first);
    const platform::PropertyValue::Data stored = storedLicenceGhost(0);
    ASSERT_FALSE(stored.empty());

    Hero::storeGhost(GameSettings::kLicenseTest, 0, -1, -1, {});
    EXPECT_EQ(storedLicenceGhost(0), stored);
    // The retry's ghost has recorded nothing yet: its queued save carries no data.
    retry->hero()->threadedSaveGhost();
    settle(*retry);
    EXPECT_EQ(storedLicenceGhost(0), stored);
}

// Stored data that is no ghost counts as none: the race runs with an empty ghost and the stored value
// stays until a new best replaces it. A licence test without a stored ghost runs the same.
TEST_F(LicenseRaceTest, BadOrMissingStoredGhostRunsWithoutOne) {
    const platform::PropertyValue::Data junk{0x78, 0x9c, 1, 2, 3};
    platform::Defaults::standard().set(Hero::licenseGhostKey(0), platform::PropertyValue(junk));
    GameLayer* layer = race(GameSettings::kLicenseTest, bundled(0));
    ASSERT_TRUE(layer);
    ASSERT_TRUE(layer->hero()->ghostSprite());
    EXPECT_FALSE(layer->hero()->hasGhost());
    EXPECT_EQ(storedLicenceGhost(0), junk);

    forgetLicenceGhost(0);
    GameLayer* none = race(GameSettings::kLicenseTest, bundled(0));
    ASSERT_TRUE(none);
    ASSERT_TRUE(none->hero()->ghostSprite());
    EXPECT_FALSE(none->hero()->hasGhost());
    run(*none, 60, [&](int frame) {
        if (frame == 0)
            none->handleControl(true, kR);
    });
    EXPECT_GT(none->hero()->ghostSprite()->currentSize(), 1u);
}

// A licence of no bundle still offers the menu; windows only show the reward, however often they are built:
// the race credits it, trunc(gain / 3 x prize), once.
TEST_F(LicenseRaceTest, ResultWindowsOfferAWayOutAndCreditNothing) {
    using B = LicenseInfoLayer::Button;
    EXPECT_EQ(LicenseInfoLayer::buttonsFor(false, false, false), (std::vector{B::Retry, B::Menu}));
    EXPECT_EQ(LicenseInfoLayer::buttonsFor(true, false, true), std::vector{B::Retry});
    EXPECT_EQ(LicenseInfoLayer::buttonsFor(true, true, true), (std::vector{B::Retry, B::Next}));
    EXPECT_EQ(LicenseInfoLayer::buttonsFor(true, true, false), (std::vector{B::Retry, B::Menu}));
    const struct {
        int gain, prize, reward;
    } rewards[] = {{1, 300, 100}, {2, 250, 166}, {3, 1000, 1000}, {0, 300, 0}, {-1, 300, 0}, {1, 0, 0}};
    for (const auto& r : rewards)
        EXPECT_EQ(GameLayer::licenseRewardFor(r.gain, r.prize), r.reward) << r.gain << " of " << r.prize;

    PilotPlayer* player = GlobalDataManager::sharedInstance()->pilotPlayer();
    ASSERT_TRUE(player);
    const auto gold = player->currentGold();
    RefPtr<License> loose = RefPtr<License>::make();
    ASSERT_TRUE(loose->initWithName(1));
    for (int i = 0; i < 2; ++i) {
        RefPtr<LicenseInfoLayer> window =
            LicenseInfoLayer::layerLicenseOver(loose.get(), true, 2, 13, true, 3, nullptr);
        ASSERT_TRUE(window);
        EXPECT_EQ(window->buttons(), (std::vector{B::Retry, B::Menu}));
        EXPECT_FALSE(window->rewardText().empty());
        window->cleanup();
        RefPtr<LicenseInfoLayer> bundledWindow =
            LicenseInfoLayer::layerLicenseOver(bundled(0), true, 2, 7, true, 1, nullptr);
        ASSERT_TRUE(bundledWindow);
        bundledWindow->cleanup();
    }
    EXPECT_EQ(player->currentGold(), gold);
}

// A failed figure test says what tilts the boat on the input in use, never a phone's tilt; the other tests
// keep their own tip.
TEST_F(LicenseRaceTest, FigureHintsNameTheTiltInUse) {
    using T = RootViewController::TiltInput;
    RefPtr<License> figure = RefPtr<License>::make();
    ASSERT_TRUE(figure->initWithName(1));
    ASSERT_EQ(figure->licenseType(), License::Figure);
    RefPtr<License> braking = RefPtr<License>::make();
    ASSERT_TRUE(braking->initWithName(0));
    const struct {
        T input;
        const char* names;
    } cases[] = {{T::ControllerMotion, "controller"}, {T::Stick, "stick"}, {T::Keys, "Up or Down key"}};
    for (const auto& c : cases) {
        const std::string hint = LicenseInfoLayer::hintFor(*figure, c.input);
        EXPECT_NE(hint.find(c.names), std::string::npos) << hint;
        EXPECT_EQ(hint.find("device"), std::string::npos) << hint;
        EXPECT_EQ(LicenseInfoLayer::hintFor(*braking, c.input), braking->tip());
    }
    RefPtr<LicenseInfoLayer> window =
        LicenseInfoLayer::layerLicenseOver(figure.get(), false, 0, 20, false, 0, nullptr);
    ASSERT_TRUE(window);
    const RootViewController* root = AppDelegate::getViewController();
    EXPECT_EQ(window->timeText(), LicenseInfoLayer::hintFor(*figure, root ? root->tiltInput() : T::Keys));
    window->cleanup();
}

// A training lap that is the best of all time becomes the track's ghost for the boat's class, and the
// next training race on that track plays it.
TEST_F(LicenseRaceTest, TrainingStoresItsBestLapForTheNextTraining) {
    const int category =
        LicenseBundle::licenseEquivalentTo(RozaStats::createRozaStatsFromType(5)->rozaInfos().rozaClass);
    GameLayer* layer = race(GameSettings::kTraining, nullptr);
    ASSERT_TRUE(layer);
    run(*layer, 60 * 90, [&](int frame) {
        if (frame == 0)
            layer->handleControl(true, kR);
        if (layer->hero()->currentLap() >= 1)
            layer->handleControl(false, kR);
    });
    ASSERT_GE(layer->hero()->currentLap(), 1);
    EXPECT_TRUE(layer->hero()->hasToSaveGhost());
    layer->hero()->threadedSaveGhost();
    settle(*layer);
    const platform::PropertyValue stored = GlobalDataManager::sharedInstance()->trainingGhostFor(4, category);
    ASSERT_TRUE(stored.data());
    std::string why;
    const std::optional<GhostData> ghost = GhostData::unzipped(*stored.data(), &why);
    ASSERT_TRUE(ghost) << why;
    EXPECT_EQ(ghost->rozaType, 5);

    GameLayer* next = race(GameSettings::kTraining, nullptr);
    ASSERT_TRUE(next);
    EXPECT_TRUE(next->hero()->isPlayingGhostEnabled());
    EXPECT_EQ(next->hero()->ghostSprite()->best(), *ghost);
    next->handleControl(true, kR);
    next->update(kDt);
    EXPECT_TRUE(next->hero()->hasGhost());
    EXPECT_TRUE(next->hero()->ghostSprite()->isPlaying());
}

// The tests that start far along their course find water there: the course is longer than the start's
// shift and reaches the final distance within its first lap.
TEST_F(LicenseRaceTest, ShiftedStartsLieWithinTheirCourse) {
    const struct {
        int id;
        float shift;
    } shifted[] = {{14, 7500}, {19, 8800}, {17, 9500}, {20, 10500}};
    for (const auto& s : shifted) {
        License* licence = bundled(s.id);
        ASSERT_TRUE(licence) << s.id;
        GameLayer* layer = race(GameSettings::kLicenseTest, licence);
        ASSERT_TRUE(layer) << s.id;
        EXPECT_EQ(layer->plan().heroShift, s.shift) << s.id;
        EXPECT_GT(layer->getTerrainLenght(), s.shift) << "licence " << s.id;
        EXPECT_GE(layer->getTerrainLenght(), licence->finalDistance()) << "licence " << s.id;
        EXPECT_NEAR(layer->hero()->position().x, s.shift + GameLayer::kGridHero, 1) << "licence " << s.id;
        tearDownRaces();
    }
}

// Every obstacle test can be passed without a scratch. A player who follows the instructor's tip holds the
// throttle, lets go of it as soon as the boat is in the air to come down sooner and presses it again once
// back in the water: the waves throw the boat over every rock, and it finishes within the bronze time. One
// who lets go later in the flight, or never, flies further off each wave and touches no rock either (slower,
// it may run out of time).
TEST_F(LicenseRaceTest, EveryObstacleTestIsPassedByTheWaves) {
    std::vector<License*> obstacleTests;
    for (int id = 0; id < License::kLicenseCount; ++id)
        if (License* licence = bundled(id); licence && licence->licenseType() == License::Obstacle)
            obstacleTests.push_back(licence);
    ASSERT_EQ(obstacleTests.size(), 5u);
    constexpr int kNeverLetGo = -1;
    for (License* licence : obstacleTests)
        for (const int letGoAfter : {0, 12, kNeverLetGo}) {
            SCOPED_TRACE("licence " + std::to_string(licence->licenseId()) + ", let go after " +
                         std::to_string(letGoAfter) + " frames in the air");
            GameLayer* layer = race(GameSettings::kLicenseTest, licence);
            ASSERT_TRUE(layer);
            Hero* hero = layer->hero();
            bool held = false;
            int inAir = 0;
            float hitAt = -1;
            const auto lookForAHit = [&] {
                if (hitAt < 0 && hero->damageReceived() > 0)
                    hitAt = hero->position().x;
            };
            run(*layer, 60 * 20, [&](int) {
                lookForAHit();
                inAir = hero->isInWater() ? 0 : inAir + 1;
                const bool hold = letGoAfter == kNeverLetGo || inAir <= letGoAfter;
                if (hold != held)
                    layer->handleControl(hold, kR);
                held = hold;
            });
            lookForAHit();
            ASSERT_TRUE(layer->isRaceOver());
            EXPECT_EQ(hitAt, -1) << "a rock at x " << hitAt << ", the start at x "
                                 << layer->plan().heroShift + GameLayer::kGridHero;
            ASSERT_EQ(hud().results.size(), 1u);
            if (letGoAfter == 0) {
                EXPECT_EQ(hud().results[0].passed, 1);
                EXPECT_LE(hud().results[0].time, licence->timeBronze());
            }
            tearDownRaces();
        }
}

// The computer's driver takes an obstacle test as its instructor tells, and passes each.
TEST_F(LicenseRaceTest, TheComputersDriverPassesEveryObstacleTest) {
    for (int id = 0; id < License::kLicenseCount; ++id) {
        License* licence = bundled(id);
        if (!licence || licence->licenseType() != License::Obstacle)
            continue;
        SCOPED_TRACE("licence " + std::to_string(id));
        GameLayer* layer = race(GameSettings::kLicenseTest, licence);
        ASSERT_TRUE(layer);
        const RefPtr<Autopilot> pilot = Autopilot::autopilotFor(layer);
        run(*layer, 60 * 20, [&](int) { pilot->drive(); });
        ASSERT_EQ(hud().results.size(), 1u);
        EXPECT_EQ(hud().results[0].passed, 1);
        EXPECT_EQ(layer->hero()->damageReceived(), 0);
        tearDownRaces();
    }
}

// Every sticky test can be passed by sticking to the waves, on a course that starts far along a race's maps
// too: a driver that holds the throttle and lets go of it while a wave rises just ahead of its boat at speed
// (brake before a wave, the instructor says) keeps to the water and finishes within the bronze time.
TEST_F(LicenseRaceTest, EveryStickyTestIsPassedByStickingToTheWaves) {
    int stickyTests = 0;
    for (int id = 0; id < License::kLicenseCount; ++id) {
        License* licence = bundled(id);
        if (!licence || licence->licenseType() != License::Sticky)
            continue;
        ++stickyTests;
        SCOPED_TRACE("licence " + std::to_string(id));
        GameLayer* layer = race(GameSettings::kLicenseTest, licence);
        ASSERT_TRUE(layer);
        Hero* hero = layer->hero();
        bool held = false;
        run(*layer, 60 * 20, [&](int) {
            const float x = hero->position().x;
            const bool waveAhead = layer->getTerrainHeightAtX(x + 100) > layer->getTerrainHeightAtX(x) + 4;
            const bool hold = !waveAhead || hero->velocity().x < 0.9f * hero->getTopSpeed();
            if (hold != held)
                layer->handleControl(hold, kR);
            held = hold;
        });
        ASSERT_EQ(hud().results.size(), 1u);
        EXPECT_EQ(hud().results[0].passed, 1);
        tearDownRaces();
    }
    EXPECT_EQ(stickyTests, 4);
}

// The duel that fails on any damage runs on clear water: with its opponent out of the way from the start, a
// boat that holds the throttle (and lets go of it in the air) reaches the finish without a scratch and
// passes.
TEST_F(LicenseRaceTest, TheDuelWithoutDamageRunsOnClearWater) {
    License* licence = bundled(12);
    ASSERT_TRUE(licence);
    ASSERT_EQ(licence->licenseType(), License::Duel);
    GameLayer* layer = race(GameSettings::kLicenseTest, licence);
    ASSERT_TRUE(layer);
    ASSERT_EQ(layer->opponents().size(), 1u);
    layer->opponents().front()->eliminate();
    Hero* hero = layer->hero();
    bool held = false;
    run(*layer, 60 * 20, [&](int) {
        if (hero->isInWater() != held)
            layer->handleControl(hero->isInWater(), kR);
        held = hero->isInWater();
    });
    ASSERT_EQ(hud().results.size(), 1u);
    EXPECT_EQ(hero->damageReceived(), 0);
    EXPECT_EQ(hud().results[0].passed, 1);
}
