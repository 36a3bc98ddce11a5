// The conversation player over a recording host: the closing events (flags, menu, gold, host calls, the
// title fade, the intro race, the conversation gone), what is saved at once, the end without an event, a
// host that goes mid-conversation, and the debounce of taps.
#include "StoryTestSupport.h"
#include "career/GameSettings.h"
#include "career/RozaStats.h"
#include "engine/nodes/VLTransitionFade.h"
#include "race/course/Track.h"
#include "story/ConvoEvent.h"
#include "story/DialogWindow.h"
#include "story/NewspaperWindow.h"
#include "story/StoryConversationLauncher.h"

#include <set>

namespace {

// What an event does, as the story's table has it.
struct EventCase {
    int event;
    std::set<int> flags;
    std::vector<std::string> hostCalls;
    bool menuTutorial;
    bool titleFade;
    int gold;
    bool tutorialOver;
    bool intro;
};

EventCase plain(int event, std::set<int> flags, std::vector<std::string> hostCalls = {}) {
    return {event, std::move(flags), std::move(hostCalls), false, false, 0, false, false};
}

// The tutorial's events: the title menu reopens the tutorial, with or without a fade and a gift.
EventCase tutorial(int event, std::set<int> flags, bool titleFade, int gold,
                   std::vector<std::string> hostCalls = {}) {
    return {event, std::move(flags), std::move(hostCalls), true, titleFade, gold, false, false};
}

std::vector<EventCase> eventCases() {
    const std::vector<std::string> showMenu{"showMenu"};
    std::vector<EventCase> cases = {
        plain(1, {0}, showMenu),
        {7, {}, {}, false, false, 0, false, true},
        tutorial(8, {1, 2}, true, 50),
        plain(9, {3}, {"showMenuLicense"}),
        plain(10, {7}, showMenu),
        tutorial(11, {12}, false, 0, showMenu),
        tutorial(12, {10}, true, 50),
        tutorial(13, {7, 18}, true, 0),
        plain(14, {}),
        {15, {19}, {}, false, false, 0, true, false},
        plain(16, {20}),
        plain(17, {13}, showMenu),
        plain(18, {17}, showMenu),
        plain(19, {14}),
        plain(28, {39}),
        plain(33, {34}),
        plain(34, {15}, showMenu),
        plain(35, {16}, showMenu),
        plain(36, {40}),
        plain(46, {52}),
        plain(47, {51}),
        plain(0, {}, showMenu),
        plain(48, {}, showMenu),
        plain(-1, {}, showMenu),
    };
    for (int event = 2; event <= 6; ++event)
        cases.push_back(plain(event, {event + 19}));
    for (int event = 20; event <= 27; ++event)
        cases.push_back(plain(event, {event + 6}));
    for (int event = 29; event <= 32; ++event)
        cases.push_back(plain(event, {event + 6}));
    for (int event = 37; event <= 45; ++event)
        cases.push_back(plain(event, {event + 5}));
    return cases;
}

class ConversationWindowTest : public StoryTest {
protected:
    // A conversation of the given steps over the host.
    ConversationWindow* conversationOf(std::initializer_list<VLNode*> steps) {
        ConversationWindow* conversation = ConversationWindow::windowWithParent(_host.get());
        for (VLNode* step : steps) {
            if (auto* event = dynamic_cast<ConvoEvent*>(step))
                conversation->addDialog(event);
            else if (auto* page = dynamic_cast<NewspaperWindow*>(step))
                conversation->addDialog(page);
        }
        return conversation;
    }
    static NewspaperWindow* paper(int k) {
        return NewspaperWindow::windowWithFile(NewspaperWindow::imageFor(k));
    }
};

} // namespace

TEST_F(ConversationWindowTest, EveryEventDoesWhatItsTableSaysAndTheConversationGoes) {
    const std::vector<EventCase> cases = eventCases();
    ASSERT_EQ(cases.size(), 50u);
    for (const EventCase& c : cases) {
        SCOPED_TRACE("event " + std::to_string(c.event));
        story().resetAll();
        ProfileSettings* settings = ProfileSettings::sharedInstance();
        settings->setMenuSettings(4, 7);
        settings->resetGameSettings();
        settings->setIsTutoOver(false);
        _host->calls.clear();
        menuScenes = 0;
        VLNode* before = VLDirector::sharedDirector()->nextScene();
        const int goldBefore = gold();

        ConversationWindow* conversation = conversationOf({ConvoEvent::eventWithId(c.event)});
        start(conversation);

        EXPECT_FALSE(isUp(conversation));
        for (int id = 0; id <= 52; ++id)
            EXPECT_EQ(story().hasDoneConvo(id), c.flags.count(id) == 1) << id;
        const MenuSettings menu = settings->currentMenuSettings();
        EXPECT_EQ(menu.careerMenuMode, c.menuTutorial ? 2 : 4);
        EXPECT_EQ(gold() - goldBefore, c.gold);
        EXPECT_EQ(_host->calls, c.hostCalls);
        EXPECT_EQ(settings->isTutoOver(), c.tutorialOver);
        EXPECT_EQ(menuScenes, c.titleFade ? 1 : 0);
        VLNode* next = VLDirector::sharedDirector()->nextScene();
        if (c.titleFade)
            EXPECT_TRUE(next != before && dynamic_cast<VLTransitionFade*>(next));
        else if (c.intro)
            EXPECT_TRUE(next != before && dynamic_cast<SceneGame*>(next));
        else
            EXPECT_EQ(next, before);
        const GameSettings race = settings->currentGameSettings();
        if (c.intro) {
            EXPECT_EQ(race.gamemode, GameSettings::kIntroRace);
            EXPECT_EQ(race.nbLap, 1000);
            EXPECT_EQ(race.nbOpponent, 5);
            EXPECT_EQ(race.trackName, 23);
            ASSERT_TRUE(race.heroRoza);
            EXPECT_EQ(race.heroRoza->rozaInfos().rozaType, 37);
            EXPECT_FALSE(race.license);
            EXPECT_FALSE(race.event);
            EXPECT_EQ(race.music, Track::getMusicForTrack(11));
            EXPECT_FALSE(race.areGunsEnabled);
        } else {
            EXPECT_EQ(race.gamemode, GameSettings::kNoRace);
        }
        // A scene the director never showed takes its timers along.
        if (next && next != before)
            next->cleanup();
        _pool.drain();
    }
}

// What an event raises or pays is on disk as soon as it ran: a game killed right after it neither plays the
// conversation again nor pays twice.
TEST_F(ConversationWindowTest, WhatAnEventChangesIsOnDiskAtOnce) {
    const int goldBefore = gold();
    start(conversationOf({ConvoEvent::eventWithId(12)}));
    reloadSaveFromDisk();
    makeIntroRecord();
    EXPECT_TRUE(story().hasDoneConvo(10));
    EXPECT_FALSE(story().hasDoneConvo(1));
    EXPECT_EQ(gold(), goldBefore + 50);
}

// The HUD's launcher: the flags of the profile, and a conversation over the HUD only for an id that has a
// script.
TEST_F(ConversationWindowTest, TheLauncherStartsOnlyConversationsThatExist) {
    StoryConversationLauncher launcher;
    EXPECT_FALSE(launcher.startConvo(11, _host.get()));
    EXPECT_FALSE(launcher.startConvo(53, _host.get()));
    EXPECT_FALSE(launcher.startConvo(4, nullptr));
    EXPECT_TRUE(_host->children().empty());
    EXPECT_FALSE(launcher.hasDoneConvo(4));
    launcher.setConvoDone(4);
    EXPECT_TRUE(launcher.hasDoneConvo(4));
    EXPECT_TRUE(story().hasDoneConvo(4));
    ASSERT_TRUE(launcher.startConvo(5, _host.get()));
    ASSERT_EQ(_host->children().size(), 1u);
    auto* conversation = dynamic_cast<ConversationWindow*>(_host->children().front().get());
    ASSERT_TRUE(conversation);
    EXPECT_FALSE(conversation->parentRef());
    EXPECT_TRUE(conversation->currentDialogShowed());
}

// A script of pages without an event ends with the host showing its menu and taking the controller back;
// a host gone before the end hears nothing, and nothing breaks.
TEST_F(ConversationWindowTest, TheEndWithoutAnEventGoesBackToTheHost) {
    ConversationWindow* conversation = conversationOf({paper(1)});
    start(conversation);
    EXPECT_TRUE(conversation->currentDialogShowed());
    tap();
    EXPECT_FALSE(isUp(conversation));
    EXPECT_EQ(_host->calls, (std::vector<std::string>{"showMenu", "setupControllerForLayer"}));

    RefPtr<RecordingHost> brief = RefPtr<RecordingHost>::make();
    ASSERT_TRUE(brief->init());
    brief->onEnter();
    RefPtr<ConversationWindow> orphan = ConversationWindow::windowWithParent(brief.get());
    orphan->addDialog(paper(2));
    _host->addChild(orphan.get());
    orphan->startConvo();
    brief->onExit();
    brief->cleanup();
    brief = nullptr;
    EXPECT_FALSE(orphan->parentRef());
    wait(0.4f);
    tap();
    EXPECT_FALSE(isUp(orphan.get()));
}

// Two taps within 0.3 s move on once; a tap 0.3 s after the first moves on again.
TEST_F(ConversationWindowTest, TapsMoveOnAtMostOnceIn300Milliseconds) {
    ConversationWindow* conversation = conversationOf({paper(1), paper(2), paper(3), paper(4)});
    start(conversation);
    EXPECT_EQ(conversation->currentPos(), 0);
    tap();
    EXPECT_EQ(conversation->currentPos(), 1);
    EXPECT_TRUE(conversation->hasClickInProgress());
    wait(0.1f);
    tap();
    EXPECT_EQ(conversation->currentPos(), 1);
    wait(0.2f);
    EXPECT_FALSE(conversation->hasClickInProgress());
    tap();
    EXPECT_EQ(conversation->currentPos(), 2);
}

// A tap that comes while a speaker window is leaving (its fade is slower than the frames that end the
// debounce) moves nothing on: the next window is not skipped.
TEST_F(ConversationWindowTest, ATapWhileAWindowLeavesSkipsNoWindow) {
    ConversationWindow* conversation = play(45);
    ASSERT_TRUE(conversation);
    tap();
    wait(ConversationWindow::kClickDelay);
    tap();
    ASSERT_EQ(conversation->currentPos(), 1);
    // The debounce is over while the window still fades out.
    conversation->update(ConversationWindow::kClickDelay);
    tap();
    wait(DialogWindow::kFadeTime + 0.1f);
    EXPECT_EQ(conversation->currentPos(), 1);
    auto* second = dynamic_cast<DialogWindow*>(conversation->currentDialogShowed());
    ASSERT_TRUE(second);
    EXPECT_EQ(second->avatarName(), 1);
}
