/*
 * Drives a real title menu on a headless director and checks which section it shows, how its
 * entries, padlock, guns and social panel behave, and what it asks of its mode menus. Tests put
 * the shared profile, story progress and licences in place first and then call build(), since the
 * new menu takes its state from them. Time moves on through wait(), so places and opacities are
 * compared once a slide or fade has had time to end. The fake mode menus append what they are
 * asked to calls, which a test compares with the expected text.
 */
#include "menus/front/MainMenuTestSupport.h"

#include "app/shell/ControlEvent.h"
#include "app/shell/GkLayer.h"
#include "career/Event.h"
#include "career/License.h"
#include "engine/nodes/VLMenu.h"
#include "engine/nodes/VLMenuItemSprite.h"
#include "engine/nodes/VLSpriteFrameCache.h"
#include "menus/front/SceneMainMenu.h"
#include "menus/front/ShopLayer.h"
#include "platform/core/Localization.h"
#include "platform/core/Random.h"
#include "race/session/RaceScenes.h"
#include "story/ConversationWindow.h"
#include "ui/widgets/Navig2DMenuContainer.h"
#include "ui/widgets/WKLWindow.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <set>

namespace {

using Entry = MainMenuLayer::Entry;

// The race settings of a finished licence test or career event, for the menu to reopen their bundle.
void raceWith(License* license, Event* event) {
    // The licence decides the mode: with one it is a licence test, without one a career event,
    // even when the event is null too. The cases with nothing to reopen rely on that last
    // combination.
    ProfileSettings::sharedInstance()->setGame(license ? GameSettings::kLicenseTest
                                                       : GameSettings::kCareerEvent,
                                               3, 0, 4, nullptr, license, "", event, false);
}

// Looks at direct children only, which is enough because the menu adds a conversation to itself;
// one nested deeper would not be found.
bool hasConversation(const VLNode* layer) {
    for (const RefPtr<VLNode>& child : layer->children())
        if (dynamic_cast<ConversationWindow*>(child.get()))
            return true;
    return false;
}

// The row (5, 3) with a licence must end in kLicenses with the bundle of category 1, because the
// licence comes from licenses(1). The same pair with only an event falls back to the title menu.
TEST_F(MainMenuTest, ShowMenuOpensTheSectionOfTheMenuSettingsThenResetsThem) {
    ProfileSettings::sharedInstance()->setIsTutoOver(true);
    License* license = licenses(1)->licenses().front().get();
    Event* event = events(2)->events().front().get();
    struct Case {
        int mode, section;
        bool withLicense, withEvent;
        int shown;
        // The exact record expected of the fakes, so an empty list also proves that no mode menu
        // was asked for anything. They cut the delay to whole seconds: "after 0" stands for a
        // delay under one second.
        std::vector<std::string> calls;
    };
    const std::vector<Case> cases{
        {5, 1, false, false, MainMenuLayer::kShop, {}},
        {3, 0, true, false, MainMenuLayer::kLicenses, {"licences licence 1 after 0"}},
        {5, 3, true, false, MainMenuLayer::kLicenses, {"licences licence 1 after 0"}},
        {5, 0, false, true, MainMenuLayer::kEventClasses, {"events event 2 after 0"}},
        {5, 2, false, true, MainMenuLayer::kEventClasses, {"events event 2 after 0"}},
        {4, 0, false, false, MainMenuLayer::kTraining, {"training showMenu"}},
        {1, 0, false, false, MainMenuLayer::kTitleMenu, {}},
        {7, 9, false, false, MainMenuLayer::kTitleMenu, {}},
        // No licence or event to reopen: the title menu.
        {3, 0, false, false, MainMenuLayer::kTitleMenu, {}},
        {5, 3, false, true, MainMenuLayer::kTitleMenu, {}},
        {5, 2, false, false, MainMenuLayer::kTitleMenu, {}},
        {5, 2, true, false, MainMenuLayer::kTitleMenu, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.mode << ", " << c.section << ") licence " << c.withLicense
                                        << " event " << c.withEvent);
        // Both settings live in the shared profile and outlast a round, so each round writes them
        // afresh, with null for what the case does without.
        raceWith(c.withLicense ? license : nullptr, c.withEvent ? event : nullptr);
        ProfileSettings::sharedInstance()->setMenuSettings(c.mode, c.section);
        // The record gathers across builds: uncleared, the third case would find the second's
        // licence line before its own.
        calls.clear();
        MainMenuLayer* menu = build();
        EXPECT_EQ(menu->menuShowedPresently(), c.shown);
        EXPECT_EQ(calls, c.calls);
        // Mode 1 with section 0 opens the title menu, as the row (1, 0) shows, so a section is
        // reopened once and the next menu starts at the title.
        EXPECT_EQ(menuSettings().careerMenuMode, 1);
        EXPECT_EQ(menuSettings().sectionToLoad, 0);
        EXPECT_EQ(menu->shopLayer() != nullptr, c.shown == MainMenuLayer::kShop);
    }
}

// Marks conversations done and builds a new menu after each step, since the new menu chooses the
// next conversation or the entry to open. The path runs through 0 and 1 to Licenses, through 7 to
// the Shop, through 12 to Race, and after 19 to all four entries.
TEST_F(MainMenuTest, TheTutorialLeadsThroughItsConversationsAndOneCareerEntryAtATime) {
    // One digit for each entry in the order of the list, so "0010" means that only the Shop can be
    // pressed. It reads _menu and so describes the last menu built, whatever a local pointer still
    // refers to.
    const auto enabled = [this] {
        std::string which;
        for (const Entry e : {MainMenuLayer::kLicensesEntry, MainMenuLayer::kRace, MainMenuLayer::kShopEntry,
                              MainMenuLayer::kTrainingEntry})
            which += _menu->entry(e)->isEnabled() ? "1" : "0";
        return which;
    };
    // Mode 2 is the tutorial's. build() lets go of the menu before, so a pointer from an earlier
    // call has to be replaced by the returned one before it is used again.
    const auto tutorial = [this] {
        ProfileSettings::sharedInstance()->setMenuSettings(2, 0);
        return build();
    };

    // A new profile: Career leads to the welcome conversation, kept in the tutorial's settings.
    MainMenuLayer* menu = build();
    menu->entry(MainMenuLayer::kCareer)->activate();
    wait(1.0f);
    EXPECT_EQ(menu->lastConvo(), 0);
    EXPECT_TRUE(hasConversation(menu));
    EXPECT_EQ(menuSettings().careerMenuMode, 2);

    // Conversations 0 and 1 both come before any career entry; with both done none starts, and
    // lastConvo() is -1.
    setDone(0);
    EXPECT_EQ(tutorial()->lastConvo(), 1);
    setDone(1);
    menu = tutorial();
    EXPECT_EQ(menu->lastConvo(), -1);
    EXPECT_EQ(menu->menuShowedPresently(), MainMenuLayer::kCareerMenu);
    EXPECT_EQ(enabled(), "1000") << "Licenses, Race, Shop, Training";
    // The one open entry is marked by an action under kHighlightTag, and Race, still closed, by
    // its dimmed opacity.
    EXPECT_NE(menu->entry(MainMenuLayer::kLicensesEntry)->getActionByTag(MainMenuLayer::kHighlightTag),
              nullptr);
    EXPECT_EQ(menu->entry(MainMenuLayer::kRace)->opacity(), MainMenuLayer::kDimmedOpacity);

    // The first press of Licenses introduces them; the next opens their menu.
    menu->entry(MainMenuLayer::kLicensesEntry)->activate();
    wait(0.6f);
    EXPECT_EQ(menu->lastConvo(), 3);
    EXPECT_TRUE(calls.empty());
    setDone(3);
    menu->entry(MainMenuLayer::kLicensesEntry)->activate();
    wait(0.6f);
    EXPECT_EQ(calls, std::vector<std::string>{"licences showMenu"});

    // Unlocking category 0 ends the licence step: the next menu starts conversation 7 and, once
    // that is done, leaves only the Shop open.
    licenses(0)->unlockAll();
    EXPECT_EQ(tutorial()->lastConvo(), 7);
    setDone(7);
    menu = tutorial();
    EXPECT_EQ(enabled(), "0010");
    // Conversation 18 ends the shop step. The tutorial still counts as running while Race alone is
    // open; after 19 the new menu opens all four entries and turns the mode from 2 back to 1.
    setDone(18);
    EXPECT_EQ(tutorial()->lastConvo(), 12);
    setDone(12);
    menu = tutorial();
    EXPECT_EQ(enabled(), "0100");
    EXPECT_FALSE(ProfileSettings::sharedInstance()->isTutoOver());
    setDone(19);
    menu = tutorial();
    EXPECT_EQ(enabled(), "1111");
    EXPECT_EQ(menu->entry(MainMenuLayer::kShopEntry)->opacity(), 255);
    EXPECT_TRUE(ProfileSettings::sharedInstance()->isTutoOver());
    EXPECT_EQ(menuSettings().careerMenuMode, 1);
    EXPECT_EQ(menu->menuShowedPresently(), MainMenuLayer::kCareerMenu);
}

// Runs all four combinations, since either condition alone must leave Arcade closed. The padlock
// hangs on the disabled image, so that image has to be visible exactly when the entry is not
// enabled.
TEST_F(MainMenuTest, ArcadeOpensOnlyAfterConversation12AndTheFirstLicenceCategory) {
    struct Case {
        bool convo12, category0;
        bool open;
    };
    for (const Case c : {Case{false, false, false}, Case{true, false, false}, Case{false, true, false},
                         Case{true, true, true}}) {
        SCOPED_TRACE(testing::Message() << "C(12) " << c.convo12 << ", category 0 " << c.category0);
        // Progress outlives a round. Without this reset, conversation 12 from the second round
        // would still be done in the third, and Arcade would be open there.
        story().resetAll();
        if (c.convo12)
            setDone(12);
        if (c.category0)
            licenses(0)->unlockAll();
        else
            licenses(0)->resetAll();
        MainMenuLayer* menu = build();
        VLMenuItemSprite* arcade = menu->entry(MainMenuLayer::kArcade);
        EXPECT_EQ(arcade->isEnabled(), c.open);
        ASSERT_NE(arcade->disabledImage(), nullptr);
        EXPECT_EQ(arcade->disabledImage()->children().size(), 1u) << "the padlock";
        EXPECT_EQ(arcade->disabledImage()->visible(), !c.open);
    }
    // Decided when the menu is built: a change later shows with the next menu.
    story().resetAll();
    // Category 0 is still unlocked from the loop's last round, so the missing conversation 12
    // alone closes this menu's Arcade. showMenuDefault() shows the entries again without deciding
    // anew.
    MainMenuLayer* menu = build();
    setDone(12);
    licenses(0)->unlockAll();
    menu->showMenuDefault();
    EXPECT_FALSE(menu->entry(MainMenuLayer::kArcade)->isEnabled());
}

// The padlock of the locked Arcade keeps a point clear of the label's letters on its face (two on the
// tablet), on the face's bottom left as on every device.
TEST_F(MainMenuTest, TheLockedArcadesPadlockStandsClearOfItsLabel) {
    for (const auto kind : {platform::DeviceProfile::Kind::Phone, platform::DeviceProfile::Kind::Retina,
                            platform::DeviceProfile::Kind::Retina4, platform::DeviceProfile::Kind::Tablet}) {
        SCOPED_TRACE(platform::DeviceProfile::forKind(kind).name);
        ASSERT_TRUE(useMenuDevice(kind));
        // The tablet's limits are twice the phone's: a gap of at least 2 instead of 1, and a
        // padlock 4 above the face's bottom instead of 2.
        const float k = kind == platform::DeviceProfile::Kind::Tablet ? 2 : 1;
        story().resetAll();
        VLMenuItemSprite* arcade = build(false)->entry(MainMenuLayer::kArcade);
        ASSERT_FALSE(arcade->isEnabled());
        const auto* face = dynamic_cast<const WKLWindow*>(arcade->normalImage());
        ASSERT_NE(face, nullptr);
        ASSERT_NE(face->labelText(), nullptr);
        ASSERT_EQ(arcade->disabledImage()->children().size(), 1u);
        // The face and its greyed copy stand over each other, as large: both boxes in the face's points.
        const CGRect lock = arcade->disabledImage()->children().front()->boundingBox();
        const CGRect label = face->labelText()->boundingBox();
        // The largest of the four distances between facing edges. Boxes that overlap give four
        // negative values, while one positive value is enough to keep them apart: a padlock ending
        // at x 20 beside a label starting at 23 gives at least 3.
        const float gap = std::max({label.minX() - lock.maxX(), lock.minX() - label.maxX(),
                                    label.minY() - lock.maxY(), lock.minY() - label.maxY()});
        EXPECT_GE(gap, k) << "padlock " << lock.origin.x << "," << lock.origin.y << " " << lock.size.width
                          << "x" << lock.size.height << ", label " << label.origin.x << "," << label.origin.y
                          << " " << label.size.width << "x" << label.size.height;
        EXPECT_LT(lock.origin.x + lock.size.width / 2, label.minX()) << "left of the label";
        EXPECT_EQ(lock.minY(), 2 * k) << "on the face's bottom";
    }
}

TEST_F(MainMenuTest, TheControllerActsOnPressesAndBGoesBackOnlyFromTheCareerSubmenu) {
    ProfileSettings::sharedInstance()->setIsTutoOver(true);
    MainMenuLayer* menu = build();
    ASSERT_NE(menu->navigation(), nullptr);
    // The navigation covers the entries of the menu on show: three rows here, five once the career
    // submenu is open.
    EXPECT_EQ(menu->navigation()->matrixSize().height, 3);

    menu->handleControl(true, ControlEvent::kB);
    wait(1.0f);
    EXPECT_EQ(menu->menuShowedPresently(), MainMenuLayer::kTitleMenu);
    // The place is checked as well as the section: had B started a slide, Career would have left
    // its rest at (410, 160).
    EXPECT_EQ(menu->entry(MainMenuLayer::kCareer)->position(), (CGPoint{480 - 70, 160})) << "B does nothing";

    menu->handleControl(false, ControlEvent::kDown);
    EXPECT_EQ(menu->navigation()->currentPosition().y, 0) << "releases are ignored";
    // Up from row 0 goes to the last row, Extra, and the down after it wraps back to Career, which
    // the A press below then opens.
    menu->handleControl(true, ControlEvent::kUp);
    EXPECT_EQ(menu->navigation()->ptrAtCurrentPos(), menu->entry(MainMenuLayer::kExtra)) << "wraps around";
    menu->handleControl(true, ControlEvent::kDown);
    // The release comes first, with a full second to take effect, to show that only the press
    // activates the entry.
    menu->handleControl(false, ControlEvent::kA);
    wait(1.0f);
    EXPECT_EQ(menu->menuShowedPresently(), MainMenuLayer::kTitleMenu);
    menu->handleControl(true, ControlEvent::kA);
    wait(1.0f);
    EXPECT_EQ(menu->menuShowedPresently(), MainMenuLayer::kCareerMenu);
    EXPECT_EQ(menu->navigation()->matrixSize().height, 5);

    menu->handleControl(true, ControlEvent::kB);
    wait(1.0f);
    EXPECT_EQ(menu->menuShowedPresently(), MainMenuLayer::kTitleMenu);
    // At x -70 Back is off the left edge, so the submenu has slid out again.
    EXPECT_EQ(menu->entry(MainMenuLayer::kBack)->position(), (CGPoint{-70, 40}));
}

// On the phone Career rests 70 from the right edge and 160 up, so here it is 140 and 320. The
// checks before the wait see the starting places: Career below the screen, roza() left of it.
TEST_F(MainMenuTest, ATabletDoublesThePhonesPlacesButTheBoatStartsAtItsOwn) {
    useStoryDevice(platform::DeviceProfile::Kind::Tablet);
    ASSERT_TRUE(LoadingScreenLayer::preloadSheets());
    MainMenuLayer* menu = build(false);
    const float w = director()->winSize().width;
    EXPECT_EQ(menu->roza()->position(), (CGPoint{-700, 16}));
    EXPECT_EQ(menu->entry(MainMenuLayer::kCareer)->position(), (CGPoint{w - 140, -180}));
    wait(1.0f);
    EXPECT_EQ(menu->entry(MainMenuLayer::kCareer)->position(), (CGPoint{w - 140, 320}));
    EXPECT_EQ(menu->entry(MainMenuLayer::kProfile)->position(), (CGPoint{w - 340, 42}));
    EXPECT_EQ(menu->gkLayer()->position(), (CGPoint{w - 440, 58}));
    EXPECT_EQ(menu->roza()->position().x, -40);
    EXPECT_EQ(menu->logo()->position(), (CGPoint{0, director()->winSize().height}));
}

TEST_F(MainMenuTest, TheBoatFiresVolleysOfBothFlamesInStep) {
    platform::Random::srand(7);
    MainMenuLayer* menu = build(false);
    VLSprite* one = menu->flame(1);
    VLSprite* two = menu->flame(2);
    for (int volley = 0; volley < 4; ++volley) {
        // Read while the volley runs, as the next fireGuns() replaces both numbers.
        const int flashes = menu->lastVolleyFlashes();
        const int pause = menu->lastVolleyPause();
        SCOPED_TRACE(testing::Message()
                     << "volley " << volley << ": " << flashes << " flashes, " << pause << " s");
        // Flashing for 0.1 s each (lit about half of it), then dark for the whole pause.
        int lit = 0;
        const int flashing = static_cast<int>(std::lround(flashes * 0.1f / kStoryDt));
        const int dark = static_cast<int>(std::lround(pause / kStoryDt));
        // Five flashes and a pause of 2 s make 2.5 s, and the loop stops one frame short of that.
        // The frames flashing - 1 and flashing are checked only for equal flames, because rounding
        // to whole frames can put the change from lit to dark on either side of that border.
        for (int frame = 0; frame < flashing + dark - 1; ++frame) {
            wait(kStoryDt);
            ASSERT_EQ(one->opacity(), two->opacity()) << "frame " << frame;
            if (frame < flashing - 1) {
                lit += one->opacity() > 0;
            } else if (frame > flashing) {
                ASSERT_EQ(one->opacity(), 0) << "frame " << frame;
            }
        }
        // At least four lit frames for each flash, so 5 flashes need 20. Two flames that stayed
        // dark would pass the equality check, so this is what proves the flashing.
        EXPECT_GE(lit, flashes * 4);
        // The next volley, within a few frames.
        int frames = 0;
        // Waits at most 8 frames for a lit one, which also brings the loop in step with the new
        // volley before its numbers are read.
        while (one->opacity() == 0 && frames++ < 8)
            wait(kStoryDt);
        EXPECT_GT(one->opacity(), 0) << "the next volley";
    }

    // Volleys of 2 to 13 flashes after pauses of 1 to 5 whole seconds, all of them drawn.
    std::set<int> counts, pauses;
    // fireGuns() sets both numbers at once, so no time has to pass between the calls. From 2 to 13
    // there are 12 counts, and each must turn up, hence the many draws.
    for (int i = 0; i < 400; ++i) {
        menu->fireGuns();
        counts.insert(menu->lastVolleyFlashes());
        pauses.insert(menu->lastVolleyPause());
    }
    EXPECT_EQ(counts.size(), 12u);
    EXPECT_EQ(*counts.begin(), 2);
    EXPECT_EQ(*counts.rbegin(), 13);
    EXPECT_EQ(pauses, (std::set<int>{1, 2, 3, 4, 5}));

    // The seed repeats them.
    platform::Random::srand(7);
    // The seed is set again before each build because building a menu already draws a volley; with
    // one seed for both, the second menu would get the numbers that come next.
    const int first = build(false)->lastVolleyFlashes();
    platform::Random::srand(7);
    EXPECT_EQ(build(false)->lastVolleyFlashes(), first);
}

// The panel travels 220 points, from x -110 when shut to 110 when open, and its height stays at
// 45. Each touch turns the direction round.
TEST_F(MainMenuTest, TheSocialPanelSlidesOpenAndShutFromWhereItIs) {
    MainMenuLayer* menu = build();
    VLSprite* panel = menu->socialWindowSprite();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->opacity(), 255) << "faded in with the title menu";
    EXPECT_EQ(panel->position(), (CGPoint{-110, 45}));
    menu->touchSocialPanel();
    wait(0.5f);
    EXPECT_TRUE(menu->isSocialWindowOpen());
    EXPECT_EQ(panel->position(), (CGPoint{110, 45}));
    menu->touchSocialPanel();
    wait(0.5f);
    EXPECT_EQ(panel->position(), (CGPoint{-110, 45}));

    // A press during the slide turns back from where the panel is.
    menu->touchSocialPanel();
    wait(0.15f);
    // Strictly between both ends, so the next touch falls within the slide. Three frames later the
    // panel must be left of this point: a slide that ran on to its end first, or started back from
    // 110, would be further right.
    const float midway = panel->position().x;
    EXPECT_GT(midway, -110);
    EXPECT_LT(midway, 110);
    menu->touchSocialPanel();
    wait(3 * kStoryDt);
    EXPECT_LT(panel->position().x, midway);
    wait(0.4f);
    EXPECT_EQ(panel->position(), (CGPoint{-110, 45}));
    EXPECT_FALSE(menu->isSocialWindowOpen());
}

// The panel's texts have the same scales on every device, the tablet's font being twice as large already: a
// row line as long as its room allows at 1.1 and smaller past it, clear of the row's first button, and the
// skin note at 1.05.
TEST_F(MainMenuTest, ThePanelsTextsKeepTheirScaleOnEveryDeviceAndClearOfTheButtons) {
    const std::map<std::string, std::string, std::less<>> shortLines{{"Get the latest news!", "News!"},
                                                                     {"Share the game link!", "Share!"},
                                                                     {"Gift/rate this game!", "Rate!"}};
    for (const auto kind : {platform::DeviceProfile::Kind::Phone, platform::DeviceProfile::Kind::Tablet}) {
        SCOPED_TRACE(kind == platform::DeviceProfile::Kind::Tablet ? "tablet" : "phone");
        ASSERT_TRUE(useMenuDevice(kind));
        // The table is set before the build so that the new labels use it. The short lines must
        // reach the full 1.1, while the longer ones may shrink below it but not grow past it.
        for (const bool translated : {false, true}) {
            platform::Localization::shared().setTable("Localizable",
                                                      translated ? shortLines : decltype(shortLines){});
            MainMenuLayer* menu = build(false);
            EXPECT_FLOAT_EQ(menu->socialLabel()->scale(), 1.05f);
            // The buttons are found by their place among the children: 0, 2 and 6 begin the three
            // rows, so adding or moving a button means changing these indices.
            const VLMenu* buttons = menu->socialWindow();
            for (int row = 0; row < 3; ++row) {
                const VLLabelBMFont* label = menu->socialRowLabel(row);
                ASSERT_NE(label, nullptr);
                if (translated)
                    EXPECT_FLOAT_EQ(label->scale(), 1.1f) << row;
                else
                    EXPECT_LE(label->scale(), 1.1f) << row;
                // Rows' first buttons: Facebook, Share, gift.
                const VLNode* first = buttons->children()[std::size_t(row == 0 ? 0 : row == 1 ? 2 : 6)].get();
                EXPECT_LE(label->boundingBox().maxX(), first->boundingBox().minX()) << row;
            }
        }
    }
    // The table is shared, so it is emptied for the tests that come after.
    platform::Localization::shared().setTable("Localizable", {});
}

TEST_F(MainMenuTest, TheMenuSettingsBroughtBackFromARaceReopenItsSection) {
    // The end-race exit of a career event: its event classes, through the factory.
    AppDelegate::setMainMenuScene(&SceneMainMenu::scene);
    ProfileSettings::sharedInstance()->setIsTutoOver(true);
    raceWith(nullptr, events(0)->events().front().get());
    ProfileSettings::sharedInstance()->setMenuSettings(5, 2);
    // Does by hand what a scene change does: both enter callbacks in their order, then a second
    // for the menu to show its section. The result is null if the factory made a scene of another
    // type.
    const auto enter = [](VLScene* scene) {
        scene->onEnter();
        scene->onEnterTransitionDidFinish();
        wait(1.0f);
        return dynamic_cast<SceneMainMenu*>(scene);
    };
    const auto leave = [](VLScene* scene) {
        scene->onExitTransitionDidStart();
        scene->onExit();
        scene->cleanup();
    };
    // Held by a reference, as title is only a plain pointer to the same scene and is read again
    // after leave().
    RefPtr<VLScene> scene = RaceScenes::standard().back();
    ASSERT_NE(scene, nullptr);
    SceneMainMenu* title = enter(scene.get());
    ASSERT_NE(title, nullptr);
    ASSERT_NE(title->mainMenuLayer(), nullptr);
    EXPECT_EQ(title->mainMenuLayer()->menuShowedPresently(), MainMenuLayer::kEventClasses);
    EXPECT_EQ(calls, std::vector<std::string>{"events event 0 after 0"});
    leave(scene.get());
    EXPECT_EQ(title->mainMenuLayer(), nullptr) << "the layer goes when the scene leaves";

    // The pause menu's Leave: the title menu.
    calls.clear();
    // The first scene used up the settings (5, 2), so this one opens the title menu although the
    // race settings still hold the event.
    scene = RaceScenes::standard().back();
    title = enter(scene.get());
    EXPECT_EQ(title->mainMenuLayer()->menuShowedPresently(), MainMenuLayer::kTitleMenu);
    EXPECT_TRUE(calls.empty());
    leave(scene.get());
}

TEST_F(MainMenuTest, WithoutModeMenusAnEntryBringsTheMenuBack) {
    // With no factories there is no mode menu to open, so entries that slid out must come back to
    // their places, at x 410.
    MainMenuLayer::setModeMenuFactories({});
    ProfileSettings::sharedInstance()->setIsTutoOver(true);
    // Both conditions for Arcade are met before the build; otherwise its entry would be disabled
    // and the press below would show nothing.
    licenses(0)->unlockAll();
    setDone(12);
    MainMenuLayer* menu = build();
    menu->entry(MainMenuLayer::kArcade)->activate();
    wait(1.0f);
    EXPECT_EQ(menu->menuShowedPresently(), MainMenuLayer::kTitleMenu);
    EXPECT_EQ(menu->entry(MainMenuLayer::kArcade)->position(), (CGPoint{480 - 70, 100}));
    menu->entry(MainMenuLayer::kCareer)->activate();
    wait(1.0f);
    for (const Entry e : {MainMenuLayer::kRace, MainMenuLayer::kTrainingEntry}) {
        menu->entry(e)->activate();
        wait(1.5f);
        EXPECT_EQ(menu->menuShowedPresently(), MainMenuLayer::kCareerMenu);
        EXPECT_EQ(menu->entry(e)->position().x, 480 - 70);
    }
    // The shop stand-in: Back returns to the career submenu.
    menu->entry(MainMenuLayer::kShopEntry)->activate();
    wait(1.0f);
    EXPECT_EQ(menu->menuShowedPresently(), MainMenuLayer::kShop);
    menu->shopLayer()->closeAndGoToParent();
    wait(1.0f);
    EXPECT_EQ(menu->menuShowedPresently(), MainMenuLayer::kCareerMenu);
}

TEST_F(MainMenuTest, ANullConversationLeavesTheMenuAsItWas) {
    MainMenuLayer* menu = build();
    // An unchanged count shows that nothing was added, and lastConvo() at -1 that none of the
    // three numbers was noted as launched.
    const std::size_t children = menu->children().size();
    menu->launchConvo(11);
    menu->launchConvo(-1);
    menu->launchConvo(53);
    EXPECT_EQ(menu->children().size(), children);
    EXPECT_EQ(menu->lastConvo(), -1);
    EXPECT_EQ(menu->menuShowedPresently(), MainMenuLayer::kTitleMenu);
}

TEST_F(MainMenuTest, EveryFrameTheMenusNameResolvesAfterTheLoadingScreensPreload) {
    // SetUp() has already filled the shared cache through preloadSheets(). The lookup goes by
    // name, so a frame renamed in the art is caught here.
    for (const char* frame :
         {"saveIcon.png", "lock.png", "deleteProfile.png", "cloudDownload.png", "cloudUpload.png",
          "coin1.png", "tool.png", "small_C_card.png", "large_S_card.png", "large_bronze_trophy.png",
          "racesButtonIcon.png", "shopButtonIcon.png"})
        EXPECT_NE(VLSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(frame), nullptr) << frame;
}

} // namespace
