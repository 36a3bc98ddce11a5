/*
 * Lays out one page of text as a bitmap-font label, hides its letters and uncovers them one by one
 * from a scheduled step. The reveal ends either in animText, when the letters run out, or in
 * stopAnimText, when it is cut short; both clear the animating flag, set the marker and remove the
 * schedule. The marker follows the value showNextImage has left by then, so that call must come
 * before the reveal ends.
 */
#include "story/DialogElement.h"

#include "app/settings/GlobalSettings.h"
#include "app/sounds/WKLSounds.h"
#include "engine/actions/VLActionEase.h"
#include "engine/actions/VLBlink.h"
#include "engine/actions/VLEaseRateAction.h"
#include "engine/actions/VLFadeIn.h"
#include "engine/actions/VLRepeatForever.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/nodes/VLDrawNode.h"
#include "engine/nodes/VLLabelBMFont.h"

#include <algorithm>
#include <array>

namespace {

float deviceScale() {
    return GlobalSettings::sharedInstance()->isOnIpad() ? 2.0f : 1.0f;
}

} // namespace

DialogElement* DialogElement::elementWithTxt(const std::string& text, CGPoint textOrigin) {
    auto* page = newAutoreleased<DialogElement>();
    return page->initWithTxt(text, textOrigin) ? page : nullptr;
}

DialogElement::DialogElement() = default;

// Defined here, where the label and draw node types held by the members are complete; the header
// just declares their names.
DialogElement::~DialogElement() = default;

bool DialogElement::initWithTxt(const std::string& text, CGPoint textOrigin) {
    if (!VLSprite::init())
        return false;
    const float k = deviceScale();
    // Lets a fade run on the page reach its label and marker.
    setCascadeOpacityEnabled(true);
    const float screenWidth = VLDirector::sharedDirector()->winSize().width;
    mText = VLLabelBMFont::labelWithString(text, kFont, screenWidth - 20 * k, kVLTextAlignmentCenter);
    if (!mText)
        return false;
    mText->setAnchorPoint({0, 1});
    mText->setPosition(textOrigin);
    addChild(mText.get());
    // The printed letters in reading order: a wrapped label keeps the letters of its unwrapped text hidden.
    mText->sortAllChildren();
    for (const RefPtr<VLNode>& child : mText->children())
        if (auto* letter = dynamic_cast<VLSprite*>(child.get()); letter && letter->visible()) {
            // Hidden through opacity, not visibility, so that a fade-in can bring the letter up.
            letter->setOpacity(0);
            mLetters.emplace_back(letter);
        }
    const CGSize textSize = mText->contentSize();
    // DialogWindow::addDialogElement reads this height to size the band.
    setContentSize(textSize);

    mNextTriangle = VLDrawNode::node();
    if (mNextTriangle) {
        // Two corners above and one below: the triangle points down, 10 points wide and high on a
        // phone.
        const std::array<CGPoint, 3> corners{CGPoint{-5 * k, 5 * k}, CGPoint{5 * k, 5 * k},
                                             CGPoint{0, -5 * k}};
        mNextTriangle->drawPolyWithVerts(corners.data(), corners.size(), {1, 1, 1, 1}, 0, {0, 0, 0, 0});
        mNextTriangle->setAnchorPoint({1, 0});
        // Right of the text's widest line, but never past the screen's edge: a line the width of the screen
        // would push it off. It stands below the text, so it covers no letter.
        const float x = std::min(textSize.width + 20 * k, screenWidth - 10 * k);
        // On a phone screen 480 wide, text 300 wide puts it at x = 320, and text 460 wide at 470
        // instead of 480. With the text's top at -30 and a height of 40, y is -80.
        mNextTriangle->setPosition({x, textOrigin.y - textSize.height - 10 * k});
        mNextTriangle->setVisible(false);
        addChild(mNextTriangle.get());
    }
    // The dots and the triangle are optional: failing to make either one does not fail the page.
    mLabelNext = VLLabelBMFont::labelWithString(". . .", kFont);
    if (mLabelNext) {
        const CGPoint triangle =
            mNextTriangle ? mNextTriangle->position() : CGPoint{textSize.width + 20 * k, 0};
        mLabelNext->setAnchorPoint({1, 0});
        mLabelNext->setScale(0.8f);
        mLabelNext->setPosition({triangle.x - 8 * k, triangle.y - 5 * k});
        mLabelNext->setVisible(false);
        addChild(mLabelNext.get());
    }
    return true;
}

int DialogElement::letterCount() const {
    return static_cast<int>(mLetters.size());
}

// May be called before the page has a parent, as DialogWindow::showElementAt does. The flag is set
// at once, so a tap before the first letter already counts as a tap on a rolling page.
void DialogElement::startAnimText() {
    mIsAnimating = true;
    mLetterAnimIdx = 0;
    schedule(&DialogElement::animText, kLetterInterval);
}

// The end is noticed one step after the last letter: a page of 3 letters uses three steps for them
// and a fourth to show the marker. A page with no letters ends on its first step, without a blip.
void DialogElement::animText(float) {
    if (mLetterAnimIdx >= letterCount()) {
        mIsAnimating = false;
        nextElementAnim(mShowNextImg);
        unschedule(&DialogElement::animText);
        return;
    }
    if (WKLSounds* sounds = WKLSounds::existingInstance())
        sounds->playSFXWithPitch(1.0f, kBlipGain, kBlipSound, false);
    // An ease-in without a rate: the letter is opaque from the action's first step.
    VLSprite* letter = mLetters[static_cast<std::size_t>(mLetterAnimIdx)].get();
    letter->runAction(VLEaseIn::actionWithAction(VLFadeIn::actionWithDuration(kLetterInterval), 0));
    ++mLetterAnimIdx;
}

void DialogElement::stopAnimText() {
    for (const RefPtr<VLSprite>& letter : mLetters) {
        // Stopped before the opacity is set, or a fade still running could overwrite it.
        letter->stopAllActions();
        letter->setOpacity(255);
    }
    mIsAnimating = false;
    nextElementAnim(mShowNextImg);
    unschedule(&DialogElement::animText);
}

void DialogElement::nextElementAnim(bool show) {
    if (mLabelNext)
        mLabelNext->setVisible(show);
    if (!mNextTriangle)
        return;
    mNextTriangle->setVisible(show);
    // Clears an earlier blink first, so repeated calls do not pile up blinking actions.
    mNextTriangle->stopAllActions();
    if (show)
        mNextTriangle->runAction(
            VLRepeatForever::actionWithAction(VLBlink::actionWithDuration(kMarkerBlinkTime, kMarkerBlinks)));
}

void DialogElement::show(bool) {
    stopAllActions();
}
