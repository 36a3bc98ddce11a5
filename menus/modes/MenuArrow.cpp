#include "menus/modes/MenuArrow.h"

#include "engine/actions/VLFadeIn.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/nodes/VLMenuItemSprite.h"
#include "engine/nodes/VLSprite.h"
#include "engine/nodes/VLSpriteFrameCache.h"
#include "platform/core/Log.h"

#include <algorithm>

VLMenuItemSprite* MenuArrow::arrow(bool left, CGPoint at, CGSize windowSize, float factor,
                                   std::function<void()> action) {
    if (!VLSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(kFrame)) {
        platform::Log::error("menus: the frame %s is missing", kFrame);
        return nullptr;
    }
    VLSprite* normal = VLSprite::spriteWithSpriteFrameName(kFrame);
    VLSprite* selected = VLSprite::spriteWithSpriteFrameName(kFrame);
    normal->setFlipX(left);
    selected->setFlipX(left);
    selected->setOpacity(kSelectedOpacity);
    VLMenuItemSprite* item =
        VLMenuItemSprite::itemWithNormalSprite(normal, selected, [action = std::move(action)](VLMenuItem*) {
            if (action)
                action();
        });
    const float w = windowSize.width, h = windowSize.height;
    const float leftX = at.x - w / 2 + kEdgeMargin * factor;
    // A window near the screen's edge would put its outer arrow against it or partly past it, cut: the
    // arrow steps in to stand whole, as far inside the screen's edge as an arrow stands inside its window's,
    // and its touch area stays where it was.
    const float screenWidth = VLDirector::sharedDirector()->winSize().width;
    const float margin = kEdgeMargin * factor;
    const float half = item->contentSize().width * item->anchorPoint().x;
    const float lowest = margin + half;
    const float highest = screenWidth - margin - item->contentSize().width + half;
    const auto onScreen = [&](float x) { return lowest <= highest ? std::clamp(x, lowest, highest) : x; };
    if (left) {
        const float x = onScreen(leftX);
        item->setPosition({x, at.y});
        item->setActiveArea({{-30 * factor + leftX - x, -h / 2}, {w / 2 + 25 * factor, h}});
    } else {
        const float rightX = leftX + w - kEdgeMargin * factor;
        const float x = onScreen(rightX);
        item->setPosition({x, at.y});
        item->setActiveArea({{-w / 2 + rightX - x, -h / 2}, {w / 2 + 30 * factor, h}});
    }
    item->setOpacity(0);
    return item;
}

void MenuArrow::fadeIn(VLMenuItemSprite* arrow, float seconds) {
    if (!arrow)
        return;
    arrow->stopAllActions();
    arrow->runAction(VLFadeIn::actionWithDuration(seconds));
}
