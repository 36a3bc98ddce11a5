/*
 * Drives the licence menus on a new profile's career and checks the cards, the strip of tests, the
 * saved selection and the race that Start prepares. A typical test first changes the career or the
 * stored defaults, then builds the title menu, lets the slides run and reads the resulting layers.
 * That order matters because the menu takes its locks, trophies and selection from the career as
 * it is built. The career, the profile settings, the defaults, the sounds and the director are
 * shared objects, so the fixture prepares them before each test and settles queued race work after
 * it. Two tests build selection layers directly, to reach bundles or categories that the title
 * menu would not open.
 */
#include "app/shell/ControlEvent.h"
#include "career/CloudUserDefaults.h"
#include "career/License.h"
#include "career/LicenseBundle.h"
#include "career/LocalizedFormat.h"
#include "career/StoredValue.h"
#include "engine/nodes/VLLabelBMFont.h"
#include "engine/nodes/VLMenuItemSprite.h"
#include "engine/nodes/VLSprite.h"
#include "engine/nodes/VLSpriteFrameCache.h"
#include "menus/front/MainMenuTestSupport.h"
#include "menus/modes/LicenseLayer.h"
#include "menus/modes/LicenseSelectionLayer.h"
#include "menus/modes/ModeMenuTestSupport.h"
#include "menus/modes/ModeMenus.h"
#include "menus/modes/ProfileRecord.h"
#include "menus/modes/VLMenuItemLicense.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/KeyedArchiver.h"
#include "platform/core/KeyedUnarchiver.h"
#include "race/actors/GhostSaveSupport.h"
#include "race/course/Track.h"
#include "race/session/SceneGame.h"
#include "ui/widgets/Navig2DMenuContainer.h"
#include "ui/widgets/menus/ScrollingMenu.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using platform::PropertyValue;

namespace {

// Looks through the direct children alone and returns the first label, or null when there is none.
// A null result is meaningful to the caller: a card without a label is one that shows no best
// time.
const VLLabelBMFont* labelOf(const VLNode* card) {
    for (const RefPtr<VLNode>& child : card->children())
        if (const auto* label = dynamic_cast<const VLLabelBMFont*>(child.get()))
            return label;
    return nullptr;
}

} // namespace

// The title menu with the real licence menus over a new profile's career.
class LicenseMenusTest : public MainMenuTest {
protected:
    void SetUp() override {
        // A licence race that Start makes keeps a record of its boat on its track in the career, and its boat
        // reads its equipment's definitions: both outlive the test, so they are made before the count.
        clearDefaults();
        // The coders are registered before the loop below puts records into the career.
        registerCareerCoders();
        GlobalDataManager* data = GlobalDataManager::sharedInstance();
        // Walks every licence of every category, but touches only those that have a boat. Asking
        // for the stats, whose results are dropped, makes the boat's equipment definitions load
        // now instead of during a test.
        for (int category = 0; category < LicenseBundle::kCategoryCount; ++category)
            for (const RefPtr<License>& licence : data->getLicenseForCategory(category)->licenses())
                if (RozaStats* roza = licence->getCurrentRoza()) {
                    (void)roza->getTotalStats();
                    (void)roza->getMaxUpgradeStats();
                    // The time of 0 is unimportant; the call is there so that an entry for this
                    // boat on this track already exists when a race asks for it.
                    data->bestTimesDic()->addBestTime(3, roza->rozaInfos().rozaClass,
                                                      roza->rozaInfos().rozaType, licence->trackName(), 0);
                }
        MainMenuTest::SetUp();
        // The factories are emptied before the real ones are installed, so that none set earlier
        // stays beside them. This has to follow the base SetUp.
        MainMenuLayer::setModeMenuFactories({});
        installModeMenus();
        ProfileSettings::sharedInstance()->setIsTutoOver(true);
    }

    // The order matters: the ghost work must finish first, because it may still post to the main
    // queue; draining then runs what it posted, and only after that does the base class take the
    // menus down.
    void TearDown() override {
        // A race that Start made read its ghost on a queue; what it handed the main queue goes with it.
        waitForGhostArchives();
        platform::DispatchQueue::main().drain();
        MainMenuTest::TearDown();
    }

    // A new title menu with the licence categories slid in.
    LicenseLayer* openCategories() {
        // Each call builds another title menu, so a layer got from an earlier call should not be
        // used afterwards. The wait gives the cards time to slide in. The check is an EXPECT
        // because a gtest ASSERT cannot be used in a function that returns a value.
        MainMenuLayer* menu = build();
        menu->showMenuLicense(nullptr);
        wait(0.5f);
        auto* layer = dynamic_cast<LicenseLayer*>(menu->licenseLayer());
        EXPECT_NE(layer, nullptr);
        return layer;
    }

    // The tests of the category, opened from its card.
    LicenseSelectionLayer* openTests(int category) {
        // Goes through the card like a tap, so the lock rules apply: for a locked category no
        // layer is opened and the result is null. Callers therefore assert on it before use.
        LicenseLayer* layer = openCategories();
        layer->card(category)->activate();
        wait(0.8f);
        return layer->selectionLayer();
    }

    // Called before an action whose sound is checked, so that a non-zero lastPlay afterwards can
    // only come from that action and a zero means it stayed silent.
    static void clearEffects() { WKLSounds::sharedInstance()->stopAllEffect(); }
};

// Covers the three faces of a card: trophy with prize, prize alone, and lock with a hint naming
// the championship to pass.
TEST_F(LicenseMenusTest, CardsShowTrophyLockPrizeOrHintByTheirCategory) {
    // Category 0 passed with gold, 1 open without a trophy, 2 and 3 locked.
    for (const RefPtr<License>& license : licenses(0)->licenses())
        license->setBestTime(license->timeGold() - 1);
    // The category's trophy is worked out from the times of its tests, so it is updated after all
    // of them are set.
    licenses(0)->updateTrophy();
    licenses(1)->unlock();
    LicenseLayer* layer = openCategories();
    struct Case {
        int category;
        // No value means that the card must have no status sprite at all, not a hidden one.
        std::optional<std::string> status;
        std::optional<std::string> label;
        bool goldIcon;
    };
    const Case cases[] = {
        {0, "large_gold_trophy.png", std::to_string(licenses(0)->goldPrize()) + " coins", true},
        {1, std::nullopt, std::to_string(licenses(1)->goldPrize()) + " coins", true},
        {2, "lock.png", "Pass Class B\nChampionship", false},
        {3, "lock.png", "Pass Class A\nChampionship", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.category);
        VLMenuItemSprite* card = layer->card(c.category);
        ASSERT_NE(card, nullptr);
        EXPECT_NE(childShowing(card, licenses(c.category)->cardImage()), nullptr);
        EXPECT_NE(childShowing(card, "flag_banner_3_rows.png"), nullptr);
        // The small gold trophy marks the label as a prize, so it must be absent where the label
        // is a hint.
        EXPECT_EQ(childShowing(card, "small_gold_trophy.png") != nullptr, c.goldIcon);
        if (c.status) {
            EXPECT_TRUE(shows(layer->statusSprite(c.category), *c.status));
        } else {
            EXPECT_EQ(layer->statusSprite(c.category), nullptr);
        }
        ASSERT_NE(layer->prizeLabel(c.category), nullptr);
        EXPECT_EQ(layer->prizeLabel(c.category)->string(), *c.label);
    }
}

// Category 0 is open on a new profile, so it has to be locked by hand here; category 2 is locked
// already. With both cards the tap must open nothing and play no confirm sound.
TEST_F(LicenseMenusTest, ALockedCategoryZeroHasNoLabelAndALockedCardDoesNothing) {
    licenses(0)->lock();
    LicenseLayer* layer = openCategories();
    EXPECT_TRUE(shows(layer->statusSprite(0), "lock.png"));
    EXPECT_EQ(layer->prizeLabel(0), nullptr);
    clearEffects();
    layer->card(0)->activate();
    layer->card(2)->activate();
    // As long as openTests waits, so a layer opened by mistake would have appeared by now.
    wait(0.8f);
    EXPECT_EQ(layer->selectionLayer(), nullptr);
    EXPECT_EQ(lastPlay(ModeMenuScreen::kSoundConfirm), 0u);
}

// Samples the pulse at about 0.3, 0.55 and 0.75 seconds after the menu is shown: the opacity rises
// between the first two and is under 100 at the third, so the fade restarted in between. The
// samples depend on these waits; a change to the length of the pulse needs new ones.
TEST_F(LicenseMenusTest, TheTutorialPulsesCardCAndDimsTheOthersWhichStillAnswer) {
    licenses(1)->unlock();
    // Must precede build, since these settings decide how the title menu and its licence layer
    // come up.
    ProfileSettings::sharedInstance()->setMenuSettings(2, 0);
    MainMenuLayer* menu = build();
    menu->showMenuLicense(nullptr);
    auto* layer = dynamic_cast<LicenseLayer*>(menu->licenseLayer());
    ASSERT_NE(layer, nullptr);
    wait(0.3f);
    const std::uint8_t early = layer->card(0)->opacity();
    wait(0.25f);
    EXPECT_GT(layer->card(0)->opacity(), early) << "card C fades in over and over";
    wait(0.2f);
    EXPECT_LT(layer->card(0)->opacity(), 100) << "and starts again from nothing";
    for (int category = 1; category < 4; ++category)
        EXPECT_EQ(layer->card(category)->opacity(), LicenseLayer::kTutorialDimmed);
    // Category 1 was unlocked at the top, so its dimmed card must still open its tests: dimming is
    // a matter of looks and disables nothing.
    layer->card(1)->activate();
    wait(0.8f);
    ASSERT_NE(layer->selectionLayer(), nullptr);
    EXPECT_EQ(layer->selectionLayer()->bundle(), licenses(1));
}

// Follows one bronze through the chain of locks. Setting the time alone leaves test 1 locked;
// building the selection layer opens it, and the chain stops there because test 1 has no trophy to
// open test 2.
TEST_F(LicenseMenusTest, ABronzeOpensTheNextTestWhenTheMenuIsBuiltAndSavesNothing) {
    const auto& tests = licenses(0)->licenses();
    ASSERT_GE(tests.size(), 3u);
    tests[0]->setBestTime(tests[0]->timeBronze());
    ASSERT_TRUE(tests[1]->isLocked());
    ASSERT_TRUE(tests[2]->isLocked());
    // Taken after the best time is set, so the comparison covers only what building and opening
    // the menus might write.
    const auto before = platform::Defaults::standard().snapshot();
    LicenseSelectionLayer* selection = openTests(0);
    ASSERT_NE(selection, nullptr);
    EXPECT_FALSE(tests[1]->isLocked());
    EXPECT_TRUE(tests[2]->isLocked()) << "a test without a trophy opens nothing";
    EXPECT_EQ(platform::Defaults::standard().snapshot(), before);
    // Cards stand in the order of the tests, so card 2 belongs to the test that is still locked.
    EXPECT_NE(childShowing(selection->cards()[2].get(), "lock.png"), nullptr);
}

// Writes each time straight into the stored defaults and loads the test again, so the career's own
// reading of the value is checked along with the card. For example, with a gold time of 30.00, a
// time of 30.004 is cut to 30.00 and still earns gold.
TEST_F(LicenseMenusTest, ACardShowsAFlagABestTimeOrATrophyByItsBestTime) {
    License* test = licenses(0)->licenses()[0].get();
    struct Case {
        std::optional<float> best; // nothing: never run
        std::optional<std::string> trophy;
        // An empty label means that the text is not compared; whether a label exists is checked in
        // every case.
        std::string label;
    };
    // The trophy comes from the time cut to hundredths: just above the gold time still earns it. (The career
    // reads a stored time of 0 or one slower than bronze as never run.)
    const Case cases[] = {
        {std::nullopt, std::nullopt, ""},
        {test->timeGold() + 0.004f, "large_gold_trophy.png",
         LocalizedFormat::format("Best: \n%.1fs", {double(test->timeGold() + 0.004f)})},
        {test->timeSilver(), "large_silver_trophy.png", ""},
        {test->timeBronze(), "large_bronze_trophy.png", ""},
        {0.0f, std::nullopt, ""},
    };
    for (const Case& c : cases) {
        // Traces -1 for the case without a stored time.
        SCOPED_TRACE(c.best ? *c.best : -1.0f);
        if (c.best)
            CloudUserDefaults::setFloat(*c.best, test->nonLocalizedName());
        else
            CloudUserDefaults::removeObjectForKey(test->nonLocalizedName());
        // The stored value has no effect on the licence until it is loaded, and the menu built
        // next reads the licence.
        test->load();
        LicenseSelectionLayer* selection = openTests(0);
        ASSERT_NE(selection, nullptr);
        const VLNode* card = selection->cards()[0].get();
        // A negative best time stands for never run. The stored 0 ends up here too, so its card
        // shows the flag and no label.
        const bool run = test->timeBest() >= 0;
        EXPECT_EQ(run, c.best && *c.best > 0);
        EXPECT_EQ(childShowing(card, "smallFlagMenu.png") != nullptr, !run);
        for (const char* trophy :
             {"large_gold_trophy.png", "large_silver_trophy.png", "large_bronze_trophy.png"})
            EXPECT_EQ(childShowing(card, trophy) != nullptr, c.trophy && *c.trophy == trophy) << trophy;
        const VLLabelBMFont* best = labelOf(card);
        EXPECT_EQ(best != nullptr, run);
        if (!c.label.empty() && best) {
            EXPECT_EQ(best->string(), c.label);
        }
    }
}

TEST_F(LicenseMenusTest, TheStripShowsTheSelectedTestAndItsBoat) {
    LicenseSelectionLayer* selection = openTests(0);
    ASSERT_NE(selection, nullptr);
    License* first = licenses(0)->licenses()[0].get();
    EXPECT_EQ(selection->selectedLicense(), first);
    EXPECT_EQ(selection->titleLabel()->string(), first->name());
    // Medals are numbered from 3 for gold down to 1 for bronze.
    EXPECT_EQ(selection->medalLabel(3)->string(),
              LocalizedFormat::format("%.1fs", {double(first->timeGold())}));
    ASSERT_NE(selection->boat(), nullptr);
    EXPECT_EQ(selection->boatLabel()->string(), first->getCurrentRoza()->rozaInfos().rozaName);
    EXPECT_TRUE(selection->startButton()->isEnabled());
    // The number of cards in view follows the shape of the window: 1920 by 1080 gives about 1.78
    // and so 7 cards, while 1024 by 768 gives about 1.33 and so 5.
    EXPECT_EQ(selection->strip()->nbShowingItems(),
              VLDirector::sharedDirector()->winSize().width / VLDirector::sharedDirector()->winSize().height >
                      1.7f
                  ? 7
                  : 5);
}

// Measures the laid-out labels for every test, locked ones included, since a text that is too wide
// would run into the next medal.
TEST_F(LicenseMenusTest, EachMedalTimeKeepsClearOfTheNextMedal) {
    // The longer tests of the higher categories have the widest times.
    for (int category = 0; category < LicenseBundle::kCategoryCount; ++category) {
        // Built without a parent, which avoids the locked category cards. The RefPtr keeps the
        // layer alive while its cards are examined.
        RefPtr<LicenseSelectionLayer> selection(
            LicenseSelectionLayer::layerWithParent(nullptr, licenses(category)));
        ASSERT_NE(selection, nullptr);
        for (const RefPtr<VLMenuItemLicense>& card : selection->cards()) {
            // Fills the window with this test's times; the boxes measured below belong to the card
            // described last.
            selection->setDescriptionWindowForLicense(card.get());
            // Compares gold with silver, then silver with bronze. It stops at 2 because bronze has
            // no medal after it.
            for (int trophy = 3; trophy > 1; --trophy) {
                const VLLabelBMFont* time = selection->medalLabel(trophy);
                const VLSprite* next = selection->medal(trophy - 1);
                ASSERT_NE(next, nullptr);
                EXPECT_LE(time->boundingBox().maxX(), next->boundingBox().minX())
                    << card->license()->name() << ": " << time->string();
            }
        }
    }
}

// Both ways out of the layer, Back and Start, must save the selected test, and a newly built layer
// must read it back.
TEST_F(LicenseMenusTest, TheRecordRemembersTheTestAfterBackAndStart) {
    licenses(0)->unlockAll();
    clearEffects();
    LicenseSelectionLayer* selection = openTests(0);
    ASSERT_NE(selection, nullptr);
    EXPECT_EQ(lastPlay(ModeMenuScreen::kSoundCardSelected), 0u) << "the layer's own selection is silent";
    selection->strip()->moveToItemRight(false);
    EXPECT_NE(lastPlay(ModeMenuScreen::kSoundCardSelected), 0u);
    License* second = licenses(0)->licenses()[1].get();
    EXPECT_EQ(selection->selectedLicense(), second);
    selection->backButton()->activate();
    // Keys join the profile's prefix to a name: "11" and "licdic" for the record, then "11", "pos"
    // and the category 0 for the entry. The value is the licence's id, not its place in the strip.
    const PropertyValue afterBack = storedRecord("11licdic");
    EXPECT_EQ(afterBack["11pos0"].toInteger(), second->licenseId());

    // Built again, the strip opens on that test; Start stores the one then selected.
    selection = openTests(0);
    ASSERT_NE(selection, nullptr);
    EXPECT_EQ(selection->selectedLicense(), second);
    selection->strip()->moveToItemRight(false);
    selection->startButton()->activate();
    // The strip reopened on index 1 and moved one to the right, so index 2 is what Start must have
    // stored.
    EXPECT_EQ(storedRecord("11licdic")["11pos0"].toInteger(), licenses(0)->licenses()[2]->licenseId());
}

// An inner key is the prefix, the field and the number joined as plain text, so a prefix with
// percent signs comes through unchanged.
TEST_F(LicenseMenusTest, EveryProfileKeepsItsRecordUnderItsOwnPrefix) {
    EXPECT_EQ(ProfileRecord::innerKey("11", "pos", 0), "11pos0");
    EXPECT_EQ(ProfileRecord::innerKey("?22!", "pos", 1), "?22!pos1");
    EXPECT_EQ(ProfileRecord::innerKey("?33!", "pos", 3), "?33!pos3");
    EXPECT_EQ(ProfileRecord::innerKey("%s%n", "pos", 2), "%s%npos2") << "the prefix is never a format";
    GlobalSettings::sharedInstance()->setCurrentProfile(2);
    // Made while profile 2 is current, so it is saved under that profile's prefix, "?33!". The
    // profile is then set back to 0, whose own record must still be missing.
    ProfileRecord record(LicenseSelectionLayer::kRecordName);
    record.set(record.innerKey(LicenseSelectionLayer::kPositionField, 0), 17);
    EXPECT_TRUE(record.save());
    GlobalSettings::sharedInstance()->setCurrentProfile(0);
    EXPECT_EQ(storedRecord("?33!licdic")["?33!pos0"].toInteger(), 17);
    EXPECT_TRUE(platform::Defaults::standard().object("11licdic").isNull());
}

// Each case fails at a different stage of reading: not data, data that is no archive, an archive
// whose root is no dictionary, an entry that is no number, and a number that fits none of the
// tests. All must fall back to the first test without an error reaching the player.
TEST_F(LicenseMenusTest, AnUnreadableRecordSelectsTheFirstTestAndIsRewrittenWhole) {
    const auto archive = [](PropertyValue root) {
        return PropertyValue(*platform::KeyedArchiver::archive(root));
    };
    const int first = licenses(0)->licenses()[0]->licenseId();
    const PropertyValue cases[] = {
        PropertyValue(std::string("not an archive")),
        PropertyValue(PropertyValue::Data{1, 2, 3, 4}),
        archive(PropertyValue(PropertyValue::Array{PropertyValue(3)})),
        archive(PropertyValue::Dictionary{{"11pos0", PropertyValue(std::string("three"))}}),
        archive(PropertyValue::Dictionary{{"11pos0", PropertyValue(99)}}),
    };
    licenses(0)->unlockAll();
    for (const PropertyValue& stored : cases) {
        SCOPED_TRACE(StoredValue::describe(stored));
        // Stored before the menu is built, because the layer reads the record when it opens.
        platform::Defaults::standard().set("11licdic", stored);
        LicenseSelectionLayer* selection = openTests(0);
        ASSERT_NE(selection, nullptr);
        EXPECT_EQ(selection->selectedLicense()->licenseId(), first);
        selection->backButton()->activate();
        const PropertyValue rewritten = storedRecord("11licdic");
        ASSERT_NE(rewritten.dictionary(), nullptr);
        // Back must replace the bad value with a new dictionary holding the one entry for this
        // category, with nothing of the old content carried over.
        EXPECT_EQ(rewritten.dictionary()->size(), 1u);
        EXPECT_EQ(rewritten["11pos0"].toInteger(), first);
    }
}

// On a new profile the second test is locked, so one step to the right is enough to be refused.
// The same layer is then used to race the first test, which shows that a refusal leaves the menu
// working.
TEST_F(LicenseMenusTest, StartRefusesALockedTestAndRacesAnOpenOne) {
    LicenseSelectionLayer* selection = openTests(0);
    ASSERT_NE(selection, nullptr);
    selection->strip()->moveToItemRight(false);
    ASSERT_TRUE(selection->selectedLicense()->isLocked());
    clearEffects();
    selection->startButton()->activate();
    EXPECT_NE(lastPlay(ModeMenuScreen::kSoundRefused), 0u);
    EXPECT_EQ(lastPlay(ModeMenuScreen::kSoundRaceStart), 0u);
    EXPECT_FALSE(storedRecord("11licdic").isNull()) << "the record is saved all the same";
    EXPECT_EQ(VLDirector::sharedDirector()->nextScene(), nullptr);
    // The refusal must come before the game settings are touched, not merely before the scene
    // changes.
    EXPECT_EQ(ProfileSettings::sharedInstance()->currentGameSettings().gamemode, GameSettings::kNoRace);

    selection->strip()->moveToItemLeft(false);
    selection->startButton()->activate();
    const GameSettings race = ProfileSettings::sharedInstance()->currentGameSettings();
    License* test = licenses(0)->licenses()[0].get();
    EXPECT_EQ(race.gamemode, GameSettings::kLicenseTest);
    EXPECT_EQ(race.nbLap, 1);
    EXPECT_EQ(race.nbOpponent, 0);
    // The settings carry no track of their own for a licence race; the track comes with the
    // licence, which is also where the expected music is looked up.
    EXPECT_EQ(race.trackName, -1);
    EXPECT_EQ(race.heroRoza.get(), test->getCurrentRoza());
    EXPECT_EQ(race.license.get(), test);
    EXPECT_EQ(race.music, Track::getMusicForTrack(test->trackName()));
    EXPECT_EQ(race.event.get(), nullptr);
    EXPECT_NE(dynamic_cast<SceneGame*>(VLDirector::sharedDirector()->nextScene()), nullptr);
}

// Calls the static method directly, with no menu, and reads the shared settings after each test
// because the next call overwrites them. Types 4 and 7 must switch guns on; a test of type 5, for
// instance, must switch them off, even right after one of type 4.
TEST_F(LicenseMenusTest, GunsAreOnForTheShootingTestsOnly) {
    for (int category = 0; category < 4; ++category)
        for (const RefPtr<License>& test : licenses(category)->licenses()) {
            SCOPED_TRACE(test->licenseId());
            LicenseSelectionLayer::setGameSettingsWithLicense(test.get());
            EXPECT_EQ(ProfileSettings::sharedInstance()->currentGameSettings().areGunsEnabled,
                      test->licenseType() == 4 || test->licenseType() == 7);
        }
}

// Uses hand-made bundles, as both cases need content that the career's own categories do not offer
// here.
TEST_F(LicenseMenusTest, StartIsDisabledWithoutATestOrWithoutABoat) {
    MainMenuLayer* menu = build();
    menu->showMenuLicense(nullptr);
    auto* parent = dynamic_cast<LicenseLayer*>(menu->licenseLayer());
    ASSERT_NE(parent, nullptr);
    RefPtr<LicenseBundle> empty = RefPtr<LicenseBundle>::make();
    // With no tests there is no strip to build and nothing to select, yet the layer itself must
    // still be made.
    LicenseSelectionLayer* none = LicenseSelectionLayer::layerWithParent(parent, empty.get());
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->strip(), nullptr);
    EXPECT_EQ(none->selectedLicense(), nullptr);
    EXPECT_FALSE(none->startButton()->isEnabled());

    RefPtr<LicenseBundle> boatless = RefPtr<LicenseBundle>::make();
    // A licence made this way has no boat. It can still be selected, so the disabled Start depends
    // on the boat and not only on the selection.
    RefPtr<License> test = RefPtr<License>::make();
    boatless->addLicenseEvent(test.get());
    LicenseSelectionLayer* noBoat = LicenseSelectionLayer::layerWithParent(parent, boatless.get());
    ASSERT_NE(noBoat, nullptr);
    EXPECT_EQ(noBoat->selectedLicense(), test.get());
    EXPECT_FALSE(noBoat->startButton()->isEnabled());
    // The pad reaches Start through controlEvent and not through a tap, so a disabled button has
    // to hold on this path too.
    noBoat->controlEvent(true, ControlEvent::kA);
    EXPECT_EQ(VLDirector::sharedDirector()->nextScene(), nullptr);
}

TEST_F(LicenseMenusTest, ThePadWalksTheCardsAndTheStrip) {
    licenses(0)->unlockAll();
    LicenseLayer* layer = openCategories();
    Navig2DMenuContainer* grid = layer->navigation();
    ASSERT_NE(grid, nullptr);
    // Five cells in one row: the four category cards and the back button.
    EXPECT_EQ(grid->matrixSize().width, 5);
    EXPECT_EQ(grid->matrixSize().height, 1);
    layer->controlEvent(true, ControlEvent::kLeft);
    EXPECT_EQ(grid->ptrAtCurrentPos(), layer->backButton()) << "the row wraps around";
    layer->controlEvent(false, ControlEvent::kRight);
    EXPECT_EQ(grid->ptrAtCurrentPos(), layer->backButton()) << "releases do nothing";
    // From the back button, Right wraps round to the card of category 0, which A then opens.
    layer->controlEvent(true, ControlEvent::kRight);
    layer->controlEvent(true, ControlEvent::kA);
    wait(0.8f);
    LicenseSelectionLayer* selection = layer->selectionLayer();
    ASSERT_NE(selection, nullptr);

    Navig2DMenuContainer* strip = selection->navigation();
    // The pad starts on a placeholder that stands for the strip, from where Left and Right change
    // the selected test instead of moving to another cell.
    EXPECT_EQ(strip->ptrAtCurrentPos(), selection->placeholder());
    selection->controlEvent(true, ControlEvent::kRight);
    EXPECT_EQ(selection->selectedLicense(), licenses(0)->licenses()[1].get());
    // A release must not move the strip; if it did, each press would count twice.
    selection->controlEvent(false, ControlEvent::kLeft);
    EXPECT_EQ(selection->selectedLicense(), licenses(0)->licenses()[1].get());
    selection->controlEvent(true, ControlEvent::kLeft);
    EXPECT_EQ(selection->selectedLicense(), licenses(0)->licenses()[0].get());
    selection->controlEvent(true, ControlEvent::kA);
    EXPECT_EQ(ProfileSettings::sharedInstance()->currentGameSettings().gamemode, GameSettings::kLicenseTest);
}

// Sets up the state that a finished licence race leaves behind: the licence in the game settings
// and the menu settings that ask for a return. Both must be in place before build, which then
// opens the layers itself with no call to showMenuLicense.
TEST_F(LicenseMenusTest, AfterALicenceRaceTheTitleMenuReopensTheCategorysTests) {
    licenses(1)->unlock();
    License* test = licenses(1)->licenses()[0].get();
    ProfileSettings::sharedInstance()->setGame(1, 1, 0, -1, test->getCurrentRoza(), test, "", nullptr, false);
    ProfileSettings::sharedInstance()->setMenuSettings(3, 0);
    MainMenuLayer* menu = build();
    auto* layer = dynamic_cast<LicenseLayer*>(menu->licenseLayer());
    ASSERT_NE(layer, nullptr);
    ASSERT_NE(layer->selectionLayer(), nullptr);
    EXPECT_EQ(layer->selectionLayer()->bundle(), licenses(1));
    // No time has been allowed to pass, so positions show where the layers were placed at once:
    // the category cards at their hidden end, the selection layer's controls at their shown end.
    const MenuSlide::Move* card = layer->slide().moveOf(layer->card(0));
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(layer->card(0)->position(), card->hidden) << "the cards never came in";
    const MenuSlide::Move* start =
        layer->selectionLayer()->slide().moveOf(layer->selectionLayer()->startButton());
    EXPECT_EQ(layer->selectionLayer()->startButton()->position(), start->shown);
}
