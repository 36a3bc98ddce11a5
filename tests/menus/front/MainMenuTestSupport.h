#pragma once

#include "app/shell/LoadingScreenLayer.h"
#include "career/EventBundle.h"
#include "career/LicenseBundle.h"
#include "engine/nodes/VLLabelBMFont.h"
#include "menus/front/MainMenuLayer.h"
#include "menus/front/ModeMenuLayer.h"
#include "menus/front/SceneMainMenu.h"
#include "platform/core/DeviceProfile.h"
#include "story/StoryTestSupport.h"

#include <string>
#include <vector>

// A mode menu that writes down what the title menu asks of it.
class FakeModeMenu : public ModeMenuLayer {
public:
    FakeModeMenu(std::string name, std::vector<std::string>* calls) : mName(std::move(name)), mCalls(calls) {}
    void showMenu() override { mCalls->push_back(mName + " showMenu"); }
    void hideMenu() override { mCalls->push_back(mName + " hideMenu"); }
    void refreshMenu() override { mCalls->push_back(mName + " refreshMenu"); }
    void closeAndGoToBundle(LicenseBundle* bundle, float delay) override {
        mCalls->push_back(mName + " licence " + std::to_string(bundle ? bundle->licenseCategory() : -1) +
                          " after " + std::to_string(static_cast<int>(delay)));
    }
    void closeAndGoToBundle(EventBundle* bundle, float delay) override {
        mCalls->push_back(mName + " event " + std::to_string(bundle ? bundle->licenseCategory() : -1) +
                          " after " + std::to_string(static_cast<int>(delay)));
    }

private:
    std::string mName;
    std::vector<std::string>* mCalls;
};

// The title menu on a headless director over the story's running host, with fake mode menus and the menus'
// sheets loaded as the loading screen loads them.
class MainMenuTest : public StoryTest {
protected:
    void SetUp() override {
        // The title scene's music player outlives the test: made before the count.
        WKLSounds::sharedInstance();
        WKLSounds::startBackGroundMusic(SceneMainMenu::kMusic, true);
        WKLSounds::stopBackGroundMusic();
        StoryTest::SetUp();
        ASSERT_TRUE(LoadingScreenLayer::preloadSheets());
        installFakeMenus();
    }

    void TearDown() override {
        if (_menu) {
            _menu->removeFromParentAndCleanup(true);
            _menu = nullptr;
        }
        MainMenuLayer::setModeMenuFactories({});
        StoryTest::TearDown();
    }

    // The device, with its art and its fonts loaded as the loading screen loads them: the fonts of the
    // device before are let go with its art.
    [[nodiscard]] static bool useMenuDevice(platform::DeviceProfile::Kind kind) {
        useStoryDevice(kind);
        VLLabelBMFont::purgeCachedData();
        return LoadingScreenLayer::preloadSheets();
    }

    void installFakeMenus() {
        const auto fake = [this](const char* name) {
            return [this, name](MainMenuLayer*) -> ModeMenuLayer* {
                auto* layer = newAutoreleased<FakeModeMenu>(name, &calls);
                return layer->init() ? layer : nullptr;
            };
        };
        MainMenuLayer::setModeMenuFactories(
            {fake("arcade"), fake("licences"), fake("events"), fake("training")});
    }

    // A new title menu over the host, its intro played (the first section shows 0.4 s after the build).
    MainMenuLayer* build(bool playIntro = true) {
        if (_menu)
            _menu->removeFromParentAndCleanup(true);
        _menu = RefPtr<MainMenuLayer>::make();
        EXPECT_TRUE(_menu->init());
        _host->addChild(_menu.get());
        if (playIntro)
            wait(1.0f);
        return _menu.get();
    }

    static void setDone(int convo) { story().setConvoDone(convo); }
    static LicenseBundle* licenses(int category) {
        return GlobalDataManager::sharedInstance()->getLicenseForCategory(category);
    }
    static EventBundle* events(int category) {
        return GlobalDataManager::sharedInstance()->getEventForCategory(category);
    }
    static MenuSettings menuSettings() { return ProfileSettings::sharedInstance()->currentMenuSettings(); }

    RefPtr<MainMenuLayer> _menu;
    std::vector<std::string> calls;
};
