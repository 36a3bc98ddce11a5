// Conversations inside the launched game, as a player meets them: the controller's A and B, taps that never
// reach the screen under a conversation, the host's controller back at the end, and the story's opening
// played through: conversation 1, the intro race under the computer's driver, conversation 2 over the HUD
// and the title screen, with its flags and its gold saved exactly once.
#include "StoryTestSupport.h"
#include "app/shell/ControlEvent.h"
#include "app/shell/ControlProfile.h"
#include "app/shell/LaunchedGame.h"
#include "app/shell/RootViewController.h"
#include "race/actors/Hero.h"
#include "race/session/Autopilot.h"
#include "race/session/BundledLicence.h"
#include "race/session/GameLayer.h"
#include "race/session/PauseMenu.h"
#include "story/ConvoEvent.h"

namespace {

// A layer under the conversation that counts the touches it gets.
class TouchCounter : public VLLayer {
public:
    bool vlTouchBegan(VLTouch*, VLEvent*) override {
        ++touches;
        return true;
    }
    int touches = 0;
};

class StoryInGameTest : public LaunchedGame {
protected:
    void SetUp() override {
        // A new profile: what earlier tests of the process saved is gone.
        GlobalDataManager::destroy();
        clearDefaults();
        installStory();
        LaunchedGame::SetUp();
        // Past the loading screen: the career is loaded.
        frames(2);
        VLScene* scene = VLScene::node();
        _host = RefPtr<RecordingHost>::make();
        ASSERT_TRUE(_host->init());
        _counter = RefPtr<TouchCounter>::make();
        ASSERT_TRUE(_counter->init());
        _counter->setTouchMode(VLLayer::kVLTouchesOneByOne);
        _counter->setTouchEnabled(true);
        scene->addChild(_counter.get());
        scene->addChild(_host.get());
        _director->replaceScene(scene);
        frame();
        _hostProfile = ControlProfile::profileWithBlock([](bool, int) {});
        root()->setControlProfile(_hostProfile.get());
    }
    void TearDown() override {
        _host = nullptr;
        _counter = nullptr;
        _hostProfile = nullptr;
        LaunchedGame::TearDown();
        HudLayer::setConversationLauncher(nullptr);
        ProfileSettings::sharedInstance()->resetGameSettings();
        ProfileSettings::sharedInstance()->resetMenuSettings();
        SceneGame::cleanBatchNodes();
        clearDefaults();
    }

    static RootViewController* root() { return AppDelegate::getViewController(); }

    WeakRef<ConversationWindow> play(int id, VLNode* parent, WKLMenuProtocol* host = nullptr) {
        ConversationWindow* conversation = host ? ConversationWindowCreator::createConvo(id, _host.get())
                                                : ConversationWindowCreator::createConvo(id, nullptr);
        EXPECT_TRUE(conversation);
        if (!conversation)
            return {};
        conversation->setPosition({0, 0});
        parent->addChild(conversation);
        conversation->startConvo();
        return WeakRef<ConversationWindow>(conversation);
    }

    // A player's click in the middle of the phone's screen, then a pause of 0.35 s.
    void click() {
        pushClick(240, 160);
        frames(21);
    }

    // Clicks until the conversation is gone.
    void clickThrough(const WeakRef<ConversationWindow>& conversation) {
        for (int clicks = 0; conversation.get() && conversation.get()->parent() && clicks < 40; ++clicks)
            click();
        EXPECT_TRUE(!conversation.get() || !conversation.get()->parent()) << "the conversation never ended";
    }

    ConversationWindow* conversationOver(VLNode* parent) {
        for (const RefPtr<VLNode>& child : parent->children())
            if (auto* conversation = dynamic_cast<ConversationWindow*>(child.get()))
                return conversation;
        return nullptr;
    }

    static StoryCoordinator& story() { return *StoryCoordinator::current(); }
    static int gold() { return GlobalDataManager::sharedInstance()->pilotPlayer()->currentGold(); }

    RefPtr<RecordingHost> _host;
    RefPtr<TouchCounter> _counter;
    RefPtr<ControlProfile> _hostProfile;
};

} // namespace

// The releases of A and B move on; presses, and releases of X and Y, do not. At the end the host's profile is
// current again; an id without a script leaves the host's controller alone.
TEST_F(StoryInGameTest, TheControllersAOrBReleasedMovesOn) {
    for (int none : {11, 18, 53, -1})
        EXPECT_FALSE(ConversationWindowCreator::createConvo(none, _host.get())) << none;
    EXPECT_EQ(root()->currentControlProfile(), _hostProfile.get());
    const WeakRef<ConversationWindow> conversation = play(0, _host.get(), _host.get());
    ASSERT_TRUE(conversation.get());
    EXPECT_EQ(root()->currentControlProfile(), conversation.get()->controlProfile());
    for (const ControlEvent ignored :
         {ControlEvent{true, ControlEvent::kA}, ControlEvent{true, ControlEvent::kB},
          ControlEvent{false, ControlEvent::kX}, ControlEvent{false, ControlEvent::kY},
          ControlEvent{false, ControlEvent::kRight}}) {
        root()->triggerEvent(ignored);
        frames(20);
    }
    EXPECT_EQ(conversation.get()->currentPos(), 0);
    root()->triggerEvent({false, ControlEvent::kA});
    EXPECT_EQ(conversation.get()->currentPos(), 1);
    frames(20);
    root()->triggerEvent({false, ControlEvent::kB});
    EXPECT_EQ(conversation.get()->currentPos(), 2);
    frames(20);
    root()->triggerEvent({false, ControlEvent::kA});
    frames(2);
    EXPECT_FALSE(conversation.get() && conversation.get()->parent());
    EXPECT_TRUE(story().hasDoneConvo(0));
    EXPECT_EQ(_host->calls, (std::vector<std::string>{"showMenu"}));
    EXPECT_EQ(root()->currentControlProfile(), _hostProfile.get());
}

// While a conversation is up, a click reaches it and nothing under it.
TEST_F(StoryInGameTest, ClicksReachTheConversationAndNothingUnderIt) {
    click();
    EXPECT_EQ(_counter->touches, 1);
    const WeakRef<ConversationWindow> conversation = play(21, _host.get(), _host.get());
    ASSERT_TRUE(conversation.get());
    click();
    EXPECT_EQ(_counter->touches, 1);
    EXPECT_FALSE(conversation.get() && conversation.get()->parent());
    EXPECT_TRUE(story().hasDoneConvo(21));
    click();
    EXPECT_EQ(_counter->touches, 2);
}

// The opening of the story on a new profile: conversation 1 starts the intro race (boat 37 on track 23),
// the computer's driver takes it over the big jump, conversation 2 comes over the HUD, and its event brings
// the title screen with 50 gold more and both conversations done; the save on disk holds exactly that.
TEST_F(StoryInGameTest, TheOpeningPlaysThroughTheIntroRaceOnceAndForAll) {
    const int goldBefore = gold();
    EXPECT_FALSE(story().hasDoneConvo(1));
    clickThrough(play(1, _host.get(), _host.get()));
    frame();
    auto* race = dynamic_cast<SceneGame*>(_director->runningScene());
    ASSERT_TRUE(race) << "the intro race did not start";
    const GameSettings settings = ProfileSettings::sharedInstance()->currentGameSettings();
    EXPECT_EQ(settings.gamemode, GameSettings::kIntroRace);
    EXPECT_EQ(settings.trackName, 23);
    ASSERT_TRUE(settings.heroRoza);
    EXPECT_EQ(settings.heroRoza->rozaInfos().rozaType, 37);

    const RefPtr<Autopilot> driver = Autopilot::autopilotFor(race->gameLayer());
    ConversationWindow* second = nullptr;
    for (int f = 0; f < 60 * 90 && !second; ++f) {
        driver->drive();
        frame();
        second = conversationOver(race->hudLayer());
    }
    ASSERT_TRUE(second) << "conversation 2 never came; the race is "
                        << (race->gameLayer()->isRaceOver() ? "" : "not ") << "over";
    EXPECT_TRUE(race->gameLayer()->isRaceOver());
    clickThrough(WeakRef<ConversationWindow>(second));
    for (int f = 0; f < 60 && _director->runningScene() != _menu.get(); ++f)
        frame();
    EXPECT_EQ(_director->runningScene(), _menu.get()) << "no title screen after the intro";
    EXPECT_EQ(gold(), goldBefore + ConvoEvent::kEventGold);
    EXPECT_TRUE(story().hasDoneConvo(1));
    EXPECT_TRUE(story().hasDoneConvo(2));
    EXPECT_EQ(ProfileSettings::sharedInstance()->currentMenuSettings().careerMenuMode, 2);

    reloadSaveFromDisk();
    EXPECT_TRUE(story().hasDoneConvo(1));
    EXPECT_TRUE(story().hasDoneConvo(2));
    EXPECT_EQ(gold(), goldBefore + ConvoEvent::kEventGold);
}

// A flag raised since the last full save (here the braking test's tip, read in a race) reaches the disk as
// the next race scene enters, whatever ends that race.
TEST_F(StoryInGameTest, TheRaceSceneSavesTheStoryAsItEnters) {
    const int tip = HudLayer::convoForLicense(0);
    ASSERT_FALSE(story().hasDoneConvo(tip));
    story().setConvoDone(tip);
    ProfileSettings::sharedInstance()->setGame(GameSettings::kArcadeAlone, 1, 0, 4,
                                               RozaStats::createRozaStatsFromType(0), nullptr, "", nullptr,
                                               false);
    _director->replaceScene(SceneGame::scene());
    frame();
    ASSERT_TRUE(dynamic_cast<SceneGame*>(_director->runningScene()));
    reloadSaveFromDisk();
    EXPECT_TRUE(story().hasDoneConvo(tip));
}

// The instructor's tip before a licence test takes the keys and clicks but those that read it on: Escape and
// the pause button do nothing while it plays, and the test's clock has not started; once it is read, Escape
// pauses at the start window.
TEST_F(StoryInGameTest, ATipIsReadBeforeTheTestPauses) {
    SceneGame* scene = bundledLicenceRace(0);
    ASSERT_TRUE(scene);
    _director->replaceScene(scene);
    frame();
    HudLayer* hud = scene->hudLayer();
    GameLayer* race = scene->gameLayer();
    ASSERT_TRUE(hud && race && hud->pauseButton());
    for (int i = 0; i < 60 && !conversationOver(hud); ++i)
        frame();
    const WeakRef<ConversationWindow> tip = conversationOver(hud);
    ASSERT_TRUE(tip.get());
    PauseMenu* menu = PauseMenu::liveInstance();
    ASSERT_TRUE(menu);
    const CGPoint button = hud->pauseButton()->convertToWorldSpace(
        {hud->pauseButton()->contentSize().width / 2, hud->pauseButton()->contentSize().height / 2});
    pushKey(SDLK_ESCAPE);
    frames(2);
    pushClick(static_cast<int>(button.x), 320 - static_cast<int>(button.y));
    frames(2);
    EXPECT_FALSE(menu->visible());
    EXPECT_TRUE(tip.get() && tip.get()->parent()) << "the tip plays on";
    EXPECT_FALSE(race->isRaceStarted());
    EXPECT_TRUE(story().hasDoneConvo(HudLayer::convoForLicense(0)));
    clickThrough(tip);
    frames(2);
    pushKey(SDLK_ESCAPE);
    frames(2);
    EXPECT_TRUE(menu->visible());
    menu->resume();
    frame();
}
