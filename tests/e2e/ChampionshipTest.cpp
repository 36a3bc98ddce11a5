// The championship of the first class, raced twice from the Race menu on a profile the debug menu opened:
// lost first, in the class's own boat, then won on retry in a boat of the top class. Each time the results'
// buttons come with the boss's conversation over them, and reading it to its end raises its done-flag: the
// lose conversation first, the win conversation after.
#include "PlayedGame.h"
#include "PrivateHome.h"
#include "career/Event.h"
#include "career/RozaStats.h"
#include "story/StoryCoordinator.h"

namespace {

class ChampionshipTest : public PlayedGame {
protected:
    // Where the walk clicks, in the retina screen's pixels.
    static constexpr int kStartX = 850, kStartY = 580;
    static constexpr int kRetryX = 480, kRetryY = 540;
    static constexpr int kChampionshipCard = 6;
    // A boat of the top class, in which the computer's driver wins the first class's championship (in none
    // of that class's own boats does it finish in the first three).
    static constexpr int kWinningRoza = 41;
    // The first class's conversations after its championship, won and lost.
    static constexpr int kAfterWin = 29, kAfterLoss = 28;

    static bool done(int convo) { return StoryCoordinator::current()->hasDoneConvo(convo); }

    // The race run to its results under the computer's driver: the player's place.
    int raceToResults() {
        EXPECT_TRUE(waitFor("results", 60 * 200))
            << "no results; the race is " << (race() && race()->isRaceOver() ? "" : "not ") << "over";
        return race() && race()->hasRewards() ? race()->rewards().place : 0;
    }

    // Frames until a conversation plays over the race's end screen; false when none came.
    bool conversationComes() {
        for (int i = 0; i < 60 * 20 && !conversationUp(); ++i)
            frame();
        return conversationUp();
    }
};

TEST_F(ChampionshipTest, TheBossSpeaksAfterAChampionshipLostAndAfterOneWon) {
    ASSERT_TRUE(openFirstClassEvents());
    for (int card = 0; card < kChampionshipCard; ++card)
        press(SDLK_RIGHT);
    ASSERT_TRUE(clickTo(kStartX, kStartY, "race"));
    ASSERT_TRUE(race() && race()->currentEventType() == Event::kChampionshipType);
    ASSERT_FALSE(done(kAfterLoss) || done(kAfterWin));

    // Lost: fourth or worse in the first class.
    ASSERT_GE(raceToResults(), 4);
    ASSERT_TRUE(conversationComes()) << "no conversation after a championship lost";
    frames(30);
    screenshot("championship-lost");
    readConversations();
    EXPECT_TRUE(done(kAfterLoss)) << "the lose conversation read to its end";
    EXPECT_FALSE(done(kAfterWin));

    // Won: retried in the faster boat.
    GameSettings settings = ProfileSettings::sharedInstance()->currentGameSettings();
    settings.heroRoza = RozaStats::createRozaStatsFromType(kWinningRoza);
    ProfileSettings::sharedInstance()->setCurrentGameSettings(settings);
    ASSERT_TRUE(clickTo(kRetryX, kRetryY, "race", 60 * 10));
    const int wonAt = raceToResults();
    ASSERT_TRUE(wonAt >= 1 && wonAt <= 3) << "placed " << wonAt;
    ASSERT_TRUE(conversationComes()) << "no conversation after a championship won";
    frames(30);
    screenshot("championship-won");
    readConversations();
    EXPECT_TRUE(done(kAfterWin)) << "the win conversation read to its end";
}

} // namespace
