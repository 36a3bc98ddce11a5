/*
 * Checks how ProfileSettings holds the choices that pass between the menus and a race, and how
 * part of them reaches the stored defaults. Game settings go in through setGame and come back as a
 * copy, which shares ownership of the boat but not of the event. Menu settings are used up by
 * takeMenuToShow. The shared instance loads when it is made and writes on save(), under the
 * profile that is current, so the tests choose the profile first and call destroy() when they want
 * a fresh load. The fixture clears the defaults and compares object counts after each test.
 */
#include "career/ProfileSettings.h"

#include "app/settings/GlobalSettings.h"
#include "career/CloudUserDefaults.h"
#include "platform/core/AutoreleasePool.h"
#include "platform/core/Defaults.h"

#include <gtest/gtest.h>

namespace {

using platform::Defaults;
using Menu = MenuSettings::Menu;

class ProfileSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The profile call comes before the count, so objects that GlobalSettings may create on
        // first use belong to the baseline and do not look like a leak at the end.
        GlobalSettings::sharedInstance()->changeProfile(0);
        liveAtStart = Ref::liveObjectCount();
    }
    void TearDown() override {
        // The shared instance must go before the count is compared, because it may still hold a
        // boat. The locals of a test body are already gone here, since GoogleTest calls TearDown
        // after the body has returned.
        ProfileSettings::destroy();
        GlobalSettings::sharedInstance()->changeProfile(0);
        for (const auto& [key, value] : Defaults::standard().snapshot())
            Defaults::standard().remove(key);
        EXPECT_EQ(Ref::liveObjectCount(), liveAtStart) << "objects leaked or freed twice";
    }
    long liveAtStart = 0;
};

TEST_F(ProfileSettingsTest, NewSettingsStartFromTheResetValues) {
    const RefPtr<ProfileSettings> settings = RefPtr<ProfileSettings>::make();
    const GameSettings game = settings->currentGameSettings();
    EXPECT_EQ(game.gamemode, 0);
    EXPECT_EQ(game.nbLap, 0);
    EXPECT_EQ(game.nbOpponent, 0);
    EXPECT_EQ(game.trackName, -1);
    EXPECT_FALSE(game.heroRoza);
    EXPECT_FALSE(game.license);
    EXPECT_EQ(game.music, "");
    EXPECT_FALSE(game.event);
    EXPECT_TRUE(game.areGunsEnabled);
    EXPECT_EQ(settings->currentMenuSettings().careerMenuMode, 1);
    EXPECT_EQ(settings->currentMenuSettings().sectionToLoad, 0);
    EXPECT_FALSE(settings->isTutoOver());
}

// The settings hold one reference to the hero boat: a second setGame lets the first boat go exactly once,
// and copies of the settings keep their boat alive on their own.
TEST_F(ProfileSettingsTest, SetGameTwiceReleasesTheFirstHeroOnce) {
    const RefPtr<ProfileSettings> settings = RefPtr<ProfileSettings>::make();
    WeakRef<RozaStats> first, second;
    GameSettings copy;
    {
        AutoreleasePool pool;
        RozaStats* a = newAutoreleased<RozaStats>();
        first = a;
        settings->setGame(2, 3, 5, 4, a, nullptr, "WKL_tune_7.m4a", nullptr, true);
        RozaStats* b = newAutoreleased<RozaStats>();
        second = b;
        settings->setGame(2, 3, 5, 4, b, nullptr, "WKL_tune_7.m4a", nullptr, true);
        EXPECT_EQ(a->retainCount(), 1u) << "only the pool's reference is left";
        copy = settings->currentGameSettings();
        // One reference each for the pool, the settings and the copy. The drain takes the count to
        // 2, resetGameSettings to 1, and clearing the copy to 0, which is when the weak reference
        // turns empty.
        EXPECT_EQ(b->retainCount(), 3u);
    }
    EXPECT_FALSE(first) << "gone at the pool's drain";
    ASSERT_TRUE(second);
    settings->resetGameSettings();
    EXPECT_TRUE(second) << "the copy still holds it";
    copy = {};
    EXPECT_FALSE(second);
}

TEST_F(ProfileSettingsTest, EveryGameModeKeepsTheNineFieldsInOrder) {
    const RefPtr<ProfileSettings> settings = RefPtr<ProfileSettings>::make();
    const RefPtr<RozaStats> boat = RefPtr<RozaStats>::make();
    const RefPtr<License> license = RefPtr<License>::make();
    const RefPtr<Event> event = RefPtr<Event>::make();
    struct Row {
        int mode, laps, opponents, track;
        RozaStats* hero;
        License* license;
        const char* music;
        Event* event;
        bool guns;
    };
    const Row rows[] = {
        {0, 0, 0, -1, nullptr, nullptr, "", event.get(), true},                     // a bundle to reopen
        {1, 1, 0, -1, boat.get(), license.get(), "WKL_tune_1.m4a", nullptr, false}, // licence test
        {2, 3, 5, 6, boat.get(), nullptr, "WKL_tune_7.m4a", event.get(), true},     // career event
        {3, 2, 4, 9, boat.get(), nullptr, "WKL_tune_6.m4a", nullptr, true},         // arcade
        {4, 2, 0, 9, boat.get(), nullptr, "WKL_tune_6.m4a", nullptr, false},        // arcade alone
        {5, 0, 0, 12, boat.get(), nullptr, "WKL_tune_10.m4a", nullptr, false},      // training
        {6, 1000, 5, 23, boat.get(), nullptr, "WKL_tune_1.m4a", nullptr, false},    // intro race
        {7, 0, 0, -1, nullptr, nullptr, "", nullptr, true},                         // credits
    };
    // One settings object serves all rows, so a call must also wipe what the row before left: the
    // licence of mode 1 has to read null again in mode 2.
    for (const Row& r : rows) {
        settings->setGame(r.mode, r.laps, r.opponents, r.track, r.hero, r.license, r.music, r.event, r.guns);
        const GameSettings g = settings->currentGameSettings();
        EXPECT_EQ(g.gamemode, r.mode);
        EXPECT_EQ(g.nbLap, r.laps) << r.mode;
        EXPECT_EQ(g.nbOpponent, r.opponents) << r.mode;
        EXPECT_EQ(g.trackName, r.track) << r.mode;
        EXPECT_EQ(g.heroRoza.get(), r.hero) << r.mode;
        EXPECT_EQ(g.license.get(), r.license) << r.mode;
        EXPECT_EQ(g.music, r.music) << r.mode;
        EXPECT_EQ(g.event.get(), r.event) << r.mode;
        EXPECT_EQ(g.areGunsEnabled, r.guns) << r.mode;
    }
    // The licence and the event belong to the career: once gone, the settings read nothing, never a
    // dangling pointer.
    {
        const RefPtr<Event> shortLived = RefPtr<Event>::make();
        settings->setGame(2, 3, 5, 6, boat.get(), nullptr, "", shortLived.get(), true);
    }
    EXPECT_FALSE(settings->currentGameSettings().event);
    // The test's own reference and the one of the settings. The boat was passed in seven calls,
    // and replacing it by itself must neither add a reference nor free it.
    EXPECT_EQ(boat->retainCount(), 2u);
}

TEST_F(ProfileSettingsTest, TheTitleMenuRoutesOnTheMenuSettingsAndResetsThemButForTheTutorial) {
    const RefPtr<ProfileSettings> settings = RefPtr<ProfileSettings>::make();
    struct Case {
        int mode, section;
        Menu menu;
    };
    // In mode 5 the section picks the menu: 1 is the shop, 3 the licences, and 0 and 2 the event
    // classes. In modes 0, 6 and -3 section 1 gives the default menu, not the shop.
    const Case cases[] = {
        {2, 7, Menu::Tutorial},       {3, 0, Menu::LicenseMenu},  {4, 0, Menu::TrainingMenu},
        {5, 1, Menu::Shop},           {5, 3, Menu::LicenseMenu},  {5, 2, Menu::EventClassMenu},
        {5, 0, Menu::EventClassMenu}, {0, 1, Menu::DefaultMenu},  {1, 0, Menu::DefaultMenu},
        {6, 1, Menu::DefaultMenu},    {-3, 1, Menu::DefaultMenu},
    };
    for (const Case& c : cases) {
        settings->setMenuSettings(c.mode, c.section);
        EXPECT_EQ(settings->takeMenuToShow(), c.menu) << c.mode << "," << c.section;
        const MenuSettings after = settings->currentMenuSettings();
        // Taking the menu uses the request up: (5, 3) answers LicenseMenu once and leaves (1, 0),
        // which routes to the default menu. (2, 7) stays as it is, so a second call would answer
        // Tutorial again.
        const bool kept = c.menu == Menu::Tutorial;
        EXPECT_EQ(after.careerMenuMode, kept ? c.mode : 1) << c.mode << "," << c.section;
        EXPECT_EQ(after.sectionToLoad, kept ? c.section : 0) << c.mode << "," << c.section;
    }
}

TEST_F(ProfileSettingsTest, SaveWritesTheThreeKeysOfTheCurrentProfile) {
    GlobalSettings::sharedInstance()->changeProfile(1);
    ProfileSettings* settings = ProfileSettings::sharedInstance();
    settings->setMenuSettings(5, 2);
    settings->setIsTutoOver(true);
    settings->save();
    const Defaults& defaults = Defaults::standard();
    // The keys are spelled out in full, so a change to the prefix used under this profile fails
    // here; values saved under the old keys would no longer be found.
    EXPECT_EQ(defaults.object("?22!iCloudcareerMenuMode"), platform::PropertyValue(5));
    EXPECT_EQ(defaults.object("?22!iCloudsectionToLoad"), platform::PropertyValue(2));
    EXPECT_EQ(defaults.object("?22!iCloudtutoOver"), platform::PropertyValue(true));
    EXPECT_FALSE(defaults.contains("11iCloudtutoOver"));
}

// Every launch and profile switch starts from the menu settings (1, 0); only the tutorial flag is read.
TEST_F(ProfileSettingsTest, LoadReadsTheTutorialFlagAndIgnoresTheStoredMenu) {
    GlobalSettings::sharedInstance()->changeProfile(2);
    // Mode 5 with section 1 would route to the shop, so a load that took over these two stored
    // values would show up as something other than (1, 0).
    CloudUserDefaults::setInteger(5, "careerMenuMode");
    CloudUserDefaults::setInteger(1, "sectionToLoad");
    CloudUserDefaults::setBool(true, "tutoOver");
    ProfileSettings::destroy();
    ProfileSettings* settings = ProfileSettings::sharedInstance();
    EXPECT_TRUE(settings->isTutoOver());
    EXPECT_EQ(settings->currentMenuSettings().careerMenuMode, 1);
    EXPECT_EQ(settings->currentMenuSettings().sectionToLoad, 0);

    // Another profile's flag, and stored values of the wrong kind, read as NO.
    GlobalSettings::sharedInstance()->changeProfile(0);
    ProfileSettings::destroy();
    EXPECT_FALSE(ProfileSettings::sharedInstance()->isTutoOver());
    // Neither bytes, nor text, nor an array that holds a true value is converted to a flag.
    for (const platform::PropertyValue& wrong :
         {platform::PropertyValue(platform::PropertyValue::Data{1, 2}), platform::PropertyValue("maybe"),
          platform::PropertyValue(platform::PropertyValue::Array{true})}) {
        CloudUserDefaults::setObject(wrong, "tutoOver");
        ProfileSettings::destroy();
        EXPECT_FALSE(ProfileSettings::sharedInstance()->isTutoOver());
    }
}

TEST_F(ProfileSettingsTest, ResetClearsEverythingAndDestroyMakesTheNextUseLoadAgain) {
    ProfileSettings* settings = ProfileSettings::sharedInstance();
    const RefPtr<RozaStats> boat = RefPtr<RozaStats>::make();
    settings->setGame(3, 2, 4, 9, boat.get(), nullptr, "WKL_tune_6.m4a", nullptr, true);
    settings->setMenuSettings(4, 0);
    settings->setIsTutoOver(true);
    settings->reset();
    EXPECT_FALSE(settings->currentGameSettings().heroRoza);
    EXPECT_EQ(boat->retainCount(), 1u);
    EXPECT_EQ(settings->currentMenuSettings().careerMenuMode, 1);
    EXPECT_FALSE(settings->isTutoOver());

    CloudUserDefaults::setBool(true, "tutoOver");
    // The same object comes back, so storing a flag behind it does not by itself make a new
    // instance.
    EXPECT_EQ(ProfileSettings::sharedInstance(), settings);
    // The raw pointer in settings is dead after this call and must not be used again;
    // sharedInstance() gives the new object.
    ProfileSettings::destroy();
    EXPECT_TRUE(ProfileSettings::sharedInstance()->isTutoOver());
}

} // namespace
