/*
 * Shows one shared translucent progress box, made on first request and kept in a function-local
 * slot. displayActivity and displayCompleted set the labels and the spinner, then either place the
 * box in the window and fade it in or, when it already has a parent, only bring its opacity back
 * up. displayCompleted also queues a delayed hide on the main queue, which fades the box out and
 * then detaches it. The fades share one action tag and the delayed hide one stored task id, so a
 * new show can drop whatever hide was under way.
 */
#include "sharing/screens/SHRActivityIndicator.h"

#include "engine/actions/VLCallBlock.h"
#include "engine/actions/VLDelayTime.h"
#include "engine/actions/VLFadeTo.h"
#include "engine/actions/VLRepeatForever.h"
#include "engine/actions/VLRotateBy.h"
#include "engine/actions/VLSequence.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/nodes/VLLabelTTF.h"
#include "engine/nodes/VLLayerColor.h"
#include "sharing/screens/ShareStyle.h"

#include <cmath>

namespace {

constexpr const char* kBoldFont = "DejaVu Sans:bold";
constexpr int kFadeTag = 0x5A1;
constexpr int kSpinnerDots = 8;
constexpr float kSpinnerRadius = 14;

// The one box, and whether a test has it fail to be made.
struct IndicatorSlot {
    RefPtr<SHRActivityIndicator> box;
    bool cannotBeMade = false;
};

IndicatorSlot& indicatorSlot() {
    static IndicatorSlot slot;
    return slot;
}

// Eight dots round a circle, fading from white, turned an eighth at a time like the pixel-art spinner. The
// box's opacity reaches the dots through it, so that it fades with the box.
VLNodeRGBA* makeSpinner() {
    VLNodeRGBA* spinner = VLNodeRGBA::node();
    spinner->setCascadeOpacityEnabled(true);
    for (int i = 0; i < kSpinnerDots; ++i) {
        // Sine gives x and cosine gives y, so dot 0 is at the top and dot 2, a quarter turn on, is
        // at x = 14, y = 0. The 3 taken off centres the 6 by 6 square on that point.
        const float angle = static_cast<float>(i) * 2 * static_cast<float>(M_PI) / kSpinnerDots;
        // Falls from 255 for dot 0 to 87 for dot 7 (255 - 168). More than eleven dots would go
        // below 0 and wrap round in the 8-bit cast.
        const auto alpha = static_cast<std::uint8_t>(255 - i * 24);
        VLLayerColor* dot = VLLayerColor::layerWithColor(vlColor4B{255, 255, 255, alpha}, 6, 6);
        dot->setPosition(CGPoint{std::round(kSpinnerRadius * std::sin(angle)) - 3,
                                 std::round(kSpinnerRadius * std::cos(angle)) - 3});
        spinner->addChild(dot);
    }
    // The turn of 45 degrees takes no time and the wait takes 0.1 s, so the spinner jumps instead
    // of gliding and comes full circle in 0.8 s.
    VLActionInterval* step = static_cast<VLActionInterval*>(VLSequence::actions(
        {VLRotateBy::actionWithDuration(0, 360.0f / kSpinnerDots), VLDelayTime::actionWithDuration(0.1f)}));
    spinner->runAction(VLRepeatForever::actionWithAction(step));
    return spinner;
}

} // namespace

SHRActivityIndicator* SHRActivityIndicator::currentIndicator() {
    RefPtr<SHRActivityIndicator>& indicator = indicatorSlot().box;
    if (!indicator) {
        // Read only while the slot is empty: a box made earlier is still returned after the flag
        // is set.
        if (indicatorSlot().cannotBeMade)
            return nullptr;
        auto* made = newAutoreleased<SHRActivityIndicator>();
        if (!made->init())
            return nullptr;
        // This reference keeps the box alive while it is out of the window. A failed init leaves
        // the slot empty, so the next call tries again.
        indicator = made;
    }
    return indicator.get();
}

void SHRActivityIndicator::setCannotBeMadeForTests(bool cannot) {
    indicatorSlot().cannotBeMade = cannot;
}

void SHRActivityIndicator::purgeCurrentIndicator() {
    RefPtr<SHRActivityIndicator>& indicator = indicatorSlot().box;
    if (!indicator)
        return;
    indicator->cancelDelayedHide();
    // A box shown or fading keeps its spinner's endless turn and its fade registered.
    indicator->cleanup();
    indicator->removeFromParent();
    // Comes last because `indicator` is the slot itself, and the calls above go through it.
    indicator = nullptr;
}

SHRActivityIndicator::~SHRActivityIndicator() {
    cancelDelayedHide();
}

bool SHRActivityIndicator::init() {
    if (!VLLayerRGBA::init())
        return false;
    setTouchEnabled(false);
    // Opacity set on the box carries over to its children, so a single fade action covers the
    // background, the labels and the spinner.
    setCascadeOpacityEnabled(true);
    setContentSize(CGSize{kSide, kSide});
    addChild(VLLayerColor::layerWithColor(vlColor4B{0, 0, 0, 128}, kSide, kSide), -1);
    // Invisible at first, so the first show has something to fade in from.
    setOpacity(0);
    setProperRotation();
    return true;
}

void SHRActivityIndicator::setProperRotation(bool) {
    setRotation(0);
}

void SHRActivityIndicator::displayActivity(const std::string& text) {
    setSubMessage(text);
    showSpinner();
    // With no text, setCenterMessage returns before it reaches its own hideSpinner, so the spinner
    // just shown stays.
    setCenterMessage(std::nullopt);
    showOrPersist();
}

void SHRActivityIndicator::displayCompleted(const std::string& text) {
    setCenterMessage(std::string(kCompletedMark));
    setSubMessage(text);
    hideSpinner();
    showOrPersist();
    // Must follow showOrPersist, which cancels any queued hide. The delay of 0.6 s runs alongside
    // the fade-in of 0.3 s, not after it.
    hideAfterDelay();
}

VLLabelTTF* SHRActivityIndicator::makeLabel(float fontSize, float y, float height) {
    VLLabelTTF* label = VLLabelTTF::labelWithString("", kBoldFont, fontSize, CGSize{kSide - 24, height},
                                                    kVLTextAlignmentCenter, kVLVerticalTextAlignmentCenter);
    if (!label)
        return nullptr;
    // The position is then the label's lower left corner. For the sub message, y = 115 and height
    // 30 put it 160 - 115 - 30 = 15 above the bottom edge.
    label->setAnchorPoint(CGPoint{0, 0});
    // Measured from the top, as the box lays its lines out.
    label->setPosition(CGPoint{12, kSide - y - height});
    addChild(label);
    return label;
}

void SHRActivityIndicator::setFittedString(VLLabelTTF* label, const std::string& text, float fontSize) {
    // A long message shrinks to the box's width instead of breaking onto a line the box cuts off.
    label->setFontSize(ShareStyle::fittedFontSize(text, fontSize, true, kSide - 24));
    label->setString(text);
}

void SHRActivityIndicator::setCenterMessage(const std::optional<std::string>& text) {
    if (!text) {
        if (_centerMessageLabel)
            _centerMessageLabel->removeFromParent();
        _centerMessageLabel = nullptr;
        return;
    }
    if (!_centerMessageLabel)
        _centerMessageLabel = makeLabel(kCenterFontSize, std::round(kSide / 2 - 25), 50);
    if (_centerMessageLabel)
        setFittedString(_centerMessageLabel.get(), *text, kCenterFontSize);
    // The spinner and the centre text share the middle of the box, so setting a text removes the
    // spinner even if no label could be made.
    hideSpinner();
}

void SHRActivityIndicator::setSubMessage(const std::optional<std::string>& text) {
    if (!text) {
        if (_subMessageLabel)
            _subMessageLabel->removeFromParent();
        _subMessageLabel = nullptr;
        return;
    }
    if (!_subMessageLabel)
        _subMessageLabel = makeLabel(kSubFontSize, kSide - 45, 30);
    if (_subMessageLabel)
        setFittedString(_subMessageLabel.get(), *text, kSubFontSize);
}

void SHRActivityIndicator::showSpinner() {
    if (!_spinner) {
        _spinner = makeSpinner();
        _spinner->setPosition(CGPoint{std::round(kSide / 2), std::round(kSide / 2)});
    }
    if (!_spinner->parent()) {
        addChild(_spinner.get());
        // As faded as the box it joins.
        _spinner->updateDisplayedOpacity(displayedOpacity());
    }
}

void SHRActivityIndicator::hideSpinner() {
    // Stopped and forgotten: nothing turns where nothing shows, and the next spinner is made anew.
    if (_spinner)
        _spinner->removeFromParentAndCleanup(true);
    _spinner = nullptr;
}

// A box that is fading out still has its parent, so it is brought back from its present opacity
// and not placed anew.
void SHRActivityIndicator::showOrPersist() {
    if (parent())
        persist();
    else
        show();
}

void SHRActivityIndicator::placeInWindow() {
    VLDirector* director = VLDirector::sharedDirector();
    VLNode* window = director->notificationNode() ? director->notificationNode() : director->runningScene();
    if (!window || parent() == window)
        return;
    // No cleanup, so that actions already running, such as the spinner's turn, outlast the change
    // of parent.
    removeFromParentAndCleanup(false);
    const CGSize size = director->winSize();
    setPosition(CGPoint{std::round(size.width / 2 - kSide / 2), std::round(size.height / 2 - kSide / 2)});
    window->addChild(this, 1000);
}

void SHRActivityIndicator::show() {
    placeInWindow();
    cancelDelayedHide();
    // A running hide has this tag too. Stopping it also drops its closing call to hidden(), which
    // would otherwise follow a fade that competes with this one.
    stopActionByTag(kFadeTag);
    VLAction* fade = VLFadeTo::actionWithDuration(static_cast<float>(kShowDuration), 255);
    fade->setTag(kFadeTag);
    runAction(fade);
}

void SHRActivityIndicator::persist() {
    cancelDelayedHide();
    stopActionByTag(kFadeTag);
    VLAction* fade = VLFadeTo::actionWithDuration(static_cast<float>(kPersistDuration), 255);
    fade->setTag(kFadeTag);
    runAction(fade);
}

void SHRActivityIndicator::hide() {
    stopActionByTag(kFadeTag);
    VLAction* fade = VLSequence::actionOne(VLFadeTo::actionWithDuration(static_cast<float>(kHideDuration), 0),
                                           VLCallBlock::actionWithBlock([this] { hidden(); }));
    fade->setTag(kFadeTag);
    runAction(fade);
}

void SHRActivityIndicator::hideAfterDelay() {
    cancelDelayedHide();
    // Weak, so a queued task neither keeps the box alive nor touches one already destroyed.
    WeakRef<SHRActivityIndicator> box(this);
    _delayedHide = platform::DispatchQueue::main().after(kHideDelay, [box] {
        if (SHRActivityIndicator* indicator = box.get()) {
            // The task has fired, so its id is forgotten before the fade starts and
            // isHideScheduled answers false from here on.
            indicator->_delayedHide.reset();
            indicator->hide();
        }
    });
}

void SHRActivityIndicator::hidden() {
    if (opacity() != 0)
        return;
    // The spinner goes with its box.
    hideSpinner();
    // Only the window lets go: the slot still holds the box, ready for the next show.
    removeFromParentAndCleanup(false);
}

void SHRActivityIndicator::cancelDelayedHide() {
    if (_delayedHide)
        platform::DispatchQueue::main().cancel(*_delayedHide);
    _delayedHide.reset();
}
