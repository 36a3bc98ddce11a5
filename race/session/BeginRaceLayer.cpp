/*
 * Builds a framed table of the racers over the race, lets a finger scroll its rows, and slides
 * itself away when dismissed. layerWithRacersList runs initWithRacersList, which makes the grid,
 * frame and clipper in createResultWindow before it turns on touch and the controller, so neither
 * can reach a half-built window. Touches arrive as screen points and are turned into the clipper's
 * coordinates for scrolling. Outside touches and controller presses both end in closeLayer, where
 * mIsClosing lets a single slide run. Its last step removes the layer and then hands the
 * controller to the race.
 */
#include "race/session/BeginRaceLayer.h"

#include "app/settings/GlobalSettings.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/ControlEvent.h"
#include "app/shell/ControlProfile.h"
#include "app/shell/RootViewController.h"
#include "engine/actions/VLCallBlock.h"
#include "engine/actions/VLMoveBy.h"
#include "engine/actions/VLSequence.h"
#include "engine/core/input/VLTouch.h"
#include "engine/core/input/VLTouchDispatcher.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/nodes/VLClippingNode.h"
#include "platform/core/Localization.h"
#include "platform/core/Log.h"
#include "race/session/GameLayer.h"
#include "ui/widgets/Navig2DMenuContainer.h"
#include "ui/widgets/WKLGrid.h"
#include "ui/widgets/WKLWindow.h"

#include <algorithm>

using platform::Log;

namespace {} // namespace

BeginRaceLayer::DeviceConstants BeginRaceLayer::deviceConstants() {
    DeviceConstants c;
    if (GlobalSettings::sharedInstance()->isOnIpad()) {
        c.rowHeight *= 2;
        c.margin *= 2;
        c.maxGridHeight *= 2;
        c.lineWidth *= 2;
    }
    return c;
}

BeginRaceLayer* BeginRaceLayer::layerWithRacersList(std::span<RacerInfo* const> racers, GameLayer* race) {
    auto* layer = newAutoreleased<BeginRaceLayer>();
    return layer->initWithRacersList(racers, race) ? layer : nullptr;
}

BeginRaceLayer::BeginRaceLayer() = default;
BeginRaceLayer::~BeginRaceLayer() = default;

bool BeginRaceLayer::initWithRacersList(std::span<RacerInfo* const> racers, GameLayer* race) {
    if (!VLLayer::init())
        return false;
    mParentLayer = race;
    // An empty list is only logged: the window still opens, with the header's width and no rows.
    if (racers.empty())
        Log::warning("begin window: no racers to list");
    if (racers.size() > std::size_t(kMaxRacers)) {
        Log::warning("begin window: %zu racers; the first %d are listed", racers.size(), kMaxRacers);
        racers = racers.first(std::size_t(kMaxRacers));
    }
    mRacerCount = static_cast<int>(racers.size());
    if (!createResultWindow(racers))
        return false;
    Log::info("begin window: %d racers", mRacerCount);
    enableTouch();
    return true;
}

// The grid slides between this value and 0. With a 150 point clipper, a grid 525 high and a 1
// point line the result is 150 - 525 + 1 = -374. A grid 100 high would give 51, which the minimum
// turns into 0, so a table that fits cannot be moved at all.
float BeginRaceLayer::scrollFloor(float clipperHeight, float gridHeight, float lineWidth) {
    return std::min(0.0f, clipperHeight - gridHeight + lineWidth);
}

bool BeginRaceLayer::createResultWindow(std::span<RacerInfo* const> racers) {
    const DeviceConstants c = deviceConstants();
    const bool tablet = GlobalSettings::sharedInstance()->isOnIpad();

    auto* grid = newAutoreleased<WKLGrid>();
    if (!grid->initWithForResults(racers, c.rowHeight, false)) {
        Log::error("begin window: the racers' table cannot be made");
        return false;
    }
    mResultGrid = grid;
    grid->setAnchorPoint({0, 0});
    grid->setOpacity(kGridOpacity);
    WKLGrid* header = WKLGrid::createTitleGrid(c.rowHeight, false);
    // An empty table still has its header's width.
    const float width = std::max(grid->totalWidth(), header ? header->totalWidth() : 0.0f);
    // The height of the visible part: short tables keep their own height, longer ones are cut to
    // the limit and scroll.
    const float h = std::min(grid->totalHeight(), c.maxGridHeight);

    auto* window = newAutoreleased<WKLWindow>();
    // On a phone with a full table the height is 150 + 2 * 7 + 2 * 25 + 1 = 215; on a tablet it is
    // 300 + 28 + 100 + 2 - 1 = 429.
    const CGSize size{width + 2 * c.margin,
                      h + 2 * c.margin + 2 * c.rowHeight + c.lineWidth - (tablet ? 1.0f : 0.0f)};
    if (!window->initWithSize(size, 0, platform::Localization::localized("Racers"), 9999, {0, 0}, false, 1,
                              WKLWindow::kStyleHeader, kCornerColor, kCenterColor)) {
        Log::error("begin window: the frame cannot be made");
        return false;
    }
    mResultsWindow = window;
    window->setPosition({0, 0});
    addChild(window);
    setContentSize(window->contentSize());

    mClipper = WKLGrid::clipResultsInWindow(window, header, grid, c.margin, c.lineWidth, h);
    if (!mClipper)
        return false;
    grid->setPosition({0, 0});
    return true;
}

void BeginRaceLayer::enableTouch() {
    setTouchEnabled(true);
    setupControllerForLayer();
}

void BeginRaceLayer::registerWithTouchDispatcher() {
    VLDirector::sharedDirector()->touchDispatcher()->addTargetedDelegate(this, kTouchPriority, true);
}

bool BeginRaceLayer::vlTouchBegan(VLTouch* touch, VLEvent*) {
    if (!touch)
        return false;
    return touchBeganAt(VLDirector::sharedDirector()->convertToGL(touch->locationInView()));
}

void BeginRaceLayer::vlTouchMoved(VLTouch* touch, VLEvent*) {
    if (touch)
        touchMovedTo(VLDirector::sharedDirector()->convertToGL(touch->locationInView()));
}

void BeginRaceLayer::vlTouchEnded(VLTouch*, VLEvent*) {
    touchEnded();
}

void BeginRaceLayer::vlTouchCancelled(VLTouch*, VLEvent*) {
    touchEnded();
}

bool BeginRaceLayer::touchBeganAt(CGPoint point) {
    // A second finger, or any touch once the window is going.
    if (mIsTouching || mIsClosing || !mClipper || !mResultsWindow)
        return false;
    mIsTouching = true;
    const CGPoint p = mClipper->convertToNodeSpace(point);
    const CGSize clip = mClipper->contentSize();
    // The edges count as inside. A touch on the frame beside the rows neither scrolls nor closes,
    // but it is still claimed by the return value below.
    mIsScrolling = p.x >= 0 && p.y >= 0 && p.x <= clip.width && p.y <= clip.height;
    mLastPoint = p;
    if (!mIsScrolling) {
        const CGPoint w = mResultsWindow->convertToNodeSpace(point);
        const CGSize size = mResultsWindow->contentSize();
        if (w.x < 0 || w.y < 0 || w.x > size.width || w.y > size.height) {
            closeLayer();
            // The closing touch is the window's: the race sees only the next one.
            mIsTouching = false;
        }
    }
    return true;
}

void BeginRaceLayer::touchMovedTo(CGPoint point) {
    if (!mIsScrolling || !mClipper || !mResultGrid)
        return;
    const CGPoint p = mClipper->convertToNodeSpace(point);
    CGPoint g = mResultGrid->position();
    g.y += p.y - mLastPoint.y;
    const float floor =
        scrollFloor(mClipper->contentSize().height, mResultGrid->totalHeight(), deviceConstants().lineWidth);
    // The clamp needs a floor no greater than 0, which the minimum in scrollFloor guarantees.
    g.y = std::clamp(g.y, floor, 0.0f);
    mResultGrid->setPosition(g);
    // Stored even when the clamp held the grid still, so the rows follow at once when the finger
    // turns back.
    mLastPoint = p;
}

void BeginRaceLayer::touchEnded() {
    mIsTouching = false;
    mIsScrolling = false;
}

void BeginRaceLayer::closeLayer() {
    if (mIsClosing)
        return;
    mIsClosing = true;
    Log::info("begin window: closed");
    const CGPoint p = position();
    const float width = VLDirector::sharedDirector()->winSize().width;
    // The strong reference in the block keeps the layer alive through its own removal from the
    // parent.
    RefPtr<BeginRaceLayer> self = this;
    runAction(VLSequence::actions(
        {VLMoveTo::actionWithDuration(kSlideTime, {p.x - width, p.y}), VLCallBlock::actionWithBlock([self] {
             // The removal comes before the race's setup so that onExit takes out this window's
             // control profile first; the other way round, the window would still be clearing up
             // after the race had installed its own.
             RefPtr<GameLayer> race = self->mParentLayer.get();
             self->removeFromParentAndCleanup(true);
             if (race)
                 race->setupControllerForLayer();
             else
                 Log::error("begin window: closed with no race to give the controller back to");
         })}));
}

void BeginRaceLayer::setupControllerForLayer() {
    // The layer holds the profile and the profile holds this callback, so a strong reference here
    // would be a cycle that keeps the layer from being freed.
    WeakRef<BeginRaceLayer> self = this;
    // No navigation: any press of A or right closes the window.
    Navig2DMenuContainer::installControlProfile(this, mControlProfile, nullptr,
                                                [self](bool pressed, int code) {
                                                    if (BeginRaceLayer* layer = self.get())
                                                        layer->handleControl(pressed, code);
                                                });
}

void BeginRaceLayer::handleControl(bool pressed, int code) {
    // Releases are ignored, so letting go of a button that was held when the window opened does
    // nothing.
    if (!pressed)
        return;
    if (code == ControlEvent::kA || code == ControlEvent::kRight) {
        closeLayer();
    } else if (code == ControlEvent::kPause) {
        // A pause leaves the window standing; it does not count as a dismissal.
        if (GameLayer* race = mParentLayer.get())
            race->pauseFromControls();
        else
            Log::error("begin window: a pause with no race to pause");
    }
}

void BeginRaceLayer::onExit() {
    // The profile is taken from the view controller before the reference to it is dropped.
    if (mControlProfile)
        if (RootViewController* root = AppDelegate::getViewController())
            root->removeControlProfile(mControlProfile.get());
    mControlProfile = nullptr;
    VLLayer::onExit();
}
