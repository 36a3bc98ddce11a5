#pragma once

#include "app/settings/GlobalSettings.h"
#include "app/shell/AchievementHandler.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/GameKitManager.h"
#include "app/sounds/WKLSounds.h"
#include "audio/VAAudioManager.h"
#include "career/BestTimesDictionary.h"
#include "career/CareerCoders.h"
#include "career/GameSettings.h"
#include "career/GlobalDataManager.h"
#include "career/PilotPlayer.h"
#include "career/ProfileSettings.h"
#include "career/RozaStats.h"
#include "career/SaveQueue.h"
#include "engine/core/input/VLTouch.h"
#include "engine/core/input/VLTouchDispatcher.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/core/time/VLScheduler.h"
#include "engine/nodes/VLLayer.h"
#include "engine/nodes/VLScene.h"
#include "engine/nodes/VLSpriteFrameCache.h"
#include "platform/core/Defaults.h"
#include "race/course/CourseTestSupport.h"
#include "race/session/ConversationLauncher.h"
#include "race/session/HudLayer.h"
#include "race/session/SceneGame.h"
#include "story/ConversationWindow.h"
#include "story/ConversationWindowCreator.h"
#include "story/StoryCoders.h"
#include "story/StoryCoordinator.h"
#include "story/WKLMenuProtocol.h"

#include <string>
#include <vector>

// A screen that hosts conversations and writes down what they ask of it.
class RecordingHost : public VLLayer, public WKLMenuProtocol {
public:
    void hideMenu() override { calls.emplace_back("hideMenu"); }
    void showMenu() override { calls.emplace_back("showMenu"); }
    void closeAndGoToParent() override { calls.emplace_back("closeAndGoToParent"); }
    void showMenuLicense() override { calls.emplace_back("showMenuLicense"); }
    void setupControllerForLayer() override { calls.emplace_back("setupControllerForLayer"); }
    std::vector<std::string> calls;
};

// A new profile: nothing saved.
inline void clearDefaults() {
    for (const auto& [key, value] : platform::Defaults::standard().snapshot())
        platform::Defaults::standard().remove(key);
}

// What a restart finds: the defaults as they are on disk, and the career loaded from them anew.
inline void reloadSaveFromDisk() {
    platform::Defaults onDisk(platform::Defaults::standard().path());
    clearDefaults();
    for (const auto& [key, value] : onDisk.snapshot())
        platform::Defaults::standard().set(key, value);
    GlobalDataManager::destroy();
}

// One headless frame's worth of the story's time.
inline constexpr float kStoryDt = 1.0f / 60;

// Conversations on a headless director of a chosen device, over a running host, on a new profile with the
// story installed as the game installs it; the title fade goes to a plain scene. Everything a test made is
// gone again before the leak count, and the profile is emptied at the end.
class StoryTest : public CourseTest {
protected:
    void SetUp() override {
        clearDefaults();
        registerCareerCoders();
        installStory();
        // The career is made before the count starts, like the game's, and so are the singletons the intro
        // race reaches.
        makeIntroRecord();
        WKLSounds::sharedInstance()->playCrowdSfx();
        WKLSounds::sharedInstance()->stopAllEffectButMenu();
        VAAudioManager::sharedManager();
        GameKitManager::sharedInstance();
        SaveQueue::sharedInstance();
        AchievementHandler::sharedInstance();
        AppDelegate::setMainMenuScene([this] {
            ++menuScenes;
            return VLScene::node();
        });
        CourseTest::SetUp();
        _host = RefPtr<RecordingHost>::make();
        ASSERT_TRUE(_host->init());
        _host->onEnter();
    }

    void TearDown() override {
        if (_host->isRunning())
            _host->onExit();
        _host->cleanup();
        _host = nullptr;
        _touches.clear();
        _pool.drain();
        ProfileSettings::sharedInstance()->resetGameSettings();
        ProfileSettings::sharedInstance()->resetMenuSettings();
        ProfileSettings::sharedInstance()->setIsTutoOver(false);
        // A started intro race left its scene as the director's next, never shown: its timers go with it.
        if (VLNode* next = VLDirector::sharedDirector()->nextScene())
            next->cleanup();
        VLDirector::purgeSharedDirector();
        _pool.drain();
        SceneGame::cleanBatchNodes();
        CourseTest::TearDown();
        AppDelegate::setMainMenuScene(nullptr);
        HudLayer::setConversationLauncher(nullptr);
        GlobalDataManager::destroy();
        clearDefaults();
    }

    // The device, with its art as the game finds it ("-hd" on a tablet): the sheets and images loaded for
    // another device are let go.
    static void useStoryDevice(platform::DeviceProfile::Kind kind) {
        useCourseDevice(kind);
        VLFileUtils* files = VLFileUtils::sharedFileUtils();
        files->setiPhoneRetinaDisplaySuffix("-hd");
        files->setiPadSuffix("-hd");
        VLSpriteFrameCache::purgeSharedSpriteFrameCache();
        VLTextureCache::purgeSharedTextureCache();
        VLFileUtils::sharedFileUtils()->purgeCachedEntries();
        VLFileUtils::sharedFileUtils()->buildSearchResolutionsOrder();
    }

    // The intro race's boat keeps a record on its track in the career: made before the count, like the
    // career, and again in a career loaded anew.
    static void makeIntroRecord() {
        const int rozaClass =
            RozaStats::createRozaStatsFromType(ConversationWindow::kIntroRoza)->rozaInfos().rozaClass;
        GlobalDataManager::sharedInstance()->bestTimesDic()->addBestTime(GameSettings::kIntroRace, rozaClass,
                                                                         ConversationWindow::kIntroRoza,
                                                                         ConversationWindow::kIntroTrack, 0);
    }

    static StoryCoordinator& story() { return *StoryCoordinator::current(); }
    static int gold() { return GlobalDataManager::sharedInstance()->pilotPlayer()->currentGold(); }

    // The conversation of the id over the host, started.
    ConversationWindow* play(int id) {
        ConversationWindow* conversation = ConversationWindowCreator::createConvo(id, _host.get());
        if (conversation)
            start(conversation);
        return conversation;
    }
    void start(ConversationWindow* conversation) {
        conversation->setPosition({0, 0});
        _host->addChild(conversation);
        conversation->startConvo();
    }

    // The scheduler alone (timers, updates and actions) for `seconds`, frame by frame.
    static void wait(float seconds) {
        for (float t = 0; t < seconds - 1e-4f; t += kStoryDt)
            VLDirector::sharedDirector()->scheduler()->update(kStoryDt);
    }

    // A finger down and up anywhere, through the director's dispatcher.
    void tap(CGPoint point = {100, 100}) {
        const CGPoint view{point.x, VLDirector::sharedDirector()->winSize().height - point.y};
        RefPtr<VLTouch> touch = RefPtr<VLTouch>::make(static_cast<long>(_touches.size()), view);
        _touches.push_back(touch);
        const VLTouchSet set{touch.get()};
        VLTouchDispatcher* dispatcher = VLDirector::sharedDirector()->touchDispatcher();
        dispatcher->touchesBegan(set, nullptr);
        dispatcher->touchesEnded(set, nullptr);
    }

    // Whether the conversation is still up over the host.
    bool isUp(const ConversationWindow* conversation) const {
        for (const RefPtr<VLNode>& child : _host->children())
            if (child.get() == conversation)
                return true;
        return false;
    }

    RefPtr<RecordingHost> _host;
    std::vector<RefPtr<VLTouch>> _touches;
    int menuScenes = 0;
};
