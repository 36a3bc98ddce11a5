#pragma once

#include "engine/core/base/VLDelegate.h"
#include "engine/nodes/VLLayer.h"
#include "platform/core/RefPtr.h"
#include "story/ConversationProtocol.h"
#include "story/WKLMenuProtocol.h"

#include <concepts>
#include <string>
#include <string_view>
#include <vector>

class ControlProfile;
class ConvoEvent;

// Plays one conversation over a host screen: its steps (speaker windows, newspaper pages) one at a time,
// each change waiting for the old step to leave. A tap anywhere, or the release of a controller's A or B,
// reaches the step on screen, at most once every 0.3 s; nothing under the conversation gets a touch while
// it is up, and its controller profile is current until it leaves the stage.
//
// When the steps run out the conversation goes and the host shows its menu and takes the controller back;
// a script that closes with an event runs the event instead (ConvoEvent): done-flags, gold, the menu to
// reopen, the title menu, or the intro race. What an event changes in the career is saved at once, so a
// conversation whose event ran never plays again or pays twice.
//
// The host is held weakly: a host gone before the end is not called. The race's HUD gives none.
//
//     ConversationWindow* convo = ConversationWindowCreator::createConvo(12, this);
//     if (convo) {
//         convo->setPosition({0, 0});
//         addChild(convo);
//         convo->startConvo();
//     }
class ConversationWindow : public VLLayer, public WKLMenuProtocol {
public:
    // Conversation ids run from 0 to this.
    static constexpr int kLastConvo = 52;
    static constexpr int kTouchPriority = -999;
    static constexpr float kClickDelay = 0.3f;
    static constexpr float kTitleFadeTime = 0.4f;
    // The intro race: boat 37 on track 23 with five opponents, to the music of track 11, without guns; its
    // laps never run out (the high jump ends it).
    static constexpr int kIntroRoza = 37;
    static constexpr int kIntroTrack = 23;
    static constexpr int kIntroMusicTrack = 11;
    static constexpr int kIntroLaps = 1000;
    static constexpr int kIntroOpponents = 5;

    // The key of a conversation's done-flag; "" for 8, 9 and every id outside 0-52.
    static std::string keyForConvo(int id);
    // The id of a key; 52 for "" and for any string outside the table.
    static int convoForKey(std::string_view key);

    // Autoreleased, without steps.
    [[nodiscard]] static ConversationWindow* windowWithParent(VLDelegate<WKLMenuProtocol> parent);
    ConversationWindow();
    ~ConversationWindow() override;
    // Touches on, the controller profile current, no steps, the debounce idle, the per-frame update.
    [[nodiscard]] bool initWithParent(VLDelegate<WKLMenuProtocol> parent);

    template <class Step>
    requires std::derived_from<Step, VLNode> && std::derived_from<Step, ConversationProtocol>
    void addDialog(Step* step) {
        if (step)
            addStep(step, step);
    }
    void startConvo();
    // Asks for step `i` (none past the end): the step on screen leaves first.
    void showDialogAt(int i);
    // A step is gone: it goes from the screen and the next one comes.
    void hiddingActionOver(VLNode* step);
    void showNextDialog();
    // The step on screen is finished: the next one.
    void launchNextDialog();
    // A tap or a controller's A or B: the step on screen moves on, at most once per 0.3 s.
    void handleTouchEnd();
    // Runs the event's actions, then the conversation goes.
    void launchEvent(ConvoEvent* event);
    // The race settings of the intro race, and its scene at once.
    void launchIntro();

    void registerWithTouchDispatcher() override;
    bool vlTouchBegan(VLTouch* touch, VLEvent* event) override;
    void vlTouchEnded(VLTouch* touch, VLEvent* event) override;
    void vlTouchCancelled(VLTouch* touch, VLEvent* event) override;
    // A control event: the release of A or B moves on.
    void handleControl(bool pressed, int code);
    void update(float dt) override;
    void onExitTransitionDidStart() override;

    // A conversation is no menu: these do nothing, but a conversation can host another's end.
    void hideMenu() override {}
    void showMenu() override {}
    void closeAndGoToParent() override {}
    void setupControllerForLayer() override;

    int stepCount() const { return static_cast<int>(mDialogList.size()); }
    VLNode* stepAt(int i) const;
    int currentPos() const { return mCurrentPos; }
    VLNode* currentDialogShowed() const { return mCurrentDialogShowed.node.get(); }
    bool hasClickInProgress() const { return mHasClickInProgress; }
    ControlProfile* controlProfile() const { return mControlProfile.get(); }
    WKLMenuProtocol* parentRef() const { return mParentRef.get(); }

private:
    struct Step {
        RefPtr<VLNode> node;
        ConversationProtocol* protocol = nullptr;
    };
    void addStep(VLNode* node, ConversationProtocol* protocol);
    // Saves what an event changed in the career, to disk.
    static void saveStory(bool tutorialOver);

    std::vector<Step> mDialogList;
    int mCurrentPos = 0;
    Step mCurrentDialogShowed;
    Step mNextDialog;
    // The step on screen was asked to leave: taps wait for the next one.
    bool mIsHiding = false;
    VLDelegate<WKLMenuProtocol> mParentRef;
    float mClickTimer = 0;
    bool mHasClickInProgress = false;
    RefPtr<ControlProfile> mControlProfile;
};
