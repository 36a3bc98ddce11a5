/*
 * Runs a conversation as a hand-over between the window and its steps. showDialogAt parks the
 * wanted step in mNextDialog and asks the one on screen to hide; that step reports back through
 * hiddingActionOver, and showNextDialog then shows the parked step, runs a closing event or ends
 * the conversation. Taps and controller releases meet in handleTouchEnd, and a finished step calls
 * launchNextDialog for the next round. Steps are added before startConvo. The window may leave the
 * tree in the middle of these calls, so methods that still need it afterwards hold a reference to
 * it.
 */
#include "story/ConversationWindow.h"

#include "app/shell/AppDelegate.h"
#include "app/shell/ControlEvent.h"
#include "app/shell/ControlProfile.h"
#include "app/shell/RootViewController.h"
#include "career/CloudUserDefaults.h"
#include "career/GlobalDataManager.h"
#include "career/PilotPlayer.h"
#include "career/ProfileSettings.h"
#include "career/RozaStats.h"
#include "engine/core/input/VLTouchDispatcher.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/nodes/VLScene.h"
#include "engine/nodes/VLTransitionFade.h"
#include "platform/core/Log.h"
#include "race/course/Track.h"
#include "race/session/SceneGame.h"
#include "story/ConvoEvent.h"
#include "story/StoryCoordinator.h"

#include <array>
#include <mutex>

using platform::Log;

namespace {

// The done-flags' keys by conversation id; 8 and 9 share the empty key.
// clang-format off
constexpr std::array<const char*, ConversationWindow::kLastConvo + 1> kConvoKeys{
    /*  0 */ "C_NEWSPAPER",              "C_FIRST_CONVO",            "C_AFTER_EXPLO",
    /*  3 */ "C_SERGENT_TALK_1",         "C_SERGENT_TALK_BREAK",     "C_SERGENT_TALK_DOWNFORCE",
    /*  6 */ "C_SERGENT_TALK_AIRJUMP",   "C_AFTER_FIRST_LICENSE",    "",
    /*  9 */ "",                         "C_AFTER_INTRO_RACE",       "C_IN_SHOP",
    /* 12 */ "C_AFTER_SHOP",             "C_IN_HOME",                "C_IN_TRAINING",
    /* 15 */ "C_IN_LEAGUE",              "C_IN_LEAGUE_2",            "C_IN_GARAGE",
    /* 18 */ "C_IN_CAMPAIGN",            "C_AFTER_FIRST_RACE",       "C_SHOP_USE_TOOLS",
    /* 21 */ "C_NEWSPAPER2",             "C_NEWSPAPER3",             "C_NEWSPAPER4",
    /* 24 */ "C_NEWSPAPER5",             "C_NEWSPAPER6",             "C_VORDAK_INTRO",
    /* 27 */ "C_VORDAK_INTRO2",          "C_VORDAK_LOSE",            "C_VORDAK_WIN",
    /* 30 */ "C_TILLUX_INTRO",           "C_TILLUX_INTRO2",          "C_TILLUX_INTRO3",
    /* 33 */ "C_TILLUX_WIN",             "C_OSKEVAR_LOSE",           "C_OSKEVAR_INTRO",
    /* 36 */ "C_OSKEVAR_INTRO2",         "C_OSKEVAR_INTRO3",         "C_OSKEVAR_WIN",
    /* 39 */ "C_TILLUX_LOSE",            "C_SERGENT_TALK_ACTIVE",    "C_SERGENT_TALK_AIRJUMPA",
    /* 42 */ "C_SERGENT_CLASS_S",        "C_FRIEND_CLASS_S",         "C_VORDAK_CLASS_S",
    /* 45 */ "C_BLUMEZ_INTRO",           "C_BLUMEZ_INTRO2",          "C_BLUMEZ_INTRO3",
    /* 48 */ "C_NEWSPAPER7",             "C_TILLUX_INTRO4",          "C_OSKEVAR_INTRO4",
    /* 51 */ "C_BLUMEZ_WIN",             "C_BLUMEZ_LOSE",
};
// clang-format on

} // namespace

// The id is the index into kConvoKeys, so 12 gives C_AFTER_SHOP. Keys and scripts do not cover the
// same ids: 11 and 18 have a key but no script, 8 and 9 a script but no key. Raising kLastConvo
// needs a new key too, because an entry left out is null and a std::string cannot be built from
// null.
std::string ConversationWindow::keyForConvo(int id) {
    if (id < 0 || id > kLastConvo)
        return {};
    return kConvoKeys[static_cast<std::size_t>(id)];
}

int ConversationWindow::convoForKey(std::string_view key) {
    // Without this test an empty key would match entry 8, the first empty one, instead of falling
    // through to 52.
    if (!key.empty())
        for (std::size_t id = 0; id < kConvoKeys.size(); ++id)
            if (key == kConvoKeys[id])
                return static_cast<int>(id);
    // Also the true id of C_BLUMEZ_LOSE, so the result alone does not tell that key from an
    // unknown one.
    return kLastConvo;
}

ConversationWindow* ConversationWindow::windowWithParent(VLDelegate<WKLMenuProtocol> parent) {
    auto* window = newAutoreleased<ConversationWindow>();
    return window->initWithParent(parent) ? window : nullptr;
}

ConversationWindow::ConversationWindow() = default;

ConversationWindow::~ConversationWindow() = default;

bool ConversationWindow::initWithParent(VLDelegate<WKLMenuProtocol> parent) {
    if (!VLLayer::init())
        return false;
    mParentRef = parent;
    setTouchEnabled(true);
    setupControllerForLayer();
    mDialogList.clear();
    mCurrentPos = 0;
    mHasClickInProgress = false;
    mClickTimer = 0;
    // Needed for update to end the wait after a tap; without it only the first tap would count.
    scheduleUpdate();
    return true;
}

// Both arguments are the same object seen through two bases. The node reference keeps it alive;
// the protocol pointer owns nothing and is good only as long as that reference.
void ConversationWindow::addStep(VLNode* node, ConversationProtocol* protocol) {
    mDialogList.push_back({node, protocol});
    protocol->setConversationWindow(this);
}

VLNode* ConversationWindow::stepAt(int i) const {
    return i >= 0 && i < stepCount() ? mDialogList[static_cast<std::size_t>(i)].node.get() : nullptr;
}

void ConversationWindow::startConvo() {
    Log::info("conversation: %d steps", stepCount());
    showDialogAt(0);
}

void ConversationWindow::showDialogAt(int i) {
    // An empty Step stands for the end: with two steps, index 2 gives one, and showNextDialog
    // closes the window. A conversation without steps ends this way at once.
    mNextDialog = i >= 0 && i < stepCount() ? mDialogList[static_cast<std::size_t>(i)] : Step{};
    if (mCurrentDialogShowed.node) {
        // Set before the call, since a step that hides at once comes straight back through
        // hiddingActionOver, which clears the flag. Set afterwards, it would stay on and block
        // taps on the next step.
        mIsHiding = true;
        mCurrentDialogShowed.protocol->hideAnimation();
    } else {
        showNextDialog();
    }
}

void ConversationWindow::hiddingActionOver(VLNode* step) {
    // The step and this conversation may have no other owner than the tree they leave.
    const RefPtr<ConversationWindow> self(this);
    const RefPtr<VLNode> gone(step);
    if (step)
        step->removeFromParentAndCleanup(true);
    // Cleared before the next step comes, or a later showDialogAt could ask a step already gone to
    // hide.
    mCurrentDialogShowed = {};
    mIsHiding = false;
    showNextDialog();
}

void ConversationWindow::showNextDialog() {
    const RefPtr<ConversationWindow> self(this);
    if (!mNextDialog.node) {
        Log::info("conversation: over");
        // The conversation leaves the tree before the host shows its menu and takes the
        // controller; self keeps mParentRef readable meanwhile.
        removeFromParentAndCleanup(true);
        if (WKLMenuProtocol* host = mParentRef.get()) {
            host->showMenu();
            host->setupControllerForLayer();
        }
        return;
    }
    if (ConvoEvent* event = mNextDialog.protocol->eventStep()) {
        // An event step is never put on screen. Emptying mNextDialog does not free it, as
        // mDialogList still holds the step.
        mNextDialog = {};
        launchEvent(event);
        return;
    }
    mCurrentDialogShowed = mNextDialog;
    mNextDialog = {};
    Log::info("conversation: step %d of %d", mCurrentPos + 1, stepCount());
    // Runs before the step is added as a child, so showAnimation cannot count on having a parent.
    mCurrentDialogShowed.protocol->showAnimation();
    addChild(mCurrentDialogShowed.node.get());
}

void ConversationWindow::launchNextDialog() {
    ++mCurrentPos;
    showDialogAt(mCurrentPos);
}

void ConversationWindow::handleTouchEnd() {
    if (mHasClickInProgress)
        return;
    // Set even while a step is leaving, so such a tap is used up and starts the wait as well.
    // Nothing is touched after showNextElement, which may end the conversation.
    mHasClickInProgress = true;
    // A step already leaving has been moved on; the tap would skip the step after it.
    if (mCurrentDialogShowed.node && !mIsHiding)
        mCurrentDialogShowed.protocol->showNextElement();
}

// Carries out the actions in list order, notes whether the career or the tutorial changed, and
// saves once at the end, before the conversation leaves. A null event counts as id 0. An event
// that only opens a menu saves nothing.
void ConversationWindow::launchEvent(ConvoEvent* event) {
    const RefPtr<ConversationWindow> self(this);
    const int id = event ? event->convoEventName() : 0;
    const std::vector<ConvoEvent::Action> actions = ConvoEvent::actionsFor(id);
    Log::info("conversation: event %d: %s", id, ConvoEvent::describe(actions).c_str());
    bool careerChanged = false;
    bool tutorialOver = false;
    for (const ConvoEvent::Action& action : actions) {
        switch (action.kind) {
        case ConvoEvent::Action::Kind::Done:
            if (StoryCoordinator* story = StoryCoordinator::current()) {
                story->setConvoDone(action.value);
                careerChanged = true;
            }
            break;
        case ConvoEvent::Action::Kind::MenuTutorial:
            ProfileSettings::sharedInstance()->setMenuSettings(2, 0);
            break;
        case ConvoEvent::Action::Kind::TitleFade:
            if (VLScene* menu = AppDelegate::mainMenuScene())
                VLDirector::sharedDirector()->replaceScene(
                    VLTransitionFade::transitionWithDuration(kTitleFadeTime, menu));
            break;
        case ConvoEvent::Action::Kind::Gold:
            if (PilotPlayer* player = GlobalDataManager::sharedInstance()->pilotPlayer()) {
                player->addGold(action.value);
                careerChanged = true;
            }
            break;
        case ConvoEvent::Action::Kind::ShowMenu:
            if (WKLMenuProtocol* host = mParentRef.get())
                host->showMenu();
            break;
        case ConvoEvent::Action::Kind::ShowMenuLicense:
            if (WKLMenuProtocol* host = mParentRef.get())
                host->showMenuLicense();
            break;
        case ConvoEvent::Action::Kind::TutorialOver:
            ProfileSettings::sharedInstance()->setIsTutoOver(true);
            tutorialOver = true;
            break;
        case ConvoEvent::Action::Kind::IntroRace:
            launchIntro();
            break;
        }
    }
    if (careerChanged || tutorialOver)
        saveStory(tutorialOver);
    removeFromParentAndCleanup(true);
}

void ConversationWindow::saveStory(bool tutorialOver) {
    std::lock_guard lock(GlobalDataManager::careerLock());
    GlobalDataManager* data = GlobalDataManager::sharedInstance();
    bool saved = data->saveStoryData();
    if (tutorialOver)
        ProfileSettings::sharedInstance()->save();
    // synchronize stands first so that it runs even when saveStoryData failed; the other way
    // round, && would skip it.
    saved = CloudUserDefaults::synchronize() && saved;
    if (!saved)
        Log::error("conversation: the story could not be saved; it is saved again with the next save");
}

void ConversationWindow::launchIntro() {
    RozaStats* boat = RozaStats::createRozaStatsFromType(kIntroRoza);
    // SceneGame::scene takes no arguments, so the race is described in ProfileSettings before the
    // scene is built.
    ProfileSettings::sharedInstance()->setGame(GameSettings::kIntroRace, kIntroLaps, kIntroOpponents,
                                               kIntroTrack, boat, nullptr,
                                               Track::getMusicForTrack(kIntroMusicTrack), nullptr, false);
    SceneGame* race = SceneGame::scene();
    if (!race) {
        Log::error("conversation: the intro race cannot be built");
        // The present scene stays, and launchEvent still goes on to save and to remove the
        // conversation.
        return;
    }
    VLDirector::sharedDirector()->replaceScene(race);
}

void ConversationWindow::registerWithTouchDispatcher() {
    VLDirector::sharedDirector()->touchDispatcher()->addTargetedDelegate(this, kTouchPriority, true);
}

// Claiming each touch is what brings its end or cancellation here; registered as swallowing, the
// layer also keeps it from those behind.
bool ConversationWindow::vlTouchBegan(VLTouch*, VLEvent*) {
    return true;
}

void ConversationWindow::vlTouchEnded(VLTouch*, VLEvent*) {
    handleTouchEnd();
}

void ConversationWindow::vlTouchCancelled(VLTouch*, VLEvent*) {
    handleTouchEnd();
}

// Acts on release, as touches do, and shares their wait through handleTouchEnd.
void ConversationWindow::handleControl(bool pressed, int code) {
    if (!pressed && (code == ControlEvent::kA || code == ControlEvent::kB))
        handleTouchEnd();
}

// Also runs when a conversation hosted by this one ends; an existing profile is then registered
// again, not rebuilt.
void ConversationWindow::setupControllerForLayer() {
    RootViewController* root = AppDelegate::getViewController();
    if (root)
        root->setupMFIController();
    if (!mControlProfile) {
        // Weak, because the window owns the profile and the profile its block: a strong capture
        // would close the circle and keep the window alive.
        const WeakRef<ConversationWindow> self(this);
        mControlProfile = ControlProfile::profileWithBlock([self](bool pressed, int code) {
            if (ConversationWindow* window = self.get())
                window->handleControl(pressed, code);
        });
        mControlProfile->setOwner(this);
    }
    if (root)
        root->addControlProfile(mControlProfile.get());
}

// Times the wait after an accepted tap. With frames of 0.125 s the sum goes 0.125, 0.25, 0.375, so
// taps count again from the third frame. Taps ignored meanwhile do not restart the timer.
void ConversationWindow::update(float dt) {
    if (!mHasClickInProgress)
        return;
    mClickTimer += dt;
    if (mClickTimer >= kClickDelay) {
        mClickTimer = 0;
        mHasClickInProgress = false;
    }
}

void ConversationWindow::onExitTransitionDidStart() {
    if (mControlProfile)
        if (RootViewController* root = AppDelegate::getViewController())
            root->removeControlProfile(mControlProfile.get());
    // Dropped as well as unregistered, so a later setupControllerForLayer makes a new profile.
    mControlProfile = nullptr;
    VLLayer::onExitTransitionDidStart();
}
