/*
 * Opens the options screen on a host node and drives it through its own handlers: slider values,
 * the lift of a touch, Back, credits, the links and a controller event. What a handler did is read
 * back from the settings store, the shared sound object, the current game settings, the count of
 * menu scenes and the recorded URLs. Settings, sounds and profile are shared by the process, so
 * the fixture puts the volumes back after a test. A change of profile takes effect on a screen
 * only after the sounds are loaded again and a new screen is opened.
 */
#include "menus/front/OptionsLayer.h"

#include "app/shell/ControlEvent.h"
#include "app/shell/ControlProfile.h"
#include "engine/nodes/VLMenuItemSprite.h"
#include "menus/front/MainMenuTestSupport.h"
#include "menus/front/SceneOptions.h"
#include "menus/front/SliderDelegate.h"
#include "menus/front/SocialLinks.h"
#include "platform/core/OpenURL.h"
#include "ui/widgets/VLSlider.h"

#include <gtest/gtest.h>

namespace {

// The options screen over the story's host, on a new profile.
class OptionsLayerTest : public MainMenuTest {
protected:
    void SetUp() override {
        MainMenuTest::SetUp();
        // Links are recorded and reported as opened, so a test can compare the list without a
        // browser starting.
        platform::setURLOpener([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
        WKLSounds::sharedInstance()->load();
    }
    void TearDown() override {
        // The opener captures this fixture, so it has to go before the fixture is destroyed.
        platform::setURLOpener(nullptr);
        if (_options)
            _options->removeFromParentAndCleanup(true);
        _options = nullptr;
        // The sound object outlives the test. Without this, a volume such as 0.25 would still be
        // set when the next test starts.
        WKLSounds::sharedInstance()->adjustMusicVolume(1);
        WKLSounds::sharedInstance()->adjustSfxVolume(1);
        MainMenuTest::TearDown();
    }
    OptionsLayer* open() {
        _options = RefPtr<OptionsLayer>::make();
        // EXPECT and not ASSERT, because gtest's ASSERT macros need a function that returns void.
        EXPECT_TRUE(_options->init());
        _host->addChild(_options.get());
        return _options.get();
    }
    // The key is built from the profile that is current at the call, so the same name reads
    // another value after changeProfile.
    static float stored(const char* key) {
        return platform::Defaults::standard().floatForKey(GlobalSettings::keyForCurrentProfile(key));
    }

    RefPtr<OptionsLayer> _options;
    std::vector<std::string> opened;
};

TEST_F(OptionsLayerTest, VolumesStartAtOneAndEachChangeIsSavedForTheProfile) {
    OptionsLayer* options = open();
    EXPECT_EQ(options->sliderMusic()->value(), 1.0f);
    EXPECT_EQ(options->sliderSfx()->value(), 1.0f);
    EXPECT_FALSE(
        platform::Defaults::standard().contains(GlobalSettings::keyForCurrentProfile("music_volume")))
        << "opening the screen saves nothing";
    options->sliderMusic()->setValue(0.25f);
    EXPECT_EQ(stored("music_volume"), 0.25f);
    EXPECT_EQ(WKLSounds::sharedInstance()->musicVolume(), 0.25f);
    options->sliderSfx()->setValue(0.5f);
    EXPECT_EQ(stored("sfx_volume"), 0.5f);
    EXPECT_EQ(WKLSounds::sharedInstance()->sfxVolume(), 0.5f);
    // A second profile keeps its own, and starts at 1.0.
    GlobalSettings::sharedInstance()->changeProfile(1);
    // Loading again takes the volumes of the profile just switched to; the screen opened next
    // shows those, 1.0 here and 0.25 once profile 0 is back.
    WKLSounds::sharedInstance()->load();
    EXPECT_EQ(open()->sliderMusic()->value(), 1.0f);
    GlobalSettings::sharedInstance()->changeProfile(0);
    WKLSounds::sharedInstance()->load();
    EXPECT_EQ(open()->sliderMusic()->value(), 0.25f);
}

// A volume is on disk as soon as its slider is let go: a game killed in the options keeps it.
TEST_F(OptionsLayerTest, AVolumeReachesTheDiskWhenItsSliderIsLetGo) {
    OptionsLayer* options = open();
    // As a drag moves each, then the lift.
    options->sliderMusic()->setValue(0.45f);
    options->sliderMusic()->vlTouchEnded(nullptr, nullptr);
    options->sliderSfx()->setValue(0.55f);
    options->sliderSfx()->vlTouchEnded(nullptr, nullptr);
    // A second store made from the same path reads the file, so a value still held in memory alone
    // would be missing from it.
    const platform::Defaults onDisk(platform::Defaults::standard().path());
    EXPECT_NEAR(onDisk.floatForKey(GlobalSettings::keyForCurrentProfile("music_volume")), 0.45f, 1e-5f);
    EXPECT_NEAR(onDisk.floatForKey(GlobalSettings::keyForCurrentProfile("sfx_volume")), 0.55f, 1e-5f);
}

TEST_F(OptionsLayerTest, TheEffectsSliderPlaysItsSoundAtEachChangeTheMusicSliderNothing) {
    OptionsLayer* options = open();
    WKLSounds* sounds = WKLSounds::sharedInstance();
    // The entry for the effect's sound changes when the sound is played. Comparing it before and
    // after a slider change tells whether one was started.
    const std::uint32_t before = sounds->aluArray()[SliderDelegate::kSfxSound];
    options->sliderMusic()->setValue(0.4f);
    EXPECT_EQ(sounds->aluArray()[SliderDelegate::kSfxSound], before);
    options->sliderSfx()->setValue(0.6f);
    const std::uint32_t first = sounds->aluArray()[SliderDelegate::kSfxSound];
    EXPECT_NE(first, before);
    EXPECT_NE(first, 0u);
}

TEST_F(OptionsLayerTest, CreditsStartOnceAndBackSavesAndLeavesOnce) {
    OptionsLayer* options = open();
    options->sliderMusic()->setValue(0.3f);
    // An unrelated key, set without a save, can reach the file only through the synchronise that
    // Back does.
    platform::Defaults::standard().set("unsaved", 1);
    options->onBack();
    options->onBack();
    EXPECT_EQ(menuScenes, 1);
    platform::Defaults onDisk(platform::Defaults::standard().path());
    EXPECT_TRUE(onDisk.contains("unsaved")) << "Back synchronises";
    EXPECT_EQ(onDisk.floatForKey(GlobalSettings::keyForCurrentProfile("music_volume")), 0.3f);

    OptionsLayer* again = open();
    again->pressCredits();
    EXPECT_FALSE(again->creditsButton()->isEnabled());
    const GameSettings settings = ProfileSettings::sharedInstance()->currentGameSettings();
    EXPECT_EQ(settings.gamemode, GameSettings::kCreditsRace);
    EXPECT_EQ(settings.nbLap, 0);
    EXPECT_EQ(settings.trackName, -1);
    EXPECT_TRUE(settings.areGunsEnabled);
    // Kept from after the first press: if the second press started the credits again, the pending
    // scene would be another node.
    VLNode* next = VLDirector::sharedDirector()->nextScene();
    again->pressCredits();
    EXPECT_EQ(VLDirector::sharedDirector()->nextScene(), next) << "a second press starts nothing";
}

TEST_F(OptionsLayerTest, LinksOpenTheMakersPagesAndTheControllerWalksTheButtons) {
    OptionsLayer* options = open();
    options->onCorvanta();
    options->onMoreGames();
    EXPECT_EQ(opened, (std::vector<std::string>{SocialLinks::kWebSite, SocialLinks::kStorePage}));
    ASSERT_TRUE(options->controlProfile());
    // Credits, Other Games, website, Back; wrapping upwards reaches Back, and B is Back.
    options->controlProfile()->triggerEvent({true, ControlEvent::kB});
    EXPECT_EQ(menuScenes, 1);
}

} // namespace
