/*
 * Checks the arcade mode menu from its data up to its screen. Plain tests cover the boat and track
 * lists that follow from a mask of completed licence categories, and the choices that wrap at
 * their ends. Fixture tests build the title menu, take the arcade layer from it, drive it by
 * arrows, pad or direct calls, and then read its labels, the stored defaults or the current game
 * settings. Licences, defaults and game settings are shared state, so a test must set them before
 * it builds the menu that reads them.
 */
#include "app/settings/GlobalSettings.h"
#include "app/shell/ControlEvent.h"
#include "app/shell/LoadingScreenLayer.h"
#include "career/BestTimesDictionary.h"
#include "career/Equipment.h"
#include "career/EquipmentItem.h"
#include "career/EquipmentSlots.h"
#include "career/GameSettings.h"
#include "career/GlobalDataManager.h"
#include "career/ProfileSettings.h"
#include "career/RozaStats.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/nodes/VLLabelBMFont.h"
#include "engine/nodes/VLMenuItemSprite.h"
#include "engine/nodes/VLSprite.h"
#include "engine/nodes/VLSpriteFrameCache.h"
#include "menus/front/MainMenuTestSupport.h"
#include "menus/modes/ArcadeMenuInfo.h"
#include "menus/modes/ModeMenuTestSupport.h"
#include "menus/modes/ModeMenus.h"
#include "platform/core/Defaults.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/DispatchQueue.h"
#include "race/actors/GhostSaveSupport.h"
#include "race/actors/Roza.h"
#include "race/course/Track.h"
#include "support/ScreenBox.h"
#include "ui/widgets/Navig2DMenuContainer.h"
#include "ui/widgets/WKLWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

using platform::PropertyValue;

namespace {

// Keeps the order of the list, so comparing the result with a fixed vector checks the order of the
// menu as well as its contents.
std::vector<int> typesOf(const std::vector<RozaInfo>& list, bool locked) {
    std::vector<int> types;
    for (const RozaInfo& entry : list)
        if (entry.isLocked() == locked)
            types.push_back(entry.rozaType());
    return types;
}

// Both ends are included: range(0, 5) gives the six values 0 to 5, and a first above last gives an
// empty vector.
std::vector<int> range(int first, int last) {
    std::vector<int> values;
    for (int value = first; value <= last; ++value)
        values.push_back(value);
    return values;
}

} // namespace

TEST(ArcadeListsTest, BoatsAndTracksFollowTheCompletedCategories) {
    // Category C alone: its six boats open, then every other boat once, locked, in class order.
    const std::vector<RozaInfo> one = RozaInfo::listFor(0b0001);
    // The length does not depend on what is open: 6 open boats, the 12 of 6 to 17 and the 30
    // listed below make 48.
    EXPECT_EQ(one.size(), 48u);
    EXPECT_EQ(typesOf(one, false), range(0, 5));
    // A boat's type is not its position. Types 42 to 45, 50 and 51 stand among lower ones, and 38
    // comes before 37, so the later part has to be written out instead of built with range().
    std::vector<int> locked = range(6, 17);
    for (const int type : {18, 42, 19, 20, 21, 22, 23, 43, 24, 25, 26, 27, 28, 29, 30,
                           31, 44, 32, 50, 33, 34, 45, 35, 36, 51, 38, 37, 39, 40, 41})
        locked.push_back(type);
    EXPECT_EQ(typesOf(one, true), locked);
    // The border between open and locked, seen by position: entry 5 is the last open boat and
    // entry 6 the first locked one.
    EXPECT_TRUE(one[5].rozaType() == 5 && !one[5].isLocked() && one[6].isLocked());

    const std::vector<RozaInfo> all = RozaInfo::listFor(0b1111);
    EXPECT_EQ(all.size(), 48u);
    EXPECT_TRUE(typesOf(all, true).empty());
    // With nothing locked the list must be the plain menu order for mask 15, which is all four
    // class bits set.
    EXPECT_EQ(typesOf(all, false), RozaStats::RozaOrderForMenu(15));

    // Nothing completed: class C counts as open and is listed once.
    const std::vector<RozaInfo> none = RozaInfo::listFor(0);
    // Compared entry by entry, so the locks and the order must match too, not just the set of
    // boats.
    EXPECT_EQ(none, one);

    // One row takes a mask of completed categories to the mask of open classes, and from there to
    // the tracks that are not locked.
    struct Case {
        int completed;
        int openClasses;
        std::vector<int> openTracks;
    };
    // Each class bit opens four tracks: bit n opens 4n to 4n + 3. Class C is added only when the
    // mask is empty. With 0b0100 completed, the open mask is 4 and tracks 8 to 11 are open while 0
    // to 3 are locked.
    for (const Case& row :
         {Case{0, 1, range(0, 3)}, Case{0b0001, 1, range(0, 3)}, Case{0b0011, 3, range(0, 7)},
          Case{0b0100, 4, range(8, 11)}, Case{0b1111, 15, range(0, 15)}}) {
        EXPECT_EQ(RozaInfo::openClasses(row.completed), row.openClasses) << row.completed;
        const std::vector<TrackInfos> tracks = TrackInfos::listFor(RozaInfo::openClasses(row.completed));
        // Locked tracks stay in the list, so its length is 16 whatever the mask.
        ASSERT_EQ(tracks.size(), 16u);
        std::vector<int> open;
        for (std::size_t i = 0; i < tracks.size(); ++i) {
            // For tracks the type and the position are the same number, unlike for boats.
            EXPECT_EQ(tracks[i].trackName(), static_cast<int>(i));
            if (!tracks[i].isLocked())
                open.push_back(tracks[i].trackName());
        }
        EXPECT_EQ(open, row.openTracks) << row.completed;
    }
}

// Opponents run from 0 to 20, guns from -1 (no gun) to 21 and laps from 1 to 10. Each choice is
// set to its top value, stepped forward to reach the bottom and stepped back to return to the top.
TEST(ArcadeChoicesTest, EveryChoiceWrapsBothWaysAndLapsNeverReachZero) {
    ArcadeChoices choices;
    choices.opponents = 20;
    choices.nextOpponents();
    EXPECT_EQ(choices.opponents, 0);
    choices.previousOpponents();
    EXPECT_EQ(choices.opponents, 20);
    choices.gun = 21;
    choices.nextGun();
    EXPECT_EQ(choices.gun, -1);
    choices.previousGun();
    EXPECT_EQ(choices.gun, 21);
    choices.laps = 10;
    choices.nextLap();
    EXPECT_EQ(choices.laps, 1);
    choices.previousLap();
    EXPECT_EQ(choices.laps, 10);
    // Thirty steps back go round the ten lap values three times, so the wrap from 1 to 10 is
    // crossed more than once. A race of 0 laps must not appear on the way.
    for (int i = 0; i < 30; ++i) {
        choices.previousLap();
        EXPECT_TRUE(choices.laps >= 1 && choices.laps <= 10);
    }
    // The shared stepping for list positions takes a position and a count. The last position of 16
    // goes to 0, and 0 goes back to 15, while 46 of 48 simply moves on to 47.
    EXPECT_EQ(ArcadeChoices::next(15, 16), 0);
    EXPECT_EQ(ArcadeChoices::previous(0, 16), 15);
    EXPECT_EQ(ArcadeChoices::next(46, 48), 47);
    // An empty list has no valid position, and both directions then give 0.
    EXPECT_EQ(ArcadeChoices::next(0, 0), 0);
    EXPECT_EQ(ArcadeChoices::previous(0, 0), 0);
}

TEST(ArcadeChoicesTest, AGunNameOfSixteenCharactersIsDrawnSmaller) {
    // This name has 16 characters and gets 0.45, while names of 11 and 7 characters keep the
    // normal 0.48.
    EXPECT_FLOAT_EQ(ArcadeMenuInfo::gunLabelScale("Grenade Launcher"), 0.45f);
    EXPECT_FLOAT_EQ(ArcadeMenuInfo::gunLabelScale("Machine Gun"), 0.48f);
    EXPECT_FLOAT_EQ(ArcadeMenuInfo::gunLabelScale("NO guns"), 0.48f);
}

// The title menu with the real mode menus, over a profile whose licence categories are completed as a
// test asks.
class ArcadeMenuTest : public MainMenuTest {
protected:
    void SetUp() override {
        // The defaults go first, so no choices stored by an earlier test are read. The career
        // objects that stay alive are then made before the base SetUp, and the menus, tutorial
        // flag and licences are set after it, ready for the first build().
        clearDefaults();
        registerCareerCoders();
        // The race Start makes keeps a record of its boat on its track, and the boat reads its equipment's
        // definitions: both outlive the test, so they are made before the count.
        RozaStats* boat = RozaStats::createRozaStatsFromType(0);
        (void)boat->getTotalStats();
        (void)boat->getMaxUpgradeStats();
        // Boat type 0 on track 0 in arcade mode is the race that the last test of this file really
        // starts.
        GlobalDataManager::sharedInstance()->bestTimesDic()->addBestTime(GameSettings::kArcade, 1, 0, 0, 0);
        MainMenuTest::SetUp();
        // Emptied first, so that installModeMenus() fills in the factories from a known state.
        MainMenuLayer::setModeMenuFactories({});
        installModeMenus();
        ProfileSettings::sharedInstance()->setIsTutoOver(true);
        complete(0b0001);
    }

    void TearDown() override {
        // A race may still be writing its ghost when the test ends. That work is waited for, then
        // the main queue is drained, so neither is left pending when the base TearDown runs. The
        // licences are put back in between because they outlive the test.
        waitForGhostArchives();
        platform::DispatchQueue::main().drain();
        complete(0b0001);
        MainMenuTest::TearDown();
    }

    // The categories of the mask completed, the others not.
    static void complete(int categories) {
        // Bit n of the mask stands for category n. Every category is written, either completed or
        // reset, so the result does not depend on what was there before: 0b0011 completes 0 and 1
        // and resets 2 and 3.
        for (int category = 0; category < LicenseBundle::kCategoryCount; ++category) {
            LicenseBundle* bundle = licenses(category);
            if (categories & (1 << category)) {
                bundle->unlockAll();
                // Comes after unlockAll() so that the trophy is worked out from the licences as
                // they now stand.
                bundle->updateTrophy();
            } else {
                bundle->resetAll();
            }
        }
    }

    // Builds a title menu and hands out its arcade layer, still hidden. The stored choices and
    // licences in force at this call are the ones the layer shows, so a test that changes them
    // calls this again. A failed cast is reported here but still returns null, hence the ASSERT_NE
    // in several callers.
    ArcadeMenuInfo* arcade() {
        MainMenuLayer* menu = build();
        auto* layer = dynamic_cast<ArcadeMenuInfo*>(menu->arcadeLayer());
        EXPECT_NE(layer, nullptr);
        return layer;
    }

    // The wait covers the slide in. Before it ends the arrows are transparent, and a test of
    // positions would measure windows that are still moving.
    ArcadeMenuInfo* shown() {
        ArcadeMenuInfo* layer = arcade();
        layer->showMenu();
        wait(0.6f);
        return layer;
    }

    // Returns the settings by value, as a snapshot. Call it again after each action whose effect
    // is to be read.
    static GameSettings game() { return ProfileSettings::sharedInstance()->currentGameSettings(); }
};

TEST_F(ArcadeMenuTest, TheLayerIsMadeHiddenWithTheTitleMenuAndSlidesInWithItsChoices) {
    ArcadeMenuInfo* layer = arcade();
    EXPECT_FALSE(layer->visible());
    // The mask of open classes, with bit 0 for class C, the one category that SetUp completes.
    EXPECT_EQ(layer->rozaClassSupported(), 1);
    layer->showMenu();
    EXPECT_EQ(layer->arrow(ArcadeMenuInfo::kRoza, true)->opacity(), 0)
        << "no arrow before its window arrives";
    wait(0.6f);
    EXPECT_TRUE(layer->visible());
    EXPECT_EQ(layer->arrow(ArcadeMenuInfo::kRoza, true)->opacity(), 255);
    // With nothing stored the layer shows the defaults: 3 laps, 5 opponents, no gun, the first
    // track and the first boat. The number labels end in a space, which the comparison includes.
    EXPECT_EQ(layer->lapLabel()->string(), "3 ");
    EXPECT_EQ(layer->opponentsLabel()->string(), "5 ");
    EXPECT_EQ(layer->gunLabel()->string(), "NO guns");
    EXPECT_EQ(layer->trackLabel()->string(), Track::getTrackNameForType(0));
    ASSERT_NE(layer->roza(), nullptr);
    EXPECT_EQ(layer->roza()->stats()->rozaInfos().rozaType, 0);
    EXPECT_EQ(layer->rozaLabel()->string(), layer->roza()->stats()->rozaInfos().rozaName);
    EXPECT_EQ(layer->statName(0)->string(), "top speed:");
    EXPECT_EQ(layer->statName(3)->string(), "downforce:");
    EXPECT_TRUE(layer->startButton()->isEnabled());

    // The arrows step their choice.
    layer->arrow(ArcadeMenuInfo::kLaps, false)->activate();
    layer->arrow(ArcadeMenuInfo::kOpponents, true)->activate();
    layer->arrow(ArcadeMenuInfo::kGun, false)->activate();
    layer->arrow(ArcadeMenuInfo::kRoza, false)->activate();
    EXPECT_EQ(layer->lapLabel()->string(), "4 ");
    EXPECT_EQ(layer->opponentsLabel()->string(), "4 ");
    EXPECT_EQ(layer->choices().gun, 0);
    EXPECT_EQ(layer->roza()->stats()->rozaInfos().rozaType, 1);
}

// Back and Start wait at their places for the first showing; the laps window comes in from the right and
// hides a little nearer than it started.
TEST_F(ArcadeMenuTest, BackAndStartStartInPlaceAndTheLapsWindowFromTheRight) {
    using Kind = platform::DeviceProfile::Kind;
    // k turns the phone's points into the device's own: a button at (60, 30) on the phone stands
    // at (120, 60) on the tablet.
    for (const auto& [kind, k] : {std::pair{Kind::Phone, 1.0f}, std::pair{Kind::Tablet, 2.0f}}) {
        SCOPED_TRACE(platform::DeviceProfile::forKind(kind).name);
        ASSERT_TRUE(useMenuDevice(kind));
        // Read after the device is chosen, since the right-hand places are measured from this
        // device's width.
        const float W = VLDirector::sharedDirector()->winSize().width;
        ArcadeMenuInfo* layer = arcade();
        ASSERT_NE(layer, nullptr);
        const WKLWindow* laps = layer->choiceWindow(ArcadeMenuInfo::kLaps);
        EXPECT_EQ(layer->backButton()->position(), (CGPoint{60 * k, 30 * k}));
        EXPECT_EQ(layer->startButton()->position(), (CGPoint{W - 60 * k, 30 * k}));
        // Before the first showing the laps window waits at 585 k. It slides to W - 160 k and,
        // once closed, rests at 580 k, so the two hidden places differ and each is checked.
        EXPECT_EQ(laps->position(), (CGPoint{585 * k, 162 * k}));
        layer->showMenu();
        wait(0.6f);
        EXPECT_EQ(layer->backButton()->position(), (CGPoint{60 * k, 30 * k}));
        EXPECT_EQ(laps->position(), (CGPoint{W - 160 * k, 162 * k}));
        layer->closeAndGoToParent();
        wait(0.6f);
        // Closing moves both buttons 100 k down, from 30 k to -70 k, which is below the screen's
        // lower edge. Only their first showing starts in place.
        EXPECT_EQ(layer->backButton()->position(), (CGPoint{60 * k, -70 * k}));
        EXPECT_EQ(layer->startButton()->position(), (CGPoint{W - 60 * k, -70 * k}));
        EXPECT_EQ(laps->position(), (CGPoint{580 * k, 162 * k}));
    }
    // The fonts were loaded for the last device of the loop. Dropping them makes the following
    // tests load their own.
    VLLabelBMFont::purgeCachedData();
}

TEST_F(ArcadeMenuTest, TheValuesAreAsLargeInPointsAsOnTheRetinaScreenAndTwiceOnTheTablet) {
    using Kind = platform::DeviceProfile::Kind;
    struct Case {
        Kind kind;
        float k;
    };
    // The laps value's line height in points, over the device's factor: 22-point lines at 0.75 on the
    // retina screen's content scale of 2.
    for (const Case& device : {Case{Kind::Phone, 1}, Case{Kind::Retina, 1}, Case{Kind::Tablet, 2}}) {
        SCOPED_TRACE(platform::DeviceProfile::forKind(device.kind).name);
        ASSERT_TRUE(useMenuDevice(device.kind));
        ArcadeMenuInfo* layer = shown();
        ASSERT_NE(layer, nullptr);
        VLLabelBMFont* laps = layer->lapLabel();
        // Dividing by k brings the devices to one measure: 22 * 0.75 * 2 gives 33 points for the
        // laps value. The gun value below uses the scale 0.48 of a short name, which gives 21.12.
        EXPECT_FLOAT_EQ(laps->contentSize().height * laps->scale() / device.k, 22 * 0.75f * 2);
        VLLabelBMFont* gun = layer->gunLabel();
        EXPECT_FLOAT_EQ(gun->contentSize().height * gun->scale() / device.k, 22 * 0.48f * 2);
    }
    VLLabelBMFont::purgeCachedData();
}

// The boat's left arrow stands over its window's edge, the attributes' table clear of it; the arrows at the
// screen's edge stand whole, 3 points (6 on the tablet) inside it.
TEST_F(ArcadeMenuTest, TheArrowsKeepOffTheAttributesAndInsideTheScreen) {
    using Kind = platform::DeviceProfile::Kind;
    for (const auto& [kind, k] : {std::pair{Kind::Phone, 1.0f}, std::pair{Kind::Tablet, 2.0f}}) {
        SCOPED_TRACE(platform::DeviceProfile::forKind(kind).name);
        ASSERT_TRUE(useMenuDevice(kind));
        ArcadeMenuInfo* layer = shown();
        ASSERT_NE(layer, nullptr);
        const WKLGrid* table = tableIn(layer->choiceWindow(ArcadeMenuInfo::kRoza));
        ASSERT_NE(table, nullptr);
        // Both boxes are in screen coordinates, so nodes with different parents can be compared.
        // The table may touch the arrow's right edge but not go under it.
        EXPECT_GE(screenBoxOf(*table).minX(), screenBoxOf(*layer->arrow(ArcadeMenuInfo::kRoza, true)).maxX());
        const float screen = VLDirector::sharedDirector()->winSize().width;
        // These are the right arrows of the two windows at the screen's right edge. The gap of 3 *
        // k is exact, not a minimum.
        for (const ArcadeMenuInfo::Choice choice : {ArcadeMenuInfo::kLaps, ArcadeMenuInfo::kOpponents})
            EXPECT_FLOAT_EQ(screenBoxOf(*layer->arrow(choice, false)).maxX(), screen - 3 * k) << choice;
    }
    VLLabelBMFont::purgeCachedData();
}

// Each attribute's name and value stand in their row of the table, the letters clear of the lines above and
// below them, the name in the left column and the value in the right one.
TEST_F(ArcadeMenuTest, EachAttributeStandsInItsRowOfTheTable) {
    using Kind = platform::DeviceProfile::Kind;
    // Joins the screen boxes of a label's visible letters. The label's own box is no use here,
    // since it follows the font's line height and not the drawn shapes. The corners start at
    // opposite extremes so that the first letter replaces them, and hidden letters are skipped
    // because nothing of them is drawn.
    const auto letters = [](const VLLabelBMFont& label) {
        CGPoint low{1e9f, 1e9f}, high{-1e9f, -1e9f};
        for (const RefPtr<VLNode>& letter : label.children())
            if (letter->visible()) {
                const CGRect box = screenBoxOf(*letter);
                low = {std::min(low.x, box.minX()), std::min(low.y, box.minY())};
                high = {std::max(high.x, box.maxX()), std::max(high.y, box.maxY())};
            }
        return CGRect{low, {high.x - low.x, high.y - low.y}};
    };
    for (const auto& [kind, k] :
         {std::pair{Kind::Phone, 1.0f}, std::pair{Kind::Retina4, 1.0f}, std::pair{Kind::Tablet, 2.0f}}) {
        SCOPED_TRACE(platform::DeviceProfile::forKind(kind).name);
        ASSERT_TRUE(useMenuDevice(kind));
        ArcadeMenuInfo* layer = shown();
        ASSERT_NE(layer, nullptr);
        // Steps through the first three boats, so that names and values of different widths are
        // measured. The table is looked up again for each boat.
        for (int boat = 0; boat < 3; ++boat, layer->nextRoza()) {
            const WKLGrid* table = tableIn(layer->choiceWindow(ArcadeMenuInfo::kRoza));
            ASSERT_NE(table, nullptr);
            const CGRect grid = screenBoxOf(*table);
            // The line between the two columns: names must end before it and values begin after
            // it, 90 points from the table's left edge on the phone.
            const float divider = grid.minX() + 90 * k;
            for (std::size_t row = 0; row < ArcadeMenuInfo::kAttributeLines; ++row) {
                SCOPED_TRACE(layer->statName(row)->string());
                // Rows are 20 k high and counted down from the table's top. On the phone, row 2
                // has its top at maxY - 40, so its letters must lie above maxY - 60 and below maxY
                // - 41, the last point being left for the line.
                const float top = grid.maxY() - 20 * k * static_cast<float>(row);
                const CGRect name = letters(*layer->statName(row));
                const CGRect value = letters(*layer->statValue(row));
                for (const CGRect& text : {name, value}) {
                    EXPECT_GT(text.minY(), top - 20 * k);
                    EXPECT_LT(text.maxY(), top - k) << "clear of the line along the row's top";
                }
                EXPECT_GT(name.minX(), grid.minX());
                EXPECT_LT(name.maxX(), divider);
                EXPECT_GT(value.minX(), divider);
                EXPECT_LT(value.maxX(), grid.maxX());
            }
        }
    }
    VLLabelBMFont::purgeCachedData();
}

TEST_F(ArcadeMenuTest, ALockedBoatOrTrackDisablesStartAndTheControllerStartsNothing) {
    ArcadeMenuInfo* layer = shown();
    // One step back from track 0 wraps to the end of the list, which is locked while only category
    // C is completed.
    layer->previousTrack(); // track 15, class S
    EXPECT_TRUE(layer->currentTrackInfos().isLocked());
    EXPECT_TRUE(layer->trackLock()->visible());
    EXPECT_EQ(layer->trackLabel()->color(), ArcadeMenuInfo::kLockedTrackColor);
    EXPECT_FALSE(layer->startButton()->isEnabled());
    // The disabled button is also drawn at about half opacity, so the player sees that it will not
    // answer.
    EXPECT_EQ(layer->startButton()->opacity(), 128);
    // Wraps forward from 15 to the open track 0. Start must come back by itself, without the menu
    // being opened again.
    layer->nextTrack();
    EXPECT_TRUE(layer->startButton()->isEnabled());
    EXPECT_FALSE(layer->trackLock()->visible());

    layer->previousRoza(); // the last boat, locked
    EXPECT_TRUE(layer->currentRozaInfos().isLocked());
    EXPECT_TRUE(layer->rozaLock()->visible());
    // A locked boat is tinted black, so only its outline shows.
    EXPECT_EQ(layer->roza()->color(), (vlColor3B{0, 0, 0}));
    EXPECT_FALSE(layer->startButton()->isEnabled());

    // Cleared first, so that a game mode of 0 afterwards proves that neither the pad nor the
    // button set up a race.
    ProfileSettings::sharedInstance()->resetGameSettings();
    layer->controlEvent(true, ControlEvent::kA);
    layer->startButton()->activate();
    EXPECT_EQ(game().gamemode, 0);
    EXPECT_TRUE(stored(ArcadeChoices::kRozaKey).isNull()) << "nothing saved";
}

TEST_F(ArcadeMenuTest, StartSetsTheRaceOfTheChoices) {
    struct Case {
        int opponents;
        int gun;
        int mode;
        bool guns;
    };
    // The track and boat are passed as list entries, a type and a lock, so this test needs no
    // layer.
    const TrackInfos track{2, false};
    const RozaInfo roza{3, false};
    // No opponents means a race alone with guns off, even though gun 5 is chosen. With opponents,
    // guns are on only if a gun is chosen, and -1 means none.
    for (const Case& row :
         {Case{0, 5, GameSettings::kArcadeAlone, false}, Case{5, -1, GameSettings::kArcade, false},
          Case{5, 3, GameSettings::kArcade, true}}) {
        ArcadeChoices choices;
        choices.laps = 7;
        choices.opponents = row.opponents;
        choices.gun = row.gun;
        ArcadeMenuInfo::setGameSettings(choices, roza, track);
        const GameSettings set = game();
        EXPECT_EQ(set.gamemode, row.mode);
        EXPECT_EQ(set.nbLap, 7);
        EXPECT_EQ(set.nbOpponent, row.opponents);
        EXPECT_EQ(set.trackName, 2);
        EXPECT_EQ(set.music, Track::getMusicForTrack(2));
        // An arcade race belongs to no licence and no career event, and both must be cleared for
        // it.
        EXPECT_EQ(set.license.get(), nullptr);
        EXPECT_EQ(set.event.get(), nullptr);
        EXPECT_EQ(set.areGunsEnabled, row.guns);
        ASSERT_NE(set.heroRoza, nullptr);
        EXPECT_EQ(set.heroRoza->rozaInfos().rozaType, 3);
        const auto& weapons = set.heroRoza->getEquipmentSlots(Equipment::kWeapon)->equipmentArray();
        // The first row takes this branch as well: the chosen weapon is fitted to the boat even
        // when the race has guns off.
        if (row.gun >= 0) {
            ASSERT_FALSE(weapons.empty());
            EXPECT_EQ(weapons.front()->equipId(), RozaStats::weaponIdForGunType(row.gun));
        }
    }
    // The settings belong to a shared instance and would otherwise reach the next test with this
    // race in them.
    ProfileSettings::sharedInstance()->resetGameSettings();
}

TEST_F(ArcadeMenuTest, StartSavesTheChoicesAsTypesAndBackSavesNothing) {
    ArcadeMenuInfo* layer = shown();
    // Leaves track 1, boat type 2 and 4 laps selected. Back must store none of it, while save()
    // further down stores these same values.
    layer->nextTrack();
    layer->nextRoza();
    layer->nextRoza();
    layer->nextLap();
    layer->backButton()->activate();
    wait(0.5f);
    EXPECT_FALSE(layer->visible());
    EXPECT_TRUE(stored(ArcadeChoices::kRozaKey).isNull());

    // Called directly instead of through Start, so the choices are stored without a race being
    // started.
    ASSERT_TRUE(layer->save());
    EXPECT_EQ(stored(ArcadeChoices::kRozaKey).toInteger(), 2);
    EXPECT_EQ(stored(ArcadeChoices::kTrackKey).toInteger(), 1);
    EXPECT_EQ(stored(ArcadeChoices::kLapsKey).toInteger(), 4);

    // After category B is completed, its boats come before the locked ones: the stored type is still the
    // same boat, at another position.
    complete(0b0011);
    // A new title menu, whose layer has to find its choices in the stored types.
    ArcadeMenuInfo* again = arcade();
    EXPECT_EQ(again->currentRozaInfos().rozaType(), 2);
    EXPECT_EQ(again->currentTrackInfos().trackName(), 1);
    EXPECT_EQ(again->choices().laps, 4);
}

TEST_F(ArcadeMenuTest, StoredChoicesAreCheckedAndOldPositionsReadOnceThenStoredAsTypes) {
    // Nothing under "arcadeidx": nothing else is read.
    store(ArcadeChoices::kLapsKey, PropertyValue(9));
    // The 9 laps just stored are ignored, and the result equals a default-built ArcadeChoices.
    EXPECT_EQ(ArcadeChoices::load(RozaInfo::listFor(1), TrackInfos::listFor(1)), ArcadeChoices{});

    // The stored entries are raw property values, so a row can also hold the wrong kind. The
    // expected choices are laps, opponents, gun, track position and boat position, in that order.
    struct Case {
        const char* what;
        PropertyValue laps, opponents, gun, track, roza;
        ArcadeChoices expected;
    };
    const std::vector<RozaInfo> rozas = RozaInfo::listFor(0b0011);
    const std::vector<TrackInfos> tracks = TrackInfos::listFor(3);
    // In a list of classes C and B open, position 6 is the first class-B boat; type 18, the first class-A
    // boat, is at 18.
    const Case cases[] = {
        {"old positions", 4, 0, 21, 15, 6, {4, 0, 21, 15, 6}},
        {"out of range", 0, 21, 22, 16, 48, {3, 5, -1, 0, 0}},
        {"below range", -3, -1, -2, -1, -1, {3, 5, -1, 0, 0}},
        {"wrong kinds",
         PropertyValue("4"),
         PropertyValue(2.5),
         PropertyValue(true),
         PropertyValue("x"),
         PropertyValue(PropertyValue::Data{1, 2}),
         {3, 5, -1, 0, 0}},
        {"whole reals", PropertyValue(10.0), 20, -1, 3, 12, {10, 20, -1, 3, 12}},
    };
    // Every entry is checked by itself and falls back to its own default: 3 laps, 5 opponents, no
    // gun, first track, first boat. The limits are tried one step outside, such as 0 laps or
    // position 48 of 48. A real number passes when it is whole, so 10.0 reads as 10, while 2.5 is
    // refused.
    for (const Case& row : cases) {
        // Without this mark the stored track and boat are taken as list positions. The first load
        // sets it again, so it has to be removed before each row.
        platform::Defaults::standard().remove(
            GlobalSettings::keyForCurrentProfile(ArcadeChoices::kTypesMarkKey));
        store(ArcadeChoices::kLapsKey, row.laps);
        store(ArcadeChoices::kOpponentsKey, row.opponents);
        store(ArcadeChoices::kGunKey, row.gun);
        store(ArcadeChoices::kTrackKey, row.track);
        store(ArcadeChoices::kRozaKey, row.roza);
        EXPECT_EQ(ArcadeChoices::load(rozas, tracks), row.expected) << row.what;
        // Rewritten as types: read again, the same entries.
        EXPECT_EQ(stored(ArcadeChoices::kTypesMarkKey).toInteger(), 1) << row.what;
        EXPECT_EQ(ArcadeChoices::load(rozas, tracks), row.expected) << row.what;
    }
    // Stored as types, an unknown boat type reads as the first boat.
    store(ArcadeChoices::kRozaKey, 46);
    EXPECT_EQ(ArcadeChoices::load(rozas, tracks).rozaIndex, 0);
    // Here type and position agree, because 6 boats of class C and 12 of class B stand in front of
    // it.
    store(ArcadeChoices::kRozaKey, 18);
    EXPECT_EQ(ArcadeChoices::load(rozas, tracks).rozaIndex, 18);
}

TEST_F(ArcadeMenuTest, ThePadStepsTheSelectedChoiceAndAIsBackOnlyOnBack) {
    ArcadeMenuInfo* layer = shown();
    Navig2DMenuContainer* pad = layer->navigation();
    ASSERT_NE(pad, nullptr);
    // The pad starts on the boat window, so right and left step the boat until the selection
    // moves.
    EXPECT_EQ(pad->ptrAtCurrentPos(), layer->choiceWindow(ArcadeMenuInfo::kRoza));
    layer->controlEvent(true, ControlEvent::kRight);
    EXPECT_EQ(layer->currentRozaInfos().rozaType(), 1);
    layer->controlEvent(false, ControlEvent::kRight);
    EXPECT_EQ(layer->currentRozaInfos().rozaType(), 1) << "a release does nothing";
    // Down to the laps: left wraps 3 -> 2.
    for (int i = 0; i < 3; ++i)
        layer->controlEvent(true, ControlEvent::kDown);
    EXPECT_EQ(pad->ptrAtCurrentPos(), layer->choiceWindow(ArcadeMenuInfo::kLaps));
    layer->controlEvent(true, ControlEvent::kLeft);
    EXPECT_EQ(layer->choices().laps, 2);
    // Down to Back: A goes back.
    layer->controlEvent(true, ControlEvent::kDown);
    layer->controlEvent(true, ControlEvent::kDown);
    EXPECT_EQ(pad->ptrAtCurrentPos(), layer->backButton());
    // On Back the A button only leaves the menu. On the other places it acts as Start, so the
    // selection must be exactly here.
    layer->controlEvent(true, ControlEvent::kA);
    wait(0.5f);
    EXPECT_FALSE(layer->visible());
    EXPECT_TRUE(stored(ArcadeChoices::kRozaKey).isNull());
}

TEST_F(ArcadeMenuTest, StartOnAnOpenEntryRacesAndStoresTheChoices) {
    ArcadeMenuInfo* layer = shown();
    layer->nextOpponents();
    // The pad is still on the boat window, and A there starts the race. The opponents have gone
    // from the default 5 to 6, which both the game settings and the stored choices must show.
    layer->controlEvent(true, ControlEvent::kA);
    EXPECT_EQ(game().gamemode, GameSettings::kArcade);
    EXPECT_EQ(game().nbOpponent, 6);
    EXPECT_EQ(stored(ArcadeChoices::kOpponentsKey).toInteger(), 6);
    // The boat was not touched, yet it is stored as well: Start writes all choices, not just the
    // changed ones.
    EXPECT_EQ(stored(ArcadeChoices::kRozaKey).toInteger(), 0);
    ProfileSettings::sharedInstance()->resetGameSettings();
}
