/*
 * Checks which scores reach the Game Center boards and how opening the leaderboards affects a
 * running director. The submission tests sign in, call the shared GameKitManager, drain the queued
 * work and read back what the service received. The received list keeps growing within a test, so
 * later steps compare just the entries past a remembered count. The last test builds an engine
 * host of its own, because it needs a director without an application delegate.
 */
#include "app/shell/GkLayer.h"
#include "GameCenterGame.h"

#include "app/shell/AppDelegate.h"
#include "app/shell/GameKitManager.h"
#include "career/BestStat.h"
#include "career/BestTimesDictionary.h"
#include "career/Event.h"
#include "career/EventBundle.h"
#include "engine/core/scene/VLDirectorDisplayLink.h"
#include "engine/host/VLEngineHost.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/LaunchOptions.h"

#include <cmath>
#include <limits>

namespace {

using Sent = std::vector<std::pair<std::string, long long>>;

class GkLayerTest : public GameCenterGame {};

// A time is sent as whole hundredths of a second, rounded up: 63.271 s is 6327.1 hundredths and
// arrives as 6328, while 1.0 s arrives as 100.
TEST_F(GkLayerTest, ABestLapGoesToItsTracksBoardInHundredthsRoundedUp) {
    signIn();
    struct Case {
        float seconds;
        int track;
        Sent sent;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    // The unusable times are paired with track 3, which has a board, so nothing being sent there
    // is due to the time and not the track. Tracks 15 and 16 lie on either side of the last board.
    // Rounding up alone would turn 0.002 s into 1, yet it too must send nothing.
    const Case cases[] = {
        {0.002f, 1, {}},
        {1.0f, 1, {{"grp.BestLapRiver", 100}}},
        {63.271f, 0, {{"grp.BestLapMighty", 6328}}},
        {40.0f, 15, {{"grp.BestLapMonuments", 4000}}},
        {40.0f, 16, {}},
        {40.0f, -1, {}},
        {0.0f, 3, {}},
        {-5.0f, 3, {}},
        {nan, 3, {}},
        {infinity, 3, {}},
        {-infinity, 3, {}},
        {std::numeric_limits<float>::max(), 3, {}},
    };
    GameKitManager* manager = GameKitManager::sharedInstance();
    std::size_t before = 0;
    for (const Case& c : cases) {
        manager->submitTrackLeaderboards(c.seconds, c.track);
        drain();
        const Sent all = scores();
        EXPECT_EQ(Sent(all.begin() + static_cast<long>(before), all.end()), c.sent)
            << c.seconds << " s on track " << c.track;
        before = all.size();
    }
}

TEST_F(GkLayerTest, TheBoardsOfTheTracks) {
    EXPECT_EQ(GkLayer::getLeaderboardFor(0), "grp.BestLapMighty");
    EXPECT_EQ(GkLayer::getLeaderboardFor(5), "grp.BestLapLostVegas");
    EXPECT_EQ(GkLayer::getLeaderboardFor(15), "grp.BestLapMonuments");
    // Tracks 0 to 15 have a board; a number outside that range, however far, must give an empty
    // name and not an index past the table.
    for (int track : {-1, 16, 24, std::numeric_limits<int>::min()})
        EXPECT_EQ(GkLayer::getLeaderboardFor(track), "") << track;
    // Every board the game submits to is one the service knows.
    for (int track = 0; track < 16; ++track)
        EXPECT_NE(service().catalogue().leaderboard(GkLayer::getLeaderboardFor(track)), nullptr) << track;
    for (const char* total : {GkLayer::kOpponentsDestroyed, GkLayer::kTotalRaces, GkLayer::kSilverTrophies,
                              GkLayer::kGoldTrophies})
        EXPECT_NE(service().catalogue().leaderboard(total), nullptr) << total;
}

TEST_F(GkLayerTest, TheTotalsGoSilverGoldKillsRacesAndNoneOfZero) {
    signIn();
    GameKitManager* manager = GameKitManager::sharedInstance();
    GlobalDataManager::sharedInstance();
    manager->submitOtherLeaderboards();
    drain();
    EXPECT_EQ(scores(), Sent{}) << "a fresh career has only zeros";

    GlobalDataManager* data = GlobalDataManager::sharedInstance();
    EventBundle* bundle = data->getEventForCategory(0);
    // Best places 1, 2 and 3 in three events must add up to one gold and two silver trophies. The
    // kills are put on a best-time entry, which has to be added before its statistics can be set.
    bundle->events()[0]->setBestPos(1);
    bundle->events()[1]->setBestPos(2);
    bundle->events()[2]->setBestPos(3);
    data->bestTimesDic()->addBestTime(2, 0, 0, 1, 60);
    data->bestTimesDic()->getBestStat(0, 0, 1)->setKill(7);
    data->bestTimesDic()->getBestStat(0, 0, 1)->setNbRace(0);
    manager->submitOtherLeaderboards();
    drain();
    EXPECT_EQ(scores(),
              (Sent{{"grp.SilverTrophies", 2}, {"grp.GoldTrophies", 1}, {"grp.OpponentsDestroyed", 7}}))
        << "no races: not sent";

    // With races no longer zero, a second submission sends the unchanged totals again and adds the
    // races at the end, so four entries follow the first three.
    data->bestTimesDic()->getBestStat(0, 0, 1)->setNbRace(12);
    const std::size_t before = scores().size();
    manager->submitOtherLeaderboards();
    drain();
    const Sent all = scores();
    EXPECT_EQ(Sent(all.begin() + static_cast<long>(before), all.end()), (Sent{{"grp.SilverTrophies", 2},
                                                                              {"grp.GoldTrophies", 1},
                                                                              {"grp.OpponentsDestroyed", 7},
                                                                              {"grp.TotalRaces", 12}}));
}

// Only the leaderboards' "Done" resumes the game: with nothing to show them on (a screen of its own, with no
// application delegate and so no root view controller), they do not pause it.
TEST_F(GkLayerTest, WithoutARootViewControllerTheLeaderboardsLeaveTheGameRunning) {
    signIn();
    ASSERT_EQ(AppDelegate::getViewController(), nullptr);
    platform::LaunchOptions options;
    options.device = platform::DeviceProfile::forKind(platform::DeviceProfile::Kind::Phone);
    VLEngineHost host(options);
    VLGLView* view = host.createView();
    ASSERT_NE(view, nullptr);
    VLDirectorDisplayLink* director = host.attachDirector(view, false);
    auto layer = RefPtr<GkLayer>::make();
    ASSERT_TRUE(layer->init());
    ASSERT_FALSE(director->isPaused());
    // The log is captured to show that the call got as far as looking for a root view controller,
    // and did not leave the director running for some other reason.
    testing::internal::CaptureStderr();
    layer->showGameCenterLeaderboard();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(director->isPaused());
    EXPECT_NE(log.find("no root view controller"), std::string::npos) << log;
    director->resume();
    layer->cleanup();
}

} // namespace
