/*
 * Shows an overlay with an indicator and up to two lines of text on a rounded black box, by itself
 * or for as long as a background task runs. Text, mode and progress are stored on the calling
 * thread, and the node work they cause goes to the main thread. startTask runs the work on a
 * thread of its own, whose end queues cleanUp, which hides the overlay. Showing and hiding pass
 * through optional timers, then a tagged fade that drives setAlpha; a completed hide ends in done.
 */
#include "ui/widgets/hud/ProgressHUD.h"

#include "engine/actions/VLCallFuncQV.h"
#include "engine/actions/VLScaleTo.h"
#include "engine/actions/VLSequence.h"
#include "engine/actions/VLSpawn.h"
#include "engine/core/base/VLException.h"
#include "engine/core/input/VLTouchDispatcher.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/core/scene/VLRGBAProtocol.h"
#include "engine/nodes/VLLabelTTF.h"
#include "platform/core/AutoreleasePool.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Log.h"
#include "platform/core/ThreadHooks.h"
#include "ui/widgets/hud/ActivityIndicatorView.h"
#include "ui/widgets/hud/RoundProgressView.h"
#include "ui/widgets/hud/TranslucentDrawNode.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <numbers>
#include <thread>

using platform::DispatchQueue;
using platform::Log;

namespace {

// A rectangle in the view's bounds as the overlay lays it out: from the top left, y growing downwards.
struct TopDownRect {
    float x = 0, y = 0, width = 0, height = 0;
};

// Puts `node` (anchored at its centre) where `rect` is, in a view `viewHeight` high.
void placeHudNode(VLNode* node, const TopDownRect& rect, float viewHeight) {
    // Flips to the engine's upward y: in a view 480 high, a rect at y 221 and 37 high gets its
    // centre at 480 - 239.5 = 240.5.
    if (node)
        node->setPosition({rect.x + rect.width / 2, viewHeight - (rect.y + rect.height / 2)});
}

// The label's text in its font, measured whole; then, when it is wider than the view less two margins,
// laid out at the view's width less four margins and cut off with an ellipsis.
CGSize fitLabel(VLLabelTTF* label, const std::string& text, const ProgressHUD::Font& font, float viewWidth,
                float margin) {
    // Back to no fixed box first: otherwise contentSize below would give the box of an earlier
    // layout, not the natural size of the new text.
    label->setDimensions({0, 0});
    label->setFontName(font.name);
    label->setFontSize(font.size);
    label->setString(text);
    CGSize size = label->contentSize();
    if (size.width > viewWidth - 2 * margin) {
        // With a view 320 wide and a margin of 20, a text up to 280 stays whole; one of 300 is cut
        // to 320 - 80 = 240. The height stays that of the uncut text.
        size.width = std::max(viewWidth - 4 * margin, 0.0f);
        label->setDimensions(size);
    }
    return size;
}

} // namespace

ProgressHUD::ProgressHUD() = default;
ProgressHUD::~ProgressHUD() {
    // The thread lets go of the overlay only as its last step; the last release may be its own.
    if (_taskThread.joinable()) {
        // A thread that joins itself gets an exception from std::thread, and one thrown in a
        // destructor ends the program.
        if (_taskThread.get_id() == std::this_thread::get_id())
            _taskThread.detach();
        else
            _taskThread.join();
    }
}

bool ProgressHUD::initWithView(VLNode* view) {
    if (!view)
        throw VLException(kViewIsNilException, kViewIsNilReason);
    return initWithFrame({{0, 0}, view->contentSize()});
}

bool ProgressHUD::initWithWindow(VLNode* window) {
    return initWithView(window);
}

bool ProgressHUD::initWithFrame(CGRect frame) {
    setContentSize(frame.size);
    setAnchorPoint({0.5f, 0.5f});
    setPosition({frame.origin.x + frame.size.width / 2, frame.origin.y + frame.size.height / 2});
    _box = TranslucentDrawNode::node();
    if (!_box)
        return false;
    addChild(_box.get(), -1);
    _label = VLLabelTTF::labelWithString("", mLabelFont.name, mLabelFont.size, {0, 0}, kVLTextAlignmentCenter,
                                         kVLLineBreakModeTailTruncation);
    _detailsLabel = VLLabelTTF::labelWithString("", mDetailsLabelFont.name, mDetailsLabelFont.size, {0, 0},
                                                kVLTextAlignmentCenter, kVLLineBreakModeTailTruncation);
    // Comes before updateIndicators, which hands the new indicator the alpha set here; otherwise
    // it would not start hidden with the rest.
    setAlpha(0);
    scheduleUpdate();
    updateIndicators();
    layoutSubviews();
    return true;
}

// ---- Adding to a view

ProgressHUD* ProgressHUD::showHUDAddedTo(VLNode* view, bool animated) {
    auto* hud = newAutoreleased<ProgressHUD>();
    if (!hud->initWithView(view))
        return nullptr;
    // Above the view's other children, as a view added last is.
    int z = 0;
    for (const RefPtr<VLNode>& child : view->children())
        z = std::max(z, child->zOrder());
    view->addChild(hud, z);
    hud->show(animated);
    return hud;
}

bool ProgressHUD::hideHUDForView(VLNode* view, bool animated) {
    if (!view)
        return false;
    // The overlay added last wins, whatever its z. A view can hold several, and one call hides one
    // of them.
    ProgressHUD* last = nullptr;
    for (const RefPtr<VLNode>& child : view->children())
        if (auto* hud = dynamic_cast<ProgressHUD*>(child.get());
            hud && (!last || hud->orderOfArrival() > last->orderOfArrival()))
            last = hud;
    if (!last)
        return false;
    last->setRemoveFromSuperViewOnHide(true);
    last->hide(animated);
    return true;
}

// ---- Settings from any thread

void ProgressHUD::onMainThread(std::function<void(ProgressHUD&)> apply) {
    if (DispatchQueue::isMainThread()) {
        apply(*this);
        return;
    }
    // Held weakly: a setting still queued must not keep the overlay alive, and is dropped when the
    // overlay has gone.
    DispatchQueue::main().async([hud = WeakRef<ProgressHUD>(this), apply = std::move(apply)] {
        if (ProgressHUD* alive = hud.get())
            apply(*alive);
    });
}

void ProgressHUD::setMode(int mode) {
    const int current = _mode.load();
    if (mode == current && current != kModeIndeterminate)
        return;
    // Stored before the main thread is asked, since updateIndicators reads the mode again there;
    // after several quick changes each rebuild uses the newest.
    _mode.store(mode);
    onMainThread([](ProgressHUD& hud) {
        hud.updateIndicators();
        hud.layoutSubviews();
    });
}

std::string ProgressHUD::labelText() const {
    const std::lock_guard lock(_textMutex);
    return mLabelText;
}

void ProgressHUD::setLabelText(const std::string& text) {
    storeText(mLabelText, text);
}

std::string ProgressHUD::detailsLabelText() const {
    const std::lock_guard lock(_textMutex);
    return mDetailsLabelText;
}

void ProgressHUD::setDetailsLabelText(const std::string& text) {
    storeText(mDetailsLabelText, text);
}

void ProgressHUD::storeText(std::string& line, const std::string& text) {
    {
        // The lock ends before onMainThread: on the main thread layoutSubviews runs at once and
        // locks the same mutex through labelText, so one thread would otherwise take it twice.
        const std::lock_guard lock(_textMutex);
        if (text == line)
            return;
        line = text;
    }
    onMainThread([](ProgressHUD& hud) { hud.layoutSubviews(); });
}

void ProgressHUD::setProgress(float progress) {
    // Kept in every mode, so that a pie made later by updateIndicators starts from the latest
    // value.
    _progress.store(progress);
    if (_mode.load() != kModeDeterminate)
        return;
    onMainThread([](ProgressHUD& hud) {
        // The indicator may have been replaced before this runs, so its type is checked and the
        // newest value is read.
        if (auto* pie = dynamic_cast<RoundProgressView*>(hud._indicator.get()))
            pie->setProgress(hud.progress());
    });
}

// ---- Indicator, layout and box

void ProgressHUD::updateIndicators() {
    // The current custom view comes off without cleanup, so that it can be put back with its
    // actions intact; a built-in indicator is thrown away.
    if (VLNode* old = _indicator.get())
        old->removeFromParentAndCleanup(old != _customView.get());
    _indicator = nullptr;
    const int mode = _mode.load();
    if (mode == kModeCustomView && _customView) {
        _indicator = _customView;
    } else if (mode == kModeDeterminate) {
        if (RoundProgressView* pie = RoundProgressView::view()) {
            pie->setProgress(progress());
            _indicator = pie;
        }
    } else if (ActivityIndicatorView* spinner = ActivityIndicatorView::indicator()) {
        // Also the case for a custom mode without a view.
        spinner->startAnimating();
        _indicator = spinner;
    }
    VLNode* indicator = _indicator.get();
    if (!indicator)
        return;
    // A node of the caller's may still sit on another parent.
    if (indicator->parent())
        indicator->removeFromParentAndCleanup(false);
    indicator->setAnchorPoint({0.5f, 0.5f});
    addChild(indicator);
    // A new child has missed the earlier setAlpha calls and would show at full strength in a
    // half-faded overlay.
    if (auto* rgba = dynamic_cast<VLRGBAProtocol*>(indicator))
        rgba->updateDisplayedOpacity(static_cast<std::uint8_t>(std::lround(_alpha * 255)));
}

void ProgressHUD::layoutSubviews() {
    const CGSize view = contentSize();
    const CGSize indicatorSize = _indicator ? _indicator->contentSize() : CGSize{};
    mWidth = indicatorSize.width + 2 * mMargin;
    mHeight = indicatorSize.height + 2 * mMargin;
    TopDownRect indicator{std::floor((view.width - indicatorSize.width) / 2) + mXOffset,
                          std::floor((view.height - indicatorSize.height) / 2) + mYOffset,
                          indicatorSize.width, indicatorSize.height};
    const std::string text = labelText();
    const std::string details = detailsLabelText();
    const std::uint8_t shown = static_cast<std::uint8_t>(std::lround(_alpha * 255));
    auto showLabel = [&](VLLabelTTF* label, bool wanted) {
        if (!label)
            return false;
        if (!wanted) {
            if (label->parent() == this)
                removeChild(label, false);
            return false;
        }
        if (label->parent() != this) {
            addChild(label);
            label->updateDisplayedOpacity(shown);
        }
        return true;
    };

    TopDownRect line;
    if (showLabel(_label.get(), !text.empty())) {
        const CGSize size = fitLabel(_label.get(), text, mLabelFont, view.width, mMargin);
        mWidth = std::max(mWidth, size.width + 2 * mMargin);
        mHeight += size.height + kLinePadding;
        // The box grows by the line's height plus the padding, so the indicator moves up by half
        // of that to keep the whole centred. With a view 480 high, an indicator of 37, padding 4,
        // no offset and a title 20 high, it goes from 221 to 209, and the title starts at 209 + 37
        // + 4 = 250.
        indicator.y -= std::floor(size.height / 2 + kLinePadding / 2);
        line = {std::floor((view.width - size.width) / 2) + mXOffset,
                std::floor(indicator.y + indicator.height + kLinePadding), size.width, size.height};

        // Details are shown only under a title; without one they are taken off in the branch
        // below.
        if (showLabel(_detailsLabel.get(), !details.empty())) {
            const CGSize detailsSize =
                fitLabel(_detailsLabel.get(), details, mDetailsLabelFont, view.width, mMargin);
            mWidth = std::max(mWidth, detailsSize.width + 2 * mMargin);
            mHeight += detailsSize.height + kLinePadding;
            // Continuing the example, details 16 high move both up by 10: the indicator to 199,
            // the title to 240, and the details start at 240 + 20 + 4 = 264.
            const float up = std::floor(detailsSize.height / 2 + kLinePadding / 2);
            indicator.y -= up;
            line.y -= up;
            const TopDownRect detailsLine{std::floor((view.width - detailsSize.width) / 2) + mXOffset,
                                          line.y + line.height + kLinePadding, detailsSize.width,
                                          detailsSize.height};
            placeHudNode(_detailsLabel.get(), detailsLine, view.height);
        }
        placeHudNode(_label.get(), line, view.height);
    } else {
        showLabel(_detailsLabel.get(), false);
    }
    placeHudNode(_indicator.get(), indicator, view.height);
    drawBox();
}

void ProgressHUD::drawBox() {
    if (!_box)
        return;
    const CGSize view = contentSize();
    const float left = (view.width - mWidth) / 2 + mXOffset;
    // The top edge, measured downwards as in the layout, becomes a bottom edge measured upwards,
    // so a positive mYOffset moves the box down with its contents. A view 480 high and a box 121
    // high give 480 - 179.5 - 121 = 179.5.
    const float bottom = view.height - ((view.height - mHeight) / 2 + mYOffset) - mHeight;
    // At most half of either side, or the arcs of a small box would overlap.
    const float radius = std::min({kCornerRadius, mWidth / 2, mHeight / 2});
    // Each corner a quarter circle of a few steps, counter-clockwise from the lower right.
    constexpr int kSteps = 6;
    std::array<CGPoint, 4 * (kSteps + 1)> corners{};
    const std::array<CGPoint, 4> centers{{{left + mWidth - radius, bottom + radius},
                                          {left + mWidth - radius, bottom + mHeight - radius},
                                          {left + radius, bottom + mHeight - radius},
                                          {left + radius, bottom + radius}}};
    std::size_t n = 0;
    for (std::size_t corner = 0; corner < centers.size(); ++corner)
        for (int step = 0; step <= kSteps; ++step) {
            // Corner 0 runs from -90 to 0 degrees and corner 3 from 180 to 270, in steps of 15.
            // Both ends of each arc are kept, seven points a corner, and the straight sides are
            // the joins between arcs.
            const float angle = std::numbers::pi_v<float> / 2 *
                                (static_cast<float>(corner) - 1 + static_cast<float>(step) / kSteps);
            corners[n++] = {centers[corner].x + radius * std::cos(angle),
                            centers[corner].y + radius * std::sin(angle)};
        }
    _box->beginShapes();
    if (mWidth > 0 && mHeight > 0)
        _box->drawPolyWithVerts(corners.data(), n, {0, 0, 0, mOpacity}, 0, {});
    _box->endShapes();
}

void ProgressHUD::setOpacity(float opacity) {
    mOpacity = opacity;
    drawBox();
}

void ProgressHUD::setAlpha(float alpha) {
    _alpha = alpha;
    setVisible(alpha > 0);
    const auto shown = static_cast<std::uint8_t>(std::lround(std::clamp(alpha, 0.0f, 1.0f) * 255));
    for (const RefPtr<VLNode>& child : children())
        if (auto* rgba = dynamic_cast<VLRGBAProtocol*>(child.get()))
            rgba->updateDisplayedOpacity(shown);
}

bool ProgressHUD::setFloatValueForKey(const std::string& key, float value) {
    if (key != "alpha")
        return false;
    setAlpha(value);
    return true;
}

// ---- Showing and hiding

void ProgressHUD::show(bool animated) {
    mUseAnimation = animated;
    if (mGraceTime > 0) {
        unschedule(&ProgressHUD::handleGraceTimer);
        scheduleOnce(&ProgressHUD::handleGraceTimer, mGraceTime);
        _graceTimerPending = true;
        return;
    }
    showUsingAnimation(mUseAnimation);
}

void ProgressHUD::handleGraceTimer(float) {
    _graceTimerPending = false;
    // A task that ended within the grace time never makes the overlay flash up. With a grace time,
    // a show without a running task stays hidden too.
    if (_taskInProgress.load())
        showUsingAnimation(mUseAnimation);
}

void ProgressHUD::hide(bool animated) {
    mUseAnimation = animated;
    if (mMinShowTime > 0 && _showStarted) {
        const double shownFor = _clock - *_showStarted;
        if (shownFor < mMinShowTime) {
            unschedule(&ProgressHUD::handleMinShowTimer);
            // With a minimum of 1 second and 0.3 already shown, the hide waits another 0.7.
            scheduleOnce(&ProgressHUD::handleMinShowTimer, static_cast<float>(mMinShowTime - shownFor));
            _minShowTimerPending = true;
            return;
        }
    }
    hideUsingAnimation(mUseAnimation);
}

void ProgressHUD::handleMinShowTimer(float) {
    _minShowTimerPending = false;
    hideUsingAnimation(mUseAnimation);
}

void ProgressHUD::showUsingAnimation(bool animated) {
    // Stopping a fade-out also drops the done at its end, so an overlay shown again in the middle
    // of hiding is neither reported hidden nor removed.
    stopActionByTag(kAnimationActionTag);
    setAlpha(0);
    const bool zoom = animated && mAnimationType == kAnimationZoom;
    if (zoom)
        setScale(kZoomInScale);
    // Set as the fade starts, so the fade-in counts towards the minimum show time.
    _showStarted = _clock;
    if (!animated) {
        setAlpha(1);
        return;
    }
    VLFiniteTimeAction* fade = VLActionTween::actionWithDuration(kAnimationDuration, "alpha", 0, 1);
    VLFiniteTimeAction* appear =
        zoom ? VLSpawn::actions({fade, VLScaleTo::actionWithDuration(kAnimationDuration, 1)}) : fade;
    if (!appear)
        return;
    appear->setTag(kAnimationActionTag);
    runAction(appear);
}

void ProgressHUD::hideUsingAnimation(bool animated) {
    stopActionByTag(kAnimationActionTag);
    if (!animated) {
        setAlpha(0);
        done();
        return;
    }
    // Starts from the present alpha, so hiding during a fade-in does not jump to full strength
    // first.
    VLFiniteTimeAction* fade =
        VLActionTween::actionWithDuration(kAnimationDuration, "alpha", _alpha, kHiddenAlpha);
    VLFiniteTimeAction* disappear =
        mAnimationType == kAnimationZoom
            ? VLSpawn::actions({fade, VLScaleTo::actionWithDuration(kAnimationDuration, kZoomOutScale)})
            : fade;
    VLFiniteTimeAction* thenDone =
        VLSequence::actions({disappear, VLCallFuncQV::actionWithTarget(this, &ProgressHUD::done)});
    // Without an action the end must still come, or the delegate would never hear of it and the
    // overlay would stay.
    if (!thenDone) {
        done();
        return;
    }
    thenDone->setTag(kAnimationActionTag);
    runAction(thenDone);
}

void ProgressHUD::done() {
    // Kept for the call: the delegate and the removal may let go of the overlay.
    const RefPtr<ProgressHUD> keep(this);
    // The state is settled before the delegate is told, so its callback finds the overlay finished
    // and invisible; the removal comes after it.
    mIsFinished = true;
    setAlpha(0);
    if (ProgressHUDDelegate* told = _delegate.get())
        told->hudWasHidden();
    if (mRemoveFromSuperViewOnHide)
        removeFromParent();
}

// ---- The task

void ProgressHUD::startTask(Task method, Ref* target, Ref* object, bool animated) {
    _methodForExecution = method;
    _targetForExecution = target;
    _objectForExecution = object;
    // Set before show, whose grace timer asks for it.
    _taskInProgress.store(true);
    // The thread's reference goes to the main queue with the clean-up, so that the overlay is never let go
    // of off the main thread; the target and the object are kept by the overlay until then.
    RefPtr<ProgressHUD> self(this);
    // A task started while the last one's thread is still ending waits for that end.
    if (_taskThread.joinable())
        _taskThread.join();
    try {
        // The thread gets a copy of self, because the catch below still needs its own when no
        // thread can be started.
        _taskThread = std::thread([self, method = std::move(method), object]() mutable {
            platform::ThreadHooks::enter("ProgressHUD task");
            {
                // Emptied before the clean-up is queued, while the overlay still holds the target
                // and the object.
                AutoreleasePool pool;
                try {
                    method(object);
                } catch (const std::exception& e) {
                    Log::error("ProgressHUD: the task failed: %s", e.what());
                } catch (...) {
                    Log::error("ProgressHUD: the task failed");
                }
            }
            DispatchQueue::main().async([hud = std::move(self)] { hud->cleanUp(); });
        });
    } catch (const std::exception& e) {
        Log::error("ProgressHUD: no thread for the task: %s", e.what());
        // The same ending without a thread, so that the overlay does not stay up waiting for a
        // task that never ran.
        DispatchQueue::main().async([hud = std::move(self)] { hud->cleanUp(); });
    }
    show(animated);
}

void ProgressHUD::cleanUp() {
    // The task's thread has done all it does but end.
    if (_taskThread.joinable())
        _taskThread.join();
    // Cleared before hide, so that a grace timer still running finds no task and leaves the
    // overlay hidden.
    _taskInProgress.store(false);
    // The indicator stays in place: it is what shows while the overlay fades out, and a later mode change
    // must still find it to take it away.
    _methodForExecution = nullptr;
    // Let go of after the join, when the task can no longer be using them.
    _targetForExecution = nullptr;
    _objectForExecution = nullptr;
    hide(mUseAnimation);
}

// ---- Clock and touches

void ProgressHUD::update(float dt) {
    // Advances only while the node gets its updates, so time spent paused does not count as time
    // shown in hide.
    _clock += dt;
}

void ProgressHUD::onEnter() {
    VLNode::onEnter();
    VLDirector::sharedDirector()->touchDispatcher()->addTargetedDelegate(this, kTouchPriority, true);
}

void ProgressHUD::onExit() {
    VLDirector::sharedDirector()->touchDispatcher()->removeDelegate(this);
    VLNode::onExit();
}

bool ProgressHUD::vlTouchBegan(VLTouch*, VLEvent*) {
    // Claims a touch wherever it falls, so that what lies beneath does not react while the overlay
    // is up; an overlay fainter than kTouchableAlpha lets touches through.
    return visible() && _alpha >= kTouchableAlpha;
}
