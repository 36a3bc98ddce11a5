#include "app/shell/ControlEvent.h"
#include "app/shell/LaunchedGame.h"
#include "career/GlobalDataManager.h"
#include "career/License.h"
#include "career/LicenseBundle.h"
#include "career/ProfileSettings.h"
#include "career/RozaStats.h"
#include "platform/core/Defaults.h"
#include "race/actors/GhostData.h"
#include "race/actors/GhostSaveSupport.h"
#include "race/actors/GhostSprite.h"
#include "race/actors/Hero.h"
#include "race/session/BundledLicence.h"
#include "race/session/GameLayer.h"
#include "race/session/SceneGame.h"

#include "RaceSessionSupport.h"
#include <string>

namespace {

// The game launched as main launches it, its quit waiting for the ghosts on their way as main has it wait.
// A race runs in the director's scene, stepped by hand (no drawing), and the player quits in the frame it
// ends.
class QuitAfterRaceTest : public LaunchedGame {
protected:
    void SetUp() override {
        // Races of earlier tests in the process saved their best laps: the launch loads an empty career, and
        // the file on disk, which the tests compare against, holds none of them either.
        GlobalDataManager::destroy();
        for (const auto& [key, value] : platform::Defaults::standard().snapshot())
            platform::Defaults::standard().remove(key);
        ASSERT_TRUE(platform::Defaults::standard().synchronize());
        LaunchedGame::SetUp();
        AppDelegate::setPendingSaves(
            [](std::chrono::milliseconds limit) { GhostSprite::waitForArchives(limit); });
        // Past the loading screen: the career is loaded.
        frames(2);
    }
    void TearDown() override {
        LaunchedGame::TearDown();
        AppDelegate::setPendingSaves(nullptr);
        ProfileSettings::sharedInstance()->resetGameSettings();
        waitForGhostArchives();
        // The boats' and shots' batches the race shared stay with their classes past the director.
        SceneGame::cleanBatchNodes();
    }

    // The race of the settings, running in the director's scene; only the scene holds it.
    WeakRef<GameLayer> startRace(int mode, License* licence) {
        ProfileSettings::sharedInstance()->setGame(mode, 3, 0, 4, RozaStats::createRozaStatsFromType(5),
                                                   licence, "", nullptr, false);
        SceneGame* scene = SceneGame::scene();
        EXPECT_TRUE(scene);
        if (!scene)
            return {};
        _director->replaceScene(scene);
        frame();
        EXPECT_EQ(_director->runningScene(), scene);
        return WeakRef<GameLayer>(scene->gameLayer());
    }

    // The window's close, handled at once.
    void quit() {
        pushType(SDL_QUIT);
        pump();
        ASSERT_TRUE(_delegate->hasTerminated());
    }

    static platform::PropertyValue onDisk(const std::string& key) {
        return platform::Defaults(platform::Defaults::standard().path()).object(key);
    }
};

} // namespace

// The licence test's end hands its ghost to the ghost's queue; the window is closed in the same frame. The
// ghost is on disk afterwards.
TEST_F(QuitAfterRaceTest, AGhostOnItsQueueWhenTheWindowClosesIsSaved) {
    const std::string key = Hero::licenseGhostKey(0);
    platform::Defaults::standard().remove(key);
    const WeakRef<GameLayer> held = startRace(GameSettings::kLicenseTest, bundledLicence(0));
    GameLayer* race = held.get();
    ASSERT_TRUE(race);
    // Throttle, released past the final distance: a failed attempt, which stores its ghost too.
    race->handleControl(true, kR);
    for (int frame = 0; frame < 1200 && !race->isRaceOver(); ++frame) {
        if (race->hero()->position().x > 2300)
            race->handleControl(false, kR);
        race->update(kDt);
    }
    ASSERT_TRUE(race->isRaceOver());
    quit();

    const platform::PropertyValue stored = onDisk(key);
    ASSERT_TRUE(stored.data());
    std::string why;
    const std::optional<GhostData> ghost = GhostData::unzipped(*stored.data(), &why);
    ASSERT_TRUE(ghost) << why;
    EXPECT_GT(ghost->samples.size(), 100u);
}

// A training lap that is the best of all time waits to be stored when the window closes: the scene's
// teardown hands it to the ghost's queue, and the quit's save has it.
TEST_F(QuitAfterRaceTest, ABestLapLeftAtTheTeardownIsSaved) {
    const int category =
        LicenseBundle::licenseEquivalentTo(RozaStats::createRozaStatsFromType(5)->rozaInfos().rozaClass);
    const std::string key = GlobalSettings::keyForCurrentProfile(GlobalDataManager::kTrainingGhostsKey);
    const platform::PropertyValue before = onDisk(key);
    const WeakRef<GameLayer> held = startRace(GameSettings::kTraining, nullptr);
    GameLayer* race = held.get();
    ASSERT_TRUE(race);
    race->handleControl(true, kR);
    for (int frame = 0; frame < 60 * 90 && race->hero()->currentLap() < 1; ++frame)
        race->update(kDt);
    ASSERT_TRUE(race->hero()->hasToSaveGhost());
    quit();
    EXPECT_FALSE(held.get()) << "the race outlived the quit";

    const platform::PropertyValue stored = GlobalDataManager::sharedInstance()->trainingGhostFor(4, category);
    const std::optional<GhostData> ghost =
        stored.data() ? GhostData::unzipped(*stored.data(), nullptr) : std::nullopt;
    ASSERT_TRUE(ghost) << "no training ghost of the track and class";
    EXPECT_EQ(ghost->rozaType, 5);
    // The store of training ghosts that holds it is the one on disk.
    EXPECT_NE(onDisk(key), before);
    EXPECT_EQ(onDisk(key), platform::Defaults::standard().object(key));
}
