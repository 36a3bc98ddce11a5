// Every screen of the front end and the mode menus reached from the title by clicks alone, each confirmed by
// the name of the screen shown and written as a screenshot into e2e-shots.
#include "PlayedGame.h"
#include "PrivateHome.h"
#include "menus/front/DebugLayer.h"

namespace {

class ReachabilityWalkTest : public PlayedGame {
protected:
    // The click leads to the screen, which is then photographed under its name.
    void visit(int x, int y, const std::string& screen) {
        ASSERT_TRUE(clickTo(x, y, screen));
        std::string file = screen;
        std::replace(file.begin(), file.end(), ' ', '-');
        screenshot(file);
    }
};

// Where the walk clicks, in the retina screen's pixels.
struct At {
    int x;
    int y;
};
constexpr At kTouchToStart{480, 320};
constexpr At kCareer{820, 320}, kArcade{820, 440}, kExtra{820, 560};
constexpr At kLicenses{820, 200}, kRace{820, 320}, kShop{820, 440}, kTraining{820, 560},
    kCareerBack{140, 560};
constexpr At kFirstCard{135, 245};
constexpr At kBack{110, 580};
constexpr At kNextStats{490, 400};
constexpr At kShopBack{110, 590}, kShopRightButton{850, 590};
constexpr At kStoreClose{840, 130};
constexpr At kEngineSlot{70, 340}, kYes{260, 406};
constexpr At kProfiles{620, 604}, kDownload{576, 216}, kUpload{756, 216}, kDelete{904, 198},
    kProfilesBack{130, 584}, kProfileYes{76, 406}, kProfileNo{880, 406}, kOk{480, 406};
constexpr At kCredits{160, 320}, kOptionsBack{140, 575}, kCreditsBack{110, 60};

TEST_F(ReachabilityWalkTest, EveryScreenIsReachedByClicksAlone) {
    ASSERT_TRUE(waitFor("start"));
    // Everything open, as the debug menu leaves a profile.
    ASSERT_TRUE(DebugLayer::unlockAll());
    visit(kTouchToStart.x, kTouchToStart.y, "title");

    visit(kCareer.x, kCareer.y, "career");
    visit(kLicenses.x, kLicenses.y, "licences");
    visit(kFirstCard.x, kFirstCard.y, "licence tests");
    ASSERT_TRUE(clickTo(kBack.x, kBack.y, "licences"));
    ASSERT_TRUE(clickTo(kBack.x, kBack.y, "career"));

    visit(kRace.x, kRace.y, "event classes");
    visit(kFirstCard.x, kFirstCard.y, "events");
    ASSERT_TRUE(clickTo(kBack.x, kBack.y, "event classes"));
    ASSERT_TRUE(clickTo(kBack.x, kBack.y, "career"));

    visit(kTraining.x, kTraining.y, "training 1");
    for (const char* page : {"training 2", "training 3", "training 4"})
        visit(kNextStats.x, kNextStats.y, page);
    ASSERT_TRUE(clickTo(kBack.x, kBack.y, "career"));

    visit(kShop.x, kShop.y, "shop");
    // The player's boat, one on: its engine upgraded for 1 tool, then 2; the third step's 3 tools are more
    // than the player has, and its button leads to the store.
    drag(700, 170, 260, 170);
    click(kEngineSlot.x, kEngineSlot.y);
    for (int upgrade = 0; upgrade < 2; ++upgrade) {
        click(kShopRightButton.x, kShopRightButton.y);
        click(kYes.x, kYes.y);
    }
    visit(kShopRightButton.x, kShopRightButton.y, "store tools");
    frames(60);
    ASSERT_TRUE(clickTo(kStoreClose.x, kStoreClose.y, "shop"));
    // The next boat, which the player cannot afford: its button leads to the store.
    drag(700, 170, 260, 170);
    visit(kShopRightButton.x, kShopRightButton.y, "store gold");
    // The store's prices come in the meantime.
    frames(60);
    ASSERT_TRUE(clickTo(kStoreClose.x, kStoreClose.y, "shop"));
    ASSERT_TRUE(clickTo(kShopBack.x, kShopBack.y, "career"));
    ASSERT_TRUE(clickTo(kCareerBack.x, kCareerBack.y, "title"));

    visit(kArcade.x, kArcade.y, "arcade");
    ASSERT_TRUE(clickTo(kBack.x, kBack.y, "title"));

    visit(kExtra.x, kExtra.y, "options");
    visit(kCredits.x, kCredits.y, "credits");
    ASSERT_TRUE(clickTo(kCreditsBack.x, kCreditsBack.y, "options"));
    ASSERT_TRUE(clickTo(kOptionsBack.x, kOptionsBack.y, "title"));

    visit(kProfiles.x, kProfiles.y, "profiles");
    visit(kDownload.x, kDownload.y, "profile download question");
    visit(kProfileYes.x, kProfileYes.y, "profile download notice");
    ASSERT_TRUE(clickTo(kOk.x, kOk.y, "profiles"));
    visit(kUpload.x, kUpload.y, "profile upload question");
    visit(kProfileYes.x, kProfileYes.y, "profile upload notice");
    ASSERT_TRUE(clickTo(kOk.x, kOk.y, "profiles"));
    visit(kDelete.x, kDelete.y, "profile delete question");
    ASSERT_TRUE(clickTo(kProfileNo.x, kProfileNo.y, "profiles"));
    ASSERT_TRUE(clickTo(kProfilesBack.x, kProfilesBack.y, "title"));
}

} // namespace
