#include "race/session/HudLayer.h"

#include "career/Event.h"
#include "career/EventBundle.h"
#include "career/ProfileSettings.h"
#include "engine/actions/VLCallBlock.h"
#include "engine/actions/VLDelayTime.h"
#include "engine/actions/VLSequence.h"
#include "platform/core/Log.h"
#include "race/session/ConversationLauncher.h"
#include "race/session/LicenseInfoLayer.h"

using platform::Log;

namespace {

RefPtr<ConversationLauncher>& launcherSlot() {
    static RefPtr<ConversationLauncher> launcher;
    return launcher;
}

} // namespace

// ---- Conversations

void HudLayer::setConversationLauncher(RefPtr<ConversationLauncher> launcher) {
    launcherSlot() = std::move(launcher);
}

ConversationLauncher* HudLayer::conversationLauncher() {
    return launcherSlot().get();
}

int HudLayer::convoForLicense(int licenseId) {
    switch (licenseId) {
    case 0:
        return 4;
    case 2:
        return 5;
    case 3:
        return 6;
    case 11:
        return 40;
    case 17:
        return 41;
    case 18:
        return 42;
    default:
        return -1;
    }
}

int HudLayer::convoForChampion(int category, bool won) {
    switch (category) {
    case 1:
        return won ? 33 : 39;
    case 2:
        return won ? 38 : 34;
    case 3:
        return won ? 51 : 52;
    default:
        return won ? 29 : 28;
    }
}

void HudLayer::launchConvo(int id, bool onceOnly) {
    ConversationLauncher* launcher = conversationLauncher();
    if (!launcher) {
        Log::error("hud: conversation %d: no story was installed to start it", id);
        return;
    }
    if (onceOnly && launcher->hasDoneConvo(id))
        return;
    // A HUD off the stage, or one whose scene has begun to leave (a pause's leave fades the race out while
    // its actions still run), would start a conversation no player sees: it waits for the next visit, its
    // flag unraised.
    if (!isRunning() || mIsInSceneTransition) {
        Log::info("hud: conversation %d not started: the race is not on the screen", id);
        return;
    }
    if (VLNode* conversation = launcher->startConvo(id, this)) {
        Log::info("hud: conversation %d", id);
        waitForConversation(conversation);
    } else {
        Log::error("hud: conversation %d cannot be made", id);
    }
    // Marked even when it could not be made, so that a broken conversation is not tried at every start.
    if (onceOnly)
        launcher->setConvoDone(id);
}

void HudLayer::waitForConversation(VLNode* conversation) {
    mConversation = conversation;
    if (LicenseInfoLayer* window = mLicenseWindow.get(); window && window->isStartWindow())
        window->setVisible(false);
}

void HudLayer::launchAfterExploConvo() {
    launchConvo(2, false);
}
void HudLayer::launchAfterBreakConvo() {
    launchConvo(convoForLicense(0), true);
}
void HudLayer::launchAfterStickyConvo() {
    launchConvo(convoForLicense(2), true);
}
void HudLayer::launchAfterObstacleConvo() {
    launchConvo(convoForLicense(3), true);
}
void HudLayer::launchAfterObstacleConvo2() {
    launchConvo(convoForLicense(11), true);
}
void HudLayer::launchAfterObstacleConvoA() {
    launchConvo(convoForLicense(17), true);
}
void HudLayer::launchAfterClassSLicense() {
    launchConvo(convoForLicense(18), true);
}

namespace {

int currentEventCategory() {
    const GameSettings settings = ProfileSettings::sharedInstance()->currentGameSettings();
    const Event* event = settings.event.get();
    const EventBundle* bundle = event ? event->eventBundle() : nullptr;
    return bundle ? bundle->licenseCategory() : 0;
}

} // namespace

void HudLayer::launchAfterWinChampionConvo() {
    launchConvo(convoForChampion(currentEventCategory(), true), false);
}

void HudLayer::launchAfterLoseChampionConvo() {
    launchConvo(convoForChampion(currentEventCategory(), false), false);
}

void HudLayer::scheduleLicenseConvo(int licenseId) {
    const int convo = convoForLicense(licenseId);
    if (convo < 0)
        return;
    // The start window waits for the tip, however the race was come to (the licence tests' Start replaces
    // the scene without a fade): a key pressed before the tip would take the window away and start the test
    // under it.
    const ConversationLauncher* launcher = conversationLauncher();
    if (LicenseInfoLayer* window = mLicenseWindow.get();
        window && window->isStartWindow() && launcher && !launcher->hasDoneConvo(convo))
        window->setWaitingForTip(true);
    runAction(VLSequence::actions(
        {VLDelayTime::actionWithDuration(kConvoDelay), VLCallBlock::actionWithBlock([this, convo] {
             launchConvo(convo, true);
             // Under the tip the window takes no press; without one it waits no longer.
             if (LicenseInfoLayer* window = mLicenseWindow.get())
                 window->setWaitingForTip(false);
         })}));
}
