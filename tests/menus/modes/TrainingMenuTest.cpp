/*
 * Drives the training menu through a real title menu: track and boat choice, the statistics pages,
 * the conversation, the pad, and the layout on several devices. SetUp prepares the stored
 * defaults, the career and the licences; open() then builds a title menu and returns its training
 * layer after the slide. Tests act on that layer's arrows, buttons or control events and read the
 * result from the layer, the defaults or the current game settings. The career and the profile
 * settings are shared instances that outlive a test, so what a test changes there has to be put
 * back.
 */
#include "app/settings/GlobalSettings.h"
#include "app/shell/ControlEvent.h"
#include "app/shell/LoadingScreenLayer.h"
#include "career/BestStat.h"
#include "career/BestTimesDictionary.h"
#include "career/GameSettings.h"
#include "career/GlobalDataManager.h"
#include "career/PilotLeagueInfo.h"
#include "career/PilotPlayer.h"
#include "career/ProfileSettings.h"
#include "career/RozaStats.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/nodes/VLLabelBMFont.h"
#include "engine/nodes/VLMenuItemSprite.h"
#include "engine/nodes/VLSprite.h"
#include "menus/front/MainMenuTestSupport.h"
#include "menus/modes/ModeMenuTestSupport.h"
#include "menus/modes/ModeMenus.h"
#include "menus/modes/TrainingChoice.h"
#include "menus/modes/TrainingLayer.h"
#include "platform/core/Defaults.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/DispatchQueue.h"
#include "race/actors/GhostSaveSupport.h"
#include "race/actors/Roza.h"
#include "race/course/Track.h"
#include "story/ConversationWindow.h"
#include "story/StoryCoders.h"
#include "support/ScreenBox.h"
#include "ui/widgets/Navig2DMenuContainer.h"
#include "ui/widgets/WKLWindow.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using platform::PropertyValue;

namespace {

BestTimesDictionary* times() {
    return GlobalDataManager::sharedInstance()->bestTimesDic();
}

} // namespace

// The range ends at 999 inclusive, and zero, negative and larger times all read as no time.
// 12.345f is stored as slightly more than 12.345, which is why it rounds up to 12.35.
TEST(TrainingStatsTest, TimesShowWithTwoDecimalsUpTo999) {
    struct Case {
        float seconds;
        const char* shown;
    };
    for (const Case& row : {Case{999, "999.00s"}, Case{999.01f, "--"}, Case{0, "--"}, Case{-1, "--"},
                            Case{99999, "--"}, Case{12.345f, "12.35s"}})
        EXPECT_EQ(TrainingLayer::timeText(row.seconds), row.shown) << row.seconds;
}

// The title menu with the real mode menus over a licensed player's career, the training conversation done
// unless a test asks for it.
class TrainingMenuTest : public MainMenuTest {
protected:
    // The career outlives the test: what a test leaves in it is made before the count (the player's boats,
    // the record a training run of boat 0 keeps on track 0 and the one the statistics read on track 4), and
    // the boats are put back.
    void SetUp() override {
        // The stored defaults go first, so that no earlier choice of boat or track reaches the
        // menu. The boats and the two records must exist before the base SetUp, since anything
        // made after it and kept by the career would be counted as left over by the test.
        clearDefaults();
        registerCareerCoders();
        installStory();
        ownStartingBoats();
        times()->addBestTime(GameSettings::kTraining, 1, 0, 0, 0);
        times()->addBestTime(GameSettings::kTraining, 1, 0, 4, 0);
        MainMenuTest::SetUp();
        // The factories are emptied before the real ones are installed, so the menus come from
        // installModeMenus() alone.
        MainMenuLayer::setModeMenuFactories({});
        installModeMenus();
        ProfileSettings::sharedInstance()->setIsTutoOver(true);
        // Category 0 alone is complete at the start of each test, which leaves tracks 0 to 3 open
        // and the last track, 15, locked.
        complete(0b0001);
    }

    void TearDown() override {
        // Ghost archives and blocks queued on the main queue are finished first, so none of them
        // is still pending when the boats are replaced below.
        waitForGhostArchives();
        platform::DispatchQueue::main().drain();
        ownStartingBoats();
        // The statistics test writes the time played and the race count of this record. It clears
        // the best time itself, so only these two are reset here.
        if (BestStat* record = times()->getBestStat(1, 0, 4)) {
            record->setTimePlayed(0);
            record->setNbRace(0);
        }
        complete(0b0001);
        MainMenuTest::TearDown();
    }

    // Boats 0 and 1, with what a race of theirs reads of their equipment.
    static void ownStartingBoats() {
        ownBoats({0, 1});
        for (const RefPtr<RozaStats>& boat : player()->boatsOwnedList()) {
            (void)boat->getTotalStats();
            (void)boat->getMaxUpgradeStats();
        }
    }

    // Bit n of the mask stands for category n: 0b0101 would complete categories 0 and 2 and reset
    // the others. Categories outside the mask are reset as well, so the result doesn't depend on
    // what an earlier call completed.
    static void complete(int categories) {
        for (int category = 0; category < LicenseBundle::kCategoryCount; ++category) {
            LicenseBundle* bundle = licenses(category);
            if (categories & (1 << category)) {
                bundle->unlockAll();
                bundle->updateTrophy();
            } else {
                bundle->resetAll();
            }
        }
    }

    // A new title menu with the training menu made and slid in.
    TrainingLayer* open() {
        // The flag is read here, so a test that wants the conversation must clear mConvoDone
        // before it calls open().
        if (mConvoDone)
            setDone(TrainingLayer::kConvo);
        // Each call builds another title menu, so a test that calls open() in a loop gets a layer
        // that reads the licences, boats and device as they are at that moment.
        MainMenuLayer* menu = build();
        menu->showmMenuTraining();
        wait(0.7f);
        // The result is null if the layer is of another type. The check below records that failure
        // but does not stop the test, so callers that go on to use the layer may assert it again.
        auto* layer = dynamic_cast<TrainingLayer*>(menu->trainingLayer());
        EXPECT_NE(layer, nullptr);
        return layer;
    }

    // Gives the track names as numbers, in the order of the layer's list, so tests can compare the
    // whole set of open tracks at once.
    static std::vector<int> openTracks(const TrainingLayer* layer) {
        std::vector<int> open;
        for (const TrackInfos& track : layer->tracks())
            if (!track.isLocked())
                open.push_back(track.trackName());
        return open;
    }

    // Returned by value: a test can keep the settings it read and then reset the profile's own.
    static GameSettings game() { return ProfileSettings::sharedInstance()->currentGameSettings(); }

    bool mConvoDone = true;
};

// Each category opens four tracks: 0b0011 opens 0 to 7, and 0b0100 opens 8 to 11 only. With no
// category complete, tracks 0 to 3 are open all the same, yet they are locked in the last case,
// where another category is complete and category 0 is not.
TEST_F(TrainingMenuTest, TheOpenTracksAreThoseOfTheCompletedCategories) {
    struct Case {
        int completed;
        std::vector<int> open;
    };
    for (const Case& row :
         {Case{0, {0, 1, 2, 3}}, Case{0b0011, {0, 1, 2, 3, 4, 5, 6, 7}}, Case{0b0100, {8, 9, 10, 11}}}) {
        complete(row.completed);
        TrainingLayer* layer = open();
        EXPECT_EQ(layer->tracks().size(), 16u);
        EXPECT_EQ(openTracks(layer), row.open) << row.completed;
    }
}

TEST_F(TrainingMenuTest, TheTrackWrapsAndALockedTrackDisablesStart) {
    TrainingLayer* layer = open();
    EXPECT_TRUE(layer->visible());
    EXPECT_EQ(layer->trackArrow(true)->opacity(), 255);
    EXPECT_EQ(layer->trackLabel()->string(), Track::getTrackNameForType(0));
    EXPECT_TRUE(layer->startButton()->isEnabled());
    // Left from index 0 wraps to the last of the 16 tracks, 15, which is locked because only
    // category 0 is complete.
    layer->trackArrow(true)->activate();
    EXPECT_EQ(layer->currentTrackInfos().trackName(), 15);
    EXPECT_EQ(layer->trackLabel()->string(), Track::getTrackNameForType(15));
    EXPECT_TRUE(layer->trackLock()->visible());
    EXPECT_EQ(layer->trackLabel()->color(), TrainingLayer::kLockedTrackColor);
    EXPECT_FALSE(layer->startButton()->isEnabled());
    EXPECT_EQ(layer->startButton()->opacity(), 128);
    // The pad's A reaches the layer without passing through the button, so the disabled button
    // alone would not show that a locked track can't start. The game mode staying 0 does.
    layer->controlEvent(true, ControlEvent::kA);
    EXPECT_EQ(game().gamemode, 0) << "a locked track starts nothing";
    layer->trackArrow(false)->activate();
    EXPECT_EQ(layer->currentTrackInfos().trackName(), 0);
    EXPECT_TRUE(layer->startButton()->isEnabled());
}

TEST_F(TrainingMenuTest, TheStoredBoatIsChosenWhileOwnedElseTheFirstClassWithACurrentBoat) {
    struct Case {
        const char* what;
        std::vector<int> owned;
        std::optional<int> storedType;
        int chosenType; // -1: none
    };
    // The order of the owned boats is chosen so that the expected one is often not the first in
    // the list. With {18, 6} and no boat stored, type 6 wins although 18 comes first: the fallback
    // goes by class and not by position.
    const Case cases[] = {
        {"nothing stored: boat type 0 first", {6, 1, 0}, std::nullopt, 0},
        {"the stored boat", {6, 1, 0}, 6, 6},
        {"stored but sold: class C's", {6, 1}, 0, 1},
        {"no boat stored: the fallback", {18, 6}, -1, 6},
        {"only class A", {18}, 3, 18},
        {"no boats", {}, 1, -1},
    };
    for (const Case& row : cases) {
        clearDefaults();
        // Written out here because ownBoats() takes an initializer list, and the cases hold their
        // boats in vectors. The pilot is reset on each pass, so boats don't add up from one case
        // to the next.
        PilotPlayer* pilot = player();
        pilot->reset();
        RefPtr<PilotLeagueInfo> info = RefPtr<PilotLeagueInfo>::make();
        ASSERT_TRUE(info->initWithRoza(-1, 0));
        pilot->addLeagueInfo(info.get(), 0);
        for (const int type : row.owned)
            ASSERT_TRUE(pilot->addRoza(RozaStats::createRozaStatsFromType(type)));
        if (row.storedType)
            store(TrainingChoice::kBoatKey, *row.storedType);
        // The second argument is the number of tracks, against which a stored track is checked.
        const TrainingChoice choice = TrainingChoice::load(pilot, 16);
        // Without boats the index is -1 and must not be used to look up the list, so this case
        // ends here.
        if (row.chosenType < 0) {
            EXPECT_EQ(choice.boatIndex, -1) << row.what;
            continue;
        }
        ASSERT_GE(choice.boatIndex, 0) << row.what;
        // The choice holds a position in the list of owned boats, not a boat type. With {6, 1, 0}
        // and type 0 expected, the index is 2.
        EXPECT_EQ(pilot->boatsOwnedList()[static_cast<std::size_t>(choice.boatIndex)]->rozaInfos().rozaType,
                  row.chosenType)
            << row.what;
    }
}

TEST_F(TrainingMenuTest, StoredTracksAreCheckedAndNoBoatIsStoredAsZero) {
    store(TrainingChoice::kBoatKey, 1);
    // With 16 tracks the valid indices are 0 to 15, so 16 is the first one out of range. The text
    // "3" falls back to 0 too: only a stored number counts, even when the text could be read as
    // one.
    for (const auto& [track, index] : std::vector<std::pair<PropertyValue, int>>{{PropertyValue(7), 7},
                                                                                 {PropertyValue(16), 0},
                                                                                 {PropertyValue(-1), 0},
                                                                                 {PropertyValue("3"), 0}}) {
        store(TrainingChoice::kTrackKey, track);
        EXPECT_EQ(TrainingChoice::load(player(), 16).trackIndex, index);
    }

    // Without a boat, Back stores 0, as stored profiles hold it: it reads as boat type 0 when owned, else
    // as the fallback. A -1 of an older store reads as none.
    ownBoats({});
    // With no boats the menu still opens: its current boat is null and Start is disabled, but Back
    // works and stores the choice.
    TrainingLayer* layer = open();
    EXPECT_EQ(layer->currentRozaStats(), nullptr);
    EXPECT_FALSE(layer->startButton()->isEnabled());
    layer->backButton()->activate();
    wait(0.5f);
    EXPECT_FALSE(layer->visible());
    ASSERT_TRUE(stored(TrainingChoice::kBoatKey).isNumber());
    EXPECT_EQ(stored(TrainingChoice::kBoatKey).toInteger(), 0);
    // In the three checks that follow, the expected boat stands second in the list, so an index of
    // 1 can't be mistaken for a plain default of 0.
    ownBoats({1, 0});
    EXPECT_EQ(TrainingChoice::load(player(), 16).boatIndex, 1) << "boat type 0";
    ownBoats({6, 1});
    EXPECT_EQ(TrainingChoice::load(player(), 16).boatIndex, 1) << "no boat type 0: class C's current boat";
    store(TrainingChoice::kBoatKey, TrainingChoice::kNoBoat);
    ownBoats({1, 0});
    EXPECT_EQ(TrainingChoice::load(player(), 16).boatIndex, 1) << "boat type 0 by the fallback";
}

TEST_F(TrainingMenuTest, ABoatBoughtLaterIsOfferedAndAnyOwnedBoatRacesAnOpenTrack) {
    TrainingLayer* layer = open();
    ASSERT_NE(layer->currentRozaStats(), nullptr);
    EXPECT_EQ(layer->currentRozaStats()->rozaInfos().rozaType, 0);
    // The boat is added while the menu is open, so the arrows must go by the owned boats as they
    // are at the press and not by a list taken when the menu was made.
    ASSERT_TRUE(player()->addRoza(RozaStats::createRozaStatsFromType(30)));
    layer->rozaArrow(true)->activate();
    EXPECT_EQ(layer->currentRozaStats()->rozaInfos().rozaType, 30) << "left from the first: the last boat";
    EXPECT_EQ(layer->rozaLabel()->string(), layer->currentRozaStats()->rozaInfos().rozaName);
    ASSERT_NE(layer->roza(), nullptr);
    EXPECT_TRUE(layer->startButton()->isEnabled()) << "a class-S boat on a class-C track";
    // The list is now {0, 1, 30}: left went from index 0 to 2, and right from index 2 wraps back
    // to 0.
    layer->rozaArrow(false)->activate();
    EXPECT_EQ(layer->currentRozaStats()->rozaInfos().rozaType, 0);
    // The boat bought has no records before the count: it goes with the test.
    ownBoats({0, 1});
}

TEST_F(TrainingMenuTest, StartRunsAPracticeRaceOfTheChoice) {
    TrainingLayer* layer = open();
    layer->controlEvent(true, ControlEvent::kA);
    // The settings are read before the reset at the end of the test. Start fills them and stores
    // the chosen boat and track as well, so both places are checked.
    const GameSettings set = game();
    EXPECT_EQ(set.gamemode, GameSettings::kTraining);
    EXPECT_EQ(set.nbLap, 0);
    EXPECT_EQ(set.nbOpponent, 0);
    EXPECT_EQ(set.trackName, 0);
    EXPECT_EQ(set.music, Track::getMusicForTrack(0));
    EXPECT_FALSE(set.areGunsEnabled);
    ASSERT_NE(set.heroRoza, nullptr);
    EXPECT_EQ(set.heroRoza->rozaInfos().rozaType, 0);
    EXPECT_EQ(stored(TrainingChoice::kBoatKey).toInteger(), 0);
    EXPECT_EQ(stored(TrainingChoice::kTrackKey).toInteger(), 0);
    // The profile settings are shared between tests, so the race set up here, with its boat, must
    // not stay in them.
    ProfileSettings::sharedInstance()->resetGameSettings();
}

TEST_F(TrainingMenuTest, ConversationFourteenPlaysOnEveryShowingUntilDone) {
    // This has to come before open(), which would otherwise mark the conversation as done.
    mConvoDone = false;
    TrainingLayer* layer = open();
    EXPECT_EQ(layer->lastConvo(), TrainingLayer::kConvo);
    // Counts the conversation windows among the layer's children. Earlier windows stay there, so
    // the count grows by one with each showing that plays the conversation.
    const auto conversations = [layer] {
        int count = 0;
        for (const RefPtr<VLNode>& child : layer->children())
            count += dynamic_cast<ConversationWindow*>(child.get()) != nullptr;
        return count;
    };
    EXPECT_EQ(conversations(), 1);
    layer->showMenu();
    EXPECT_EQ(conversations(), 2) << "every showing until it is done";
    setDone(TrainingLayer::kConvo);
    layer->showMenu();
    // Still 2, not 0: marking the conversation as done keeps a third window from being added but
    // doesn't remove the two already there.
    EXPECT_EQ(conversations(), 2);
}

TEST_F(TrainingMenuTest, TheStatisticsPagesTurnBothWaysAndShowTheRecords) {
    TrainingLayer* layer = open();
    const TrainingLayer::StatsPage fresh = layer->shownPage();
    EXPECT_EQ(fresh.title, "Best Times");
    EXPECT_EQ(fresh.rows, (std::array<std::string, 2>{"Training", "Event"}));
    EXPECT_EQ(fresh.columns, (std::array<std::string, 3>{"This Roza", "This Class", "All"}));
    // The cells are held by column and then by row, so cells[1][0] is the second column's first
    // row.
    for (const auto& column : fresh.cells)
        EXPECT_EQ(column, (std::array<std::string, 2>{"--", "--"})) << "nothing driven on the track";

    // Left from the first page wraps to the last one, the profile's page; right wraps back to the
    // first.
    layer->statsArrow(true)->activate();
    EXPECT_EQ(layer->statsMode(), TrainingLayer::kProfileStats);
    EXPECT_EQ(layer->shownPage().title, "Profile Stats");
    EXPECT_EQ(layer->shownPage().cells[0][0], player()->rozaOwnedformatted());
    layer->statsArrow(false)->activate();
    EXPECT_EQ(layer->statsMode(), TrainingLayer::kBestTimes);

    // A best training time of 999 on the track shows; the records summed over tracks 4-15 feed pages 1-2.
    BestStat* record = times()->getBestStat(1, 0, 4);
    ASSERT_NE(record, nullptr);
    record->setNbRace(3);
    struct Case {
        float played;
        const char* shown;
    };
    // Under a minute the time shows in seconds, and 3600 seconds shows as one hour and no minutes.
    // The record is changed in place, so each page built below reads the new value.
    for (const Case& row : {Case{59, "59 s"}, Case{3600, "1 h 0 m"}}) {
        record->setTimePlayed(row.played);
        // The page is computed for a given boat and track without turning the menu to it, which
        // lets the test ask for track 4 while the layer stands on another.
        const TrainingLayer::StatsPage page =
            TrainingLayer::statsPage(TrainingLayer::kMoarStats, layer->currentRozaStats(), 4);
        EXPECT_EQ(page.cells[0][0], row.shown);
        EXPECT_EQ(page.cells[1][0], "0");
    }
    // This is the race count of 3 set above.
    EXPECT_EQ(TrainingLayer::statsPage(TrainingLayer::kRozaStats, layer->currentRozaStats(), 4).cells[0][0],
              "3");
    record->setBestTimeTraining(999);
    EXPECT_EQ(TrainingLayer::statsPage(TrainingLayer::kBestTimes, layer->currentRozaStats(), 4).cells[0][0],
              "999.00s");
    // The best time is cleared here because TearDown does not reset it, and the record stays in
    // the career for later tests.
    record->setBestTimeTraining(0);
    // A page number outside the known ones gives a page with an empty title, and a null boat does
    // no harm on that path.
    EXPECT_TRUE(TrainingLayer::statsPage(7, nullptr, 4).title.empty());
}

TEST_F(TrainingMenuTest, EveryPagesRowTitlesKeepClearOfItsLeftArrow) {
    TrainingLayer* layer = open();
    const VLMenuItemSprite* arrow = layer->statsArrow(true);
    ASSERT_NE(arrow, nullptr);
    // The point at the arrow's full width is its right edge; converted to world space, it can be
    // compared with titles that hang under other parents.
    const float arrowRight = arrow->convertToWorldSpace({arrow->contentSize().width, 0}).x;
    // The loop starts on the page that open() shows, and turning once per pass visits each of the
    // kStatsModes pages. Row titles left empty on a page have no position worth checking.
    for (int page = 0; page < TrainingLayer::kStatsModes; ++page) {
        for (int row = 0; row < 2; ++row) {
            const VLLabelBMFont* title = layer->rowTitle(row);
            if (title->string().empty())
                continue;
            EXPECT_GE(title->convertToWorldSpace({0, 0}).x, arrowRight)
                << "page " << page << ": \"" << title->string() << "\"";
        }
        layer->nextStatsMode();
    }
}

// The statistics' table shows a grid's own chequer, untinted, at opacity 175 over its window.
TEST_F(TrainingMenuTest, TheStatisticsTableShowsTheGridsOwnChequer) {
    TrainingLayer* layer = open();
    ASSERT_NE(layer, nullptr);
    const WKLGrid* table = tableIn(layer->statsWindow());
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->opacity(), 175);
    EXPECT_EQ(table->color(), (vlColor3B{255, 255, 255}));
    // Without this check the loop below would pass on a grid that has no pieces at all.
    ASSERT_FALSE(table->gridSprites().empty());
    for (const RefPtr<VLSprite>& piece : table->gridSprites()) {
        // Both the piece's own colour and the colour it is displayed with must be white, so a tint
        // from either side would show.
        EXPECT_EQ(piece->color(), (vlColor3B{255, 255, 255}));
        EXPECT_EQ(piece->displayedColor(), (vlColor3B{255, 255, 255}));
    }
}

// The statistics' table stands between its page's arrows, which stand whole, 3 points (6 on the tablet)
// inside the screen's edges, as the boat's right arrow does.
TEST_F(TrainingMenuTest, TheStatisticsTableStandsBetweenItsArrowsAndTheArrowsInsideTheScreenAndTheirWindows) {
    using Kind = platform::DeviceProfile::Kind;
    for (const auto& [kind, k] : {std::pair{Kind::Phone, 1.0f}, std::pair{Kind::Tablet, 2.0f}}) {
        SCOPED_TRACE(platform::DeviceProfile::forKind(kind).name);
        // The device must be set before open(), because the menu is laid out when it is built; the
        // screen width is also read afterwards for the same reason.
        ASSERT_TRUE(useMenuDevice(kind));
        TrainingLayer* layer = open();
        ASSERT_NE(layer, nullptr);
        const WKLGrid* table = tableIn(layer->statsWindow());
        ASSERT_NE(table, nullptr);
        const CGRect left = screenBoxOf(*layer->statsArrow(true));
        EXPECT_GE(screenBoxOf(*table).minX(), left.maxX());
        EXPECT_LE(screenBoxOf(*table).maxX(), screenBoxOf(*layer->statsArrow(false)).minX());
        // The margin is 3 points on the phone and 3 * 2 = 6 on the tablet.
        EXPECT_FLOAT_EQ(left.minX(), 3 * k);
        const float screen = VLDirector::sharedDirector()->winSize().width;
        EXPECT_FLOAT_EQ(screenBoxOf(*layer->rozaArrow(false)).maxX(), screen - 3 * k);
        // The track window stands in the middle: its arrows, each inside its edge, stand as far from it.
        EXPECT_FLOAT_EQ(layer->trackArrow(true)->position().x + layer->trackArrow(false)->position().x,
                        screen);
    }
    // Fonts loaded for the last device stay cached, so they are dropped here to keep a later test
    // from measuring its labels with them.
    VLLabelBMFont::purgeCachedData();
}

// Each arrow's touch area lies where its window's edge puts it, reaching past the window on its side as far
// as the menu gives it, also where the arrow itself has stepped inside the screen's edge (the statistics'
// left arrow and the boat's right one, whose windows stand 5 points from the screen's edges).
TEST_F(TrainingMenuTest, EveryArrowsTouchAreaStaysWithItsWindowWhereTheArrowStepsInside) {
    using Kind = platform::DeviceProfile::Kind;
    for (const Kind kind : {Kind::Phone, Kind::Retina, Kind::Retina4, Kind::Tablet}) {
        SCOPED_TRACE(platform::DeviceProfile::forKind(kind).name);
        ASSERT_TRUE(useMenuDevice(kind));
        const float k = kind == Kind::Tablet ? 2 : 1;
        TrainingLayer* layer = open();
        ASSERT_NE(layer, nullptr);
        struct Case {
            const char* name;
            const WKLWindow* window;
            const VLMenuItemSprite* arrow;
            bool left;
            // In the arrow's own space as it stands on its window's edge: a left arrow's area starts this
            // far (phone points) from the arrow's left edge, a right arrow's half the window back from there;
            // each reaches this far past the window's middle on its side.
            float start;
            float reach;
        };
        // As an example, a track window 100 points wide on the phone gives its left arrow an area
        // of 100 / 2 + 70 = 120 points, starting 80 points to the left of where the arrow's left
        // edge would be.
        for (const Case& c :
             {Case{"track, left", layer->trackWindow(), layer->trackArrow(true), true, -80, 70},
              Case{"track, right", layer->trackWindow(), layer->trackArrow(false), false, 0, 80},
              Case{"statistics, left", layer->statsWindow(), layer->statsArrow(true), true, -25, 70},
              Case{"statistics, right", layer->statsWindow(), layer->statsArrow(false), false, 0, 80},
              Case{"boat, left", layer->rozaWindow(), layer->rozaArrow(true), true, 0, 25},
              Case{"boat, right", layer->rozaWindow(), layer->rozaArrow(false), false, 0, 30}}) {
            SCOPED_TRACE(c.name);
            ASSERT_NE(c.arrow, nullptr);
            const CGRect window = screenBoxOf(*c.window);
            // The arrow's left edge as it would be 3 points (6 on the tablet) inside its window's
            // edge. It is worked out from the window and not from the arrow's position, since an
            // arrow that has stepped inside the screen no longer stands there.
            const float edgeLeft = (c.left ? window.minX() + 3 * k : window.maxX() - 3 * k) -
                                   c.arrow->contentSize().width * c.arrow->anchorPoint().x;
            const float from = edgeLeft + (c.left ? c.start * k : -window.size.width / 2);
            // The area is held in the arrow's own space. Converting both of its corners gives the
            // place on the screen where touches count, and that must not move when the arrow does.
            const CGRect area = c.arrow->activeArea();
            const CGPoint low = c.arrow->convertToWorldSpace(area.origin);
            const CGPoint high = c.arrow->convertToWorldSpace({area.maxX(), area.maxY()});
            EXPECT_NEAR(low.x, from, 1e-3f);
            EXPECT_NEAR(high.x - low.x, window.size.width / 2 + c.reach * k, 1e-3f);
            // As tall as the window, from the arrow's foot half the window down.
            const float foot = window.minY() + window.size.height / 2 -
                               c.arrow->contentSize().height * c.arrow->anchorPoint().y;
            EXPECT_NEAR(low.y, foot - window.size.height / 2, 1e-3f);
            EXPECT_NEAR(high.y - low.y, window.size.height, 1e-3f);
        }
        const VLMenuItemSprite* statsLeft = layer->statsArrow(true);
        // Shows that the step inside really takes place. If the arrow stood on its window's edge,
        // its left side would equal the right-hand value, and the area checks above would hold
        // without testing anything about a moved arrow.
        EXPECT_GT(screenBoxOf(*statsLeft).minX(),
                  screenBoxOf(*layer->statsWindow()).minX() + 3 * k - statsLeft->contentSize().width / 2)
            << "the statistics' left arrow stands stepped inside the screen's edge";
    }
    VLLabelBMFont::purgeCachedData();
}

TEST_F(TrainingMenuTest, TheBoatAndTrackNamesAreAsLargeInPointsAsTheLayoutOnEveryScreen) {
    using Kind = platform::DeviceProfile::Kind;
    struct Case {
        Kind kind;
        float k;
    };
    // The large font's 22-point lines at scale 1 at most: the tablet's font and layout are both twice the
    // phone's in points.
    for (const Case& device : {Case{Kind::Phone, 1}, Case{Kind::Tablet, 2}}) {
        SCOPED_TRACE(platform::DeviceProfile::forKind(device.kind).name);
        ASSERT_TRUE(useMenuDevice(device.kind));
        TrainingLayer* layer = open();
        ASSERT_NE(layer, nullptr);
        // The label's height times its scale, divided by the device's factor, gives the size in
        // phone points: a 44-point line on the tablet counts as 44 / 2 = 22. Smaller is allowed,
        // since a long name may be scaled down.
        for (const VLLabelBMFont* name : {layer->rozaLabel(), layer->trackLabel()})
            EXPECT_LE(name->contentSize().height * name->scale() / device.k, 22) << name->string();
    }
    VLLabelBMFont::purgeCachedData();
}

TEST_F(TrainingMenuTest, ThePadTurnsTheSelectedWindowsArrowsAndPressesOnly) {
    TrainingLayer* layer = open();
    Navig2DMenuContainer* pad = layer->navigation();
    ASSERT_NE(pad, nullptr);
    // The pad starts on the track window, so left and right turn the track until the selection
    // moves. Down goes from there to the statistics and then to the boat.
    EXPECT_EQ(pad->ptrAtCurrentPos(), layer->trackWindow());
    layer->controlEvent(true, ControlEvent::kRight);
    EXPECT_EQ(layer->currentTrackInfos().trackName(), 1);
    // The first argument is false for a release. If releases counted too, the track would move on
    // to 2 here.
    layer->controlEvent(false, ControlEvent::kRight);
    EXPECT_EQ(layer->currentTrackInfos().trackName(), 1);
    layer->controlEvent(true, ControlEvent::kDown);
    layer->controlEvent(true, ControlEvent::kRight);
    EXPECT_EQ(layer->statsMode(), TrainingLayer::kRozaStats);
    layer->controlEvent(true, ControlEvent::kDown);
    // The player owns boats 0 and 1, so left from the first wraps to the second, type 1.
    layer->controlEvent(true, ControlEvent::kLeft);
    EXPECT_EQ(layer->currentRozaStats()->rozaInfos().rozaType, 1);
    // B leaves the menu as Back does: after the slide out the layer is hidden, and the boat and
    // track chosen with the pad are in the defaults.
    layer->controlEvent(true, ControlEvent::kB);
    wait(0.5f);
    EXPECT_FALSE(layer->visible());
    EXPECT_EQ(stored(TrainingChoice::kBoatKey).toInteger(), 1);
    EXPECT_EQ(stored(TrainingChoice::kTrackKey).toInteger(), 1);
}
