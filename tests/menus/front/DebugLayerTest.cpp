/*
 * Presses the debug menu's buttons by label and checks what they do to the career: gold, tools,
 * the owned boat, licences, events, story conversations and the tutorial flag. Several tests look
 * twice, first at the live objects and again after reloading the save, which shows that the change
 * also reached the disk. Categories are indices, with C, B and A on the buttons standing for 0, 1
 * and 2. Because the career is shared between tests, the fixture rebuilds a new profile at the
 * end.
 */
#include "menus/front/DebugLayer.h"

#include "career/Event.h"
#include "career/License.h"
#include "engine/nodes/VLMenuItemSprite.h"
#include "menus/front/MainMenuTestSupport.h"
#include "menus/front/SceneDebugMenu.h"

#include <gtest/gtest.h>
#include <set>

namespace {

// The debug menu's scene entered over the story's host, on a new profile.
class DebugLayerTest : public MainMenuTest {
protected:
    void SetUp() override {
        MainMenuTest::SetUp();
        // Loaded before the scene is entered, since a test compares the sound table before and
        // after a press.
        WKLSounds::sharedInstance()->load();
        _scene = dynamic_cast<SceneDebugMenu*>(SceneDebugMenu::scene());
        ASSERT_NE(_scene, nullptr);
        _scene->onEnter();
        ASSERT_NE(_scene->debugLayer(), nullptr);
    }
    void TearDown() override {
        // The scene leaves and is cleaned up while the career it works on still exists; the career
        // is destroyed after that.
        _scene->onExit();
        _scene->cleanup();
        _scene = nullptr;
        // The career outlives the test: a new profile's again, as the count began with.
        clearDefaults();
        GlobalDataManager::destroy();
        makeIntroRecord();
        MainMenuTest::TearDown();
    }

    // Activates the button directly, without a touch. A missing label fails the test but returns
    // from this helper alone, so the test's next lines still run.
    void press(const char* label) {
        VLMenuItemSprite* button = _scene->debugLayer()->buttonNamed(label);
        ASSERT_NE(button, nullptr) << label;
        button->activate();
    }
    // Looked up at each call, so no test keeps a player pointer across a reload or a wipe.
    static PilotPlayer* player() { return GlobalDataManager::sharedInstance()->pilotPlayer(); }
    static int tools() { return player()->currentTool(); }
    // One medal is enough for true, so a false result means that no test in the category has one.
    static bool anyTestHasAMedal(int category) {
        for (const RefPtr<License>& test : licenses(category)->licenses())
            if (test->getTrophy() > 0)
                return true;
        return false;
    }
    static bool anyEventHasAPlace(int category) {
        for (const RefPtr<Event>& event : events(category)->events())
            if (event->getTrophy() > 0)
                return true;
        return false;
    }

    RefPtr<SceneDebugMenu> _scene;
};

TEST_F(DebugLayerTest, TwentyOneButtonsInThreeColumnsEachPlayingItsSound) {
    const DebugLayer* layer = _scene->debugLayer();
    ASSERT_EQ(layer->menu()->children().size(), 21u);
    // A set keeps one entry for each distinct x, so its size is the number of columns, provided
    // that buttons in a column share exactly the same x.
    std::set<float> columns;
    for (const RefPtr<VLNode>& button : layer->menu()->children())
        columns.insert(button->position().x);
    EXPECT_EQ(columns.size(), 3u);
    WKLSounds* sounds = WKLSounds::sharedInstance();
    const std::uint32_t before = sounds->aluArray()[DebugLayer::kPressSound];
    press("unlock evntB");
    EXPECT_NE(sounds->aluArray()[DebugLayer::kPressSound], before);
}

TEST_F(DebugLayerTest, UnlockAllTwiceGivesTheSkipsGiftsTwiceAndOneBoat) {
    const int gold0 = gold(), tools0 = tools();
    press("UNLOCK ALL");
    press("UNLOCK ALL");
    // A press gives 250 gold and 5 tools, and the second press gives them again, while the boat is
    // not added twice.
    EXPECT_EQ(gold(), gold0 + 500);
    EXPECT_EQ(tools(), tools0 + 10);
    EXPECT_EQ(player()->boatsOwnedList().size(), 1u);
    EXPECT_EQ(player()->currentRozaTypeFor(player()->rozaWithType(1)->rozaInfos().rozaClass), 1);
    for (int category = 0; category < DebugLayer::kCategories; ++category) {
        EXPECT_FALSE(licenses(category)->isLocked()) << category;
        EXPECT_TRUE(licenses(category)->isCompleted()) << category;
        EXPECT_TRUE(events(category)->isCompleted()) << category;
    }
    // Conversation 20 is the last one marked as done; 21 stays open.
    EXPECT_TRUE(story().hasDoneConvo(20));
    EXPECT_FALSE(story().hasDoneConvo(21));
    // A restart finds all of it, the boat included.
    reloadSaveFromDisk();
    EXPECT_EQ(gold(), gold0 + 500);
    EXPECT_TRUE(player()->hasRozaType(1));
    EXPECT_TRUE(licenses(3)->licenses().front()->getTrophy() > 0);
    EXPECT_TRUE(story().hasDoneConvo(20));
}

TEST_F(DebugLayerTest, LockingLicencesResetsThemButClassCStaysOpen) {
    // Gives all the classes medals first, so that the checks for none afterwards prove a reset.
    press("UNLOCK ALL");
    press("lock licC");
    press("lock licB");
    EXPECT_FALSE(licenses(0)->isLocked());
    EXPECT_FALSE(anyTestHasAMedal(0));
    EXPECT_TRUE(licenses(1)->isLocked());
    EXPECT_FALSE(anyTestHasAMedal(1));
    EXPECT_FALSE(licenses(2)->isLocked()) << "another class is left alone";
    EXPECT_TRUE(anyTestHasAMedal(2));
    reloadSaveFromDisk();
    EXPECT_FALSE(licenses(0)->isLocked());
    EXPECT_TRUE(licenses(1)->isLocked());
    EXPECT_FALSE(anyTestHasAMedal(1));
}

TEST_F(DebugLayerTest, LockAllLeavesTheStoryAndResetTutoLeavesTheBundles) {
    press("UNLOCK ALL");
    // Set by hand, so that LOCK ALL has a true flag to leave alone and Reset Tuto one to clear.
    ProfileSettings::sharedInstance()->setIsTutoOver(true);
    press("LOCK ALL");
    EXPECT_TRUE(story().hasDoneConvo(12));
    EXPECT_TRUE(ProfileSettings::sharedInstance()->isTutoOver());
    for (int category = 0; category < DebugLayer::kCategories; ++category) {
        // Category 0 is the class a new career starts with open, so it is the one expected
        // unlocked.
        EXPECT_EQ(licenses(category)->isLocked(), category != 0) << category;
        EXPECT_FALSE(anyTestHasAMedal(category)) << category;
        EXPECT_FALSE(anyEventHasAPlace(category)) << category;
    }

    // LOCK ALL has just emptied category 2, so it is filled again to give Reset Tuto something it
    // must not touch.
    press("unlock licA");
    press("unlock evntA");
    press("Reset Tuto");
    EXPECT_FALSE(story().hasDoneConvo(12));
    EXPECT_FALSE(ProfileSettings::sharedInstance()->isTutoOver());
    EXPECT_FALSE(licenses(2)->isLocked());
    EXPECT_TRUE(anyTestHasAMedal(2));
    EXPECT_TRUE(anyEventHasAPlace(2));
}

TEST_F(DebugLayerTest, TheWipeLeavesANewCareerOnDisk) {
    press("UNLOCK ALL");
    // Called directly and not through a button, so that its result can be checked.
    ASSERT_TRUE(DebugLayer::completelyWipeSession());
    EXPECT_EQ(gold(), 0);
    EXPECT_TRUE(player()->boatsOwnedList().empty());
    EXPECT_FALSE(story().hasDoneConvo(0));
    // The checks above saw the career in memory; from here the same state has to come back from
    // the saved file.
    reloadSaveFromDisk();
    EXPECT_EQ(gold(), 0);
    EXPECT_EQ(tools(), 0);
    EXPECT_TRUE(player()->boatsOwnedList().empty());
    EXPECT_FALSE(story().hasDoneConvo(0));
    for (int category = 0; category < DebugLayer::kCategories; ++category) {
        EXPECT_EQ(licenses(category)->isLocked(), category != 0) << category;
        EXPECT_FALSE(anyTestHasAMedal(category)) << category;
        EXPECT_FALSE(anyEventHasAPlace(category)) << category;
    }
}

} // namespace
