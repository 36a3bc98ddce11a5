/*
 * Shows a newspaper page as a sprite that spins up from small to full size. Loading builds the
 * animation once and showAnimation plays it. Taps and hiding are passed to the conversation
 * through a weak reference, so they do nothing once it is gone.
 */
#include "story/NewspaperWindow.h"

#include "app/sounds/WKLSounds.h"
#include "engine/actions/VLRotateBy.h"
#include "engine/actions/VLScaleTo.h"
#include "engine/actions/VLSpawn.h"
#include "story/ConversationWindow.h"

std::string NewspaperWindow::imageFor(int number) {
    return "newspapers_story_" + std::to_string(number) + ".png";
}

NewspaperWindow* NewspaperWindow::windowWithFile(const std::string& image) {
    auto* page = newAutoreleased<NewspaperWindow>();
    return page->initWithFile(image) ? page : nullptr;
}

NewspaperWindow::NewspaperWindow() = default;

NewspaperWindow::~NewspaperWindow() = default;

bool NewspaperWindow::initWithFile(const std::string& image) {
    if (!VLSprite::initWithFile(image))
        return false;
    mImageName = image;
    setScale(kStartScale);
    // The scale is relative: a start of 0.1 multiplied by 1 / 0.1 = 10 ends at 1. Both actions
    // share one duration, so growth and spin finish together.
    mShowAnimation = VLSpawn::actions({VLScaleBy::actionWithDuration(kSpinTime, 1 / kStartScale),
                                       VLRotateBy::actionWithDuration(kSpinTime, kSpinAngle)});
    return true;
}

void NewspaperWindow::showAnimation() {
    if (WKLSounds* sounds = WKLSounds::existingInstance())
        sounds->playSFX(kSpinSound, false);
    stopAllActions();
    runAction(mShowAnimation.get());
}

void NewspaperWindow::showNextElement() {
    if (ConversationWindow* conversation = mConversationRef.get())
        conversation->launchNextDialog();
}

void NewspaperWindow::hideAnimation() {
    // There is no closing animation: the page disappears and the conversation hears of it within
    // this call.
    stopAllActions();
    setVisible(false);
    hideAnimationOver();
}

void NewspaperWindow::hideAnimationOver() {
    if (ConversationWindow* conversation = mConversationRef.get())
        conversation->hiddingActionOver(this);
}

void NewspaperWindow::setConversationWindow(ConversationWindow* window) {
    mConversationRef = window;
}
