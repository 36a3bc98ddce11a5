/*
 * Draws a ring of fading spokes once, in init, and leaves the motion to a repeating rotation of
 * the whole node, so nothing is redrawn while it spins. The tagged action is also the record of
 * whether it is animating.
 */
#include "ui/widgets/hud/ActivityIndicatorView.h"

#include "engine/actions/VLRepeatForever.h"
#include "engine/actions/VLRotateBy.h"

#include <cmath>
#include <numbers>

ActivityIndicatorView* ActivityIndicatorView::indicator() {
    auto* view = newAutoreleased<ActivityIndicatorView>();
    return view->init() ? view : nullptr;
}

bool ActivityIndicatorView::init() {
    if (!TranslucentDrawNode::init())
        return false;
    setContentSize({kSide, kSide});
    // Centred, so that the rotation turns the ring in place.
    setAnchorPoint({0.5f, 0.5f});
    const CGPoint center{kSide / 2, kSide / 2};
    beginShapes();
    for (int i = 0; i < kSpokes; ++i) {
        // The leading spoke stands at the top; those behind it, counter-clockwise, grow fainter.
        const float angle = std::numbers::pi_v<float> / 2 + 2 * std::numbers::pi_v<float> *
                                                                static_cast<float>(i) /
                                                                static_cast<float>(kSpokes);
        // Fades evenly from 1 at the top spoke: spoke 3, pointing left, gets 1 - 0.75 * 3 / 12 =
        // 0.8125 and the last, spoke 11, gets 0.3125.
        const float alpha = 1.0f - 0.75f * static_cast<float>(i) / static_cast<float>(kSpokes);
        const CGPoint direction{std::cos(angle), std::sin(angle)};
        drawSegmentFrom({center.x + 9 * direction.x, center.y + 9 * direction.y},
                        {center.x + 16 * direction.x, center.y + 16 * direction.y}, 1.6f, {1, 1, 1, alpha});
    }
    endShapes();
    return true;
}

void ActivityIndicatorView::startAnimating() {
    // A second turn on top of the first would double the speed.
    if (isAnimating())
        return;
    if (VLRepeatForever* turn =
            VLRepeatForever::actionWithAction(VLRotateBy::actionWithDuration(kTurnSeconds, 360))) {
        turn->setTag(kTurnActionTag);
        runAction(turn);
    }
}

void ActivityIndicatorView::stopAnimating() {
    stopActionByTag(kTurnActionTag);
}

bool ActivityIndicatorView::isAnimating() const {
    return getActionByTag(kTurnActionTag) != nullptr;
}
