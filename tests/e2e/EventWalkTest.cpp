// A career event played from the Race menu as a player plays it, on a profile the debug menu opened: the
// class, its first event, Start, the race under the computer's driver, the results and treasure, the exit
// back to the same class's events; then the shop by the events screen's shortcut, a boat bought there, and
// the shop's race link back to the same class.
#include "PlayedGame.h"
#include "PrivateHome.h"
#include "career/Event.h"
#include "career/EventBundle.h"
#include "career/PilotPlayer.h"

namespace {

class EventWalkTest : public PlayedGame {
protected:
    static PilotPlayer* player() { return GlobalDataManager::sharedInstance()->pilotPlayer(); }
    // The class of the event the menus hold.
    static int eventClass() {
        const Event* event = ProfileSettings::sharedInstance()->currentGameSettings().event.get();
        return event && event->eventBundle() ? event->eventBundle()->licenseCategory() : -1;
    }
};

// Where the walk clicks, in the retina screen's pixels.
constexpr int kStartX = 850, kStartY = 580;
constexpr int kShopLinkX = 744, kShopLinkY = 50;
constexpr int kRaceLinkX = 710, kRaceLinkY = 50;
constexpr int kBuyX = 850, kBuyY = 590, kYesX = 260, kYesY = 406;
constexpr int kExitX = 710, kExitY = 540;
constexpr int kDriftwood = 0;

TEST_F(EventWalkTest, AnEventFromTheRaceMenuAndTheShopByItsShortcut) {
    ASSERT_TRUE(openFirstClassEvents());

    // The class's first event, on its shortest track.
    ASSERT_TRUE(clickTo(kStartX, kStartY, "race"));
    const Event* event = ProfileSettings::sharedInstance()->currentGameSettings().event.get();
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->eventId(), 1);
    ASSERT_TRUE(waitFor("results", 60 * 90))
        << "no results; the race is " << (race() && race()->isRaceOver() ? "" : "not ") << "over";
    screenshot("event-results");
    ASSERT_TRUE(race() && race()->hasRewards());
    // The treasure counts the coins, then shows its buttons.
    ASSERT_TRUE(waitFor("treasure", 60 * 10));
    frames(400);
    screenshot("event-treasure");
    const int gold = player()->currentGold();
    ASSERT_TRUE(clickTo(kExitX, kExitY, "events", 60 * 10));
    EXPECT_EQ(eventClass(), 0) << "back to the same class";
    EXPECT_EQ(player()->currentGold(), gold);

    // The shortcut to the shop, a boat bought there, and the race link back.
    ASSERT_TRUE(clickTo(kShopLinkX, kShopLinkY, "shop"));
    ASSERT_FALSE(player()->hasRozaType(kDriftwood));
    click(kBuyX, kBuyY);
    click(kYesX, kYesY);
    EXPECT_TRUE(player()->hasRozaType(kDriftwood));
    EXPECT_LT(player()->currentGold(), gold);
    screenshot("event-shop-bought");
    ASSERT_TRUE(clickTo(kRaceLinkX, kRaceLinkY, "events"));
    EXPECT_EQ(eventClass(), 0);
    screenshot("event-shop-back");
}

} // namespace
