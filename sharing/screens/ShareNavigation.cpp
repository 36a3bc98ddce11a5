/*
 * Draws a bar over a stack of pages and animates the change from one page to the next. A push or
 * pop first ends a slide still under way, then lets the base class change the stack, and only then
 * rebuilds the bar and starts the new slide. The leaving page is held in _outgoing until its slide
 * ends, which is also what marks a slide as running. Taps and keys meet in pressLeftButton and
 * pressRightButton, which run the top page's own action or, on the left, pop.
 */
#include "sharing/screens/ShareNavigation.h"

#include "engine/actions/VLCallBlock.h"
#include "engine/actions/VLMoveBy.h"
#include "engine/actions/VLSequence.h"
#include "engine/core/input/VLTouchDispatcher.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/nodes/VLLabelTTF.h"
#include "engine/nodes/VLLayerColor.h"
#include "sharing/core/SHRHelpers.h"
#include "sharing/screens/ShareScreenSize.h"
#include "sharing/screens/ShareStyle.h"

#include <cmath>

namespace {

constexpr int kSlideTag = 0x5e1d;
constexpr float kBarButtonHeight = 22;
constexpr float kButtonPadding = 10;
constexpr float kButtonFont = 12;

} // namespace

ShareNavigation* ShareNavigation::navigationWithRootViewController(SHRViewController* root) {
    auto* navigation = newAutoreleased<ShareNavigation>();
    // Pushing the root draws the bar by way of slide(); without a root it has to be laid out here.
    if (root)
        navigation->pushViewController(root);
    else
        navigation->layOutBar();
    return navigation;
}

void ShareNavigation::install() {
    SHRNavigationController::setMaker([] { return navigationWithRootViewController(nullptr); });
}

void ShareNavigation::pushViewController(SHRViewController* controller) {
    if (!controller)
        return;
    // There is a single _outgoing: a second slide started over a running one would lose track of
    // the earlier page and leave it attached.
    finishSlide();
    SHRViewController* covered = topViewController();
    SHRNavigationController::pushViewController(controller);
    slide(controller, covered, true);
    if (covered)
        covered->viewDidDisappear();
}

RefPtr<SHRViewController> ShareNavigation::popViewController() {
    finishSlide();
    // The reference keeps the page alive once the stack has let go of it.
    RefPtr<SHRViewController> popped = SHRNavigationController::popViewController();
    if (!popped)
        return nullptr;
    slide(topViewController(), popped.get(), false);
    popped->viewDidDisappear();
    return popped;
}

void ShareNavigation::slide(SHRViewController* incoming, SHRViewController* outgoing, bool forward) {
    const float width = shareScreenSize().width;
    layOutBar();
    // A page uncovered by a pop was detached when it was covered, so it has to be added again.
    if (incoming && !incoming->parent())
        addChild(incoming);
    // With no page to move out, or while this node is not running, the pages swap at once. The old
    // one is detached without cleanup because a later pop may show it again.
    if (!outgoing || !isRunning()) {
        if (outgoing)
            outgoing->removeFromParentAndCleanup(false);
        if (incoming)
            incoming->setPosition(CGPoint{0, 0});
        return;
    }
    // Forward: the new page comes from the right and pushes the old one out to the left; back, the reverse.
    _outgoing = outgoing;
    const auto duration = static_cast<float>(kSlideDuration);
    if (incoming) {
        // In a 480 wide window a push moves the new page from 480 to 0 and the old one from 0 to
        // -480; a pop starts the new one at -480 and sends the old one to 480.
        incoming->setPosition(CGPoint{forward ? width : -width, 0});
        VLAction* move = VLMoveTo::actionWithDuration(duration, CGPoint{0, 0});
        move->setTag(kSlideTag);
        incoming->runAction(move);
    }
    // The outgoing page's action ends the slide. It refers to the navigation weakly, since whoever
    // holds the page may keep it longer than the navigation lives.
    VLAction* away =
        VLSequence::actionOne(VLMoveTo::actionWithDuration(duration, CGPoint{forward ? -width : width, 0}),
                              VLCallBlock::actionWithBlock([weak = WeakRef<ShareNavigation>(this)] {
                                  if (ShareNavigation* navigation = weak.get())
                                      navigation->finishSlide();
                              }));
    away->setTag(kSlideTag);
    outgoing->runAction(away);
}

void ShareNavigation::finishSlide() {
    if (!_outgoing)
        return;
    // Emptying the member first makes a nested call return at once, and the local reference keeps
    // the page alive while it is detached.
    const RefPtr<SHRViewController> outgoing = std::move(_outgoing);
    _outgoing = nullptr;
    outgoing->stopActionByTag(kSlideTag);
    outgoing->removeFromParentAndCleanup(false);
    outgoing->setPosition(CGPoint{0, 0});
    if (SHRViewController* top = topViewController()) {
        top->stopActionByTag(kSlideTag);
        top->setPosition(CGPoint{0, 0});
    }
}

std::string ShareNavigation::barTitle() const {
    const SHRViewController* top = topViewController();
    return top ? top->title() : std::string();
}

std::string ShareNavigation::leftButtonTitle() const {
    const SHRViewController* top = topViewController();
    if (!top)
        return {};
    if (top->leftBarButton())
        return top->leftBarButton()->title;
    if (viewControllers().size() < 2)
        return {};
    // With pages titled "Share" and "Friends", the back button on the second reads "Share".
    const std::string& previous = viewControllers()[viewControllers().size() - 2]->title();
    return previous.empty() ? SHRLocalizedText("Back") : previous;
}

std::string ShareNavigation::rightButtonTitle() const {
    const SHRViewController* top = topViewController();
    return top && top->rightBarButton() ? top->rightBarButton()->title : std::string();
}

bool ShareNavigation::isRightButtonEnabled() const {
    const SHRViewController* top = topViewController();
    return top && top->rightBarButton() && top->rightBarButton()->enabled;
}

bool ShareNavigation::pressLeftButton() {
    SHRViewController* top = topViewController();
    if (!top)
        return false;
    // The action or the pop may drop the last other reference to this navigation; this one keeps
    // it until the method returns.
    const RefPtr<ShareNavigation> self(this);
    if (const std::optional<SHRBarButton>& button = top->leftBarButton()) {
        // A disabled button of the page's own also blocks going back: the pop below is not
        // reached.
        if (!button->enabled)
            return false;
        // A copy: the action may replace the button it belongs to.
        if (const std::function<void()> action = button->action)
            action();
        return true;
    }
    return popViewController() != nullptr;
}

bool ShareNavigation::pressRightButton() {
    SHRViewController* top = topViewController();
    if (!top || !top->rightBarButton() || !top->rightBarButton()->enabled)
        return false;
    const RefPtr<ShareNavigation> self(this);
    if (const std::function<void()> action = top->rightBarButton()->action)
        action();
    return true;
}

bool ShareNavigation::controlEvent(bool pressed, int button) {
    const RefPtr<ShareNavigation> self(this);
    // The page is offered presses and releases alike; the bar acts on presses only, so one key
    // stroke presses a button once.
    if (SHRViewController* top = topViewController(); top && top->controlEvent(pressed, button))
        return true;
    if (!pressed)
        return false;
    if (button == ShareStyle::kB || button == ShareStyle::kPause)
        return pressLeftButton();
    if (button == kX)
        return pressRightButton();
    return false;
}

bool ShareNavigation::handleEvent(const SDL_Event& event) {
    const RefPtr<ShareNavigation> self(this);
    SHRViewController* top = topViewController();
    return top && top->handleEvent(event);
}

bool ShareNavigation::hasTextFocus() const {
    const SHRViewController* top = topViewController();
    return top && top->hasTextFocus();
}

// Only the top page is told: those beneath heard it when a push covered them.
void ShareNavigation::viewDidDisappear() {
    if (SHRViewController* top = topViewController())
        top->viewDidDisappear();
}

// A covered page's change needs no redraw now, because the pop that uncovers it rebuilds the bar.
void ShareNavigation::pageItemsChanged(SHRViewController* page) {
    if (page == topViewController())
        layOutBar();
}

void ShareNavigation::setNavigationBarTint(std::string tint) {
    SHRNavigationController::setNavigationBarTint(std::move(tint));
    layOutBar();
}

void ShareNavigation::layOutBar() {
    const CGSize window = shareScreenSize();
    setContentSize(window);
    if (_bar)
        _bar->removeFromParent();
    _bar = nullptr;
    // Cleared before the early returns, so a hidden bar leaves no area that still answers taps.
    _leftRect = CGRect{};
    _rightRect = CGRect{};
    const SHRViewController* top = topViewController();
    if (top && !top->showsNavigationBar())
        return;
    // A tint that does not parse gives no colour, and the bar takes its plain look.
    const std::optional<vlColor4B> tint = ShareStyle::colorFromString(navigationBarTint());
    _bar = tint ? ShareStyle::box(ShareStyle::Box::TintBar, CGSize{window.width, kBarHeight}, tint)
                : ShareStyle::box(ShareStyle::Box::Bar, CGSize{window.width, kBarHeight});
    if (!_bar)
        return;
    _bar->setPosition(CGPoint{0, window.height - kBarHeight});
    addChild(_bar.get(), 10);
    const float middle = std::round(kBarHeight / 2);
    if (VLLabelTTF* title = ShareStyle::label(barTitle(), 15, true, ShareStyle::barInk())) {
        title->setAnchorPoint(CGPoint{0.5f, 0.5f});
        title->setPosition(CGPoint{std::round(window.width / 2), middle});
        _bar->addChild(title, 1);
    }
    // Draws one button and returns its rect in the bar's space, empty when no label could be made.
    // A 40 wide label makes a button 60 wide, at x 6 on the left or, in a 480 wide window, at 414
    // on the right.
    const auto button = [this, middle, &tint](const std::string& text, bool right, bool enabled, bool done) {
        VLLabelTTF* label = ShareStyle::label(text, kButtonFont, true,
                                              enabled ? ShareStyle::barInk() : ShareStyle::paleInk());
        if (!label)
            return CGRect{};
        const float width = std::round(label->contentSize().width + 2 * kButtonPadding);
        const float x = right ? shareScreenSize().width - 6 - width : 6;
        const CGRect rect{{x, std::round(middle - kBarButtonHeight / 2)}, {width, kBarButtonHeight}};
        VLNode* box = done && enabled ? ShareStyle::box(ShareStyle::Box::Button, rect.size)
                      : tint          ? ShareStyle::box(ShareStyle::Box::TintBarButton, rect.size, tint)
                                      : ShareStyle::box(ShareStyle::Box::BarButton, rect.size);
        if (box) {
            box->setPosition(rect.origin);
            _bar->addChild(box, 1);
        }
        if (done && enabled)
            label->setColor(ShareStyle::ink());
        label->setPosition(CGPoint{x + kButtonPadding, middle});
        _bar->addChild(label, 2);
        return rect;
    };
    const float barBottom = window.height - kBarHeight;
    if (const std::string left = leftButtonTitle(); !left.empty()) {
        // A non-empty title means there is a top page, so top is not null here. The automatic back
        // button has no item of its own and counts as enabled.
        const bool enabled = !top->leftBarButton() || top->leftBarButton()->enabled;
        _leftRect = button(left, false, enabled, false);
        // Touches are tested in this node's space, not the bar's: in a 320 high window the bar
        // starts at 288, so a y of 5 becomes 293.
        _leftRect.origin.y += barBottom;
    }
    if (const std::string right = rightButtonTitle(); !right.empty()) {
        _rightRect = button(right, true, isRightButtonEnabled(), top->rightBarButton()->done);
        _rightRect.origin.y += barBottom;
    }
}

ShareNavigation::BarButton ShareNavigation::barButtonAt(CGPoint local) const {
    // A finger is wider than the drawn button: the whole height of the bar counts.
    const auto inside = [&local](const CGRect& rect) {
        // Zero width marks a missing button. With a rect at y 293, touches from 287 upwards count.
        return rect.size.width > 0 && local.x >= rect.origin.x - 4 &&
               local.x <= rect.origin.x + rect.size.width + 4 && local.y >= rect.origin.y - 6;
    };
    if (inside(_leftRect))
        return BarButton::Left;
    if (inside(_rightRect))
        return BarButton::Right;
    return BarButton::None;
}

void ShareNavigation::onEnter() {
    SHRNavigationController::onEnter();
    // The window's size may differ from the one the bar was built for.
    layOutBar();
    if (VLTouchDispatcher* dispatcher = VLDirector::sharedDirector()->touchDispatcher())
        dispatcher->addTargetedDelegate(this, ShareStyle::kScreenTouchPriority, true);
}

void ShareNavigation::onExit() {
    if (VLTouchDispatcher* dispatcher = VLDirector::sharedDirector()->touchDispatcher())
        dispatcher->removeDelegate(this);
    // A slide cut short is completed here, so the leaving page is not kept in _outgoing or left
    // half way across.
    finishSlide();
    SHRNavigationController::onExit();
}

bool ShareNavigation::vlTouchBegan(VLTouch* touch, VLEvent*) {
    _touched = barButtonAt(convertTouchToNodeSpace(touch));
    // Every touch the pages left is the screen's: none reaches the game under it.
    return true;
}

void ShareNavigation::vlTouchEnded(VLTouch* touch, VLEvent*) {
    // Reset before the press, so that nothing the action does finds a stale button. A finger that
    // slid off its button presses nothing.
    const BarButton touched = _touched;
    _touched = BarButton::None;
    if (touched == BarButton::None || barButtonAt(convertTouchToNodeSpace(touch)) != touched)
        return;
    if (touched == BarButton::Left)
        pressLeftButton();
    else
        pressRightButton();
}
