#include "menus/modes/MenuArrow.h"

#include "engine/actions/VLFadeIn.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/nodes/VLMenuItemSprite.h"
#include "engine/nodes/VLSprite.h"
#include "engine/nodes/VLSpriteFrameCache.h"
#include "platform/core/Log.h"

#include <algorithm>

namespace {

// Where an arrow stands on its window's edge, before any step inside the screen's.
float edgeX(bool left, CGPoint at, float windowWidth, float factor, MenuArrow::RightArrow right) {
    const float leftX = at.x - windowWidth / 2 + MenuArrow::kEdgeMargin * factor;
    if (left)
        return leftX;
    const float inside = right == MenuArrow::RightArrow::InsideTheEdge ? 2 : 1;
    return leftX + windowWidth - inside * MenuArrow::kEdgeMargin * factor;
}

} // namespace

VLMenuItemSprite* MenuArrow::arrow(bool left, CGPoint at, CGSize windowSize, float factor,
                                   std::function<void()> action, RightArrow right) {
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
    // A window near the screen's edge would put its outer arrow against it or partly past it, cut: the
    // arrow steps in to stand whole, as far inside the screen's edge as an arrow stands inside its window's,
    // and its touch area stays where it was.
    const float screenWidth = VLDirector::sharedDirector()->winSize().width;
    const float margin = kEdgeMargin * factor;
    const float half = item->contentSize().width * item->anchorPoint().x;
    const float lowest = margin + half;
    const float highest = screenWidth - margin - item->contentSize().width + half;
    const float x = edgeX(left, at, w, factor, right);
    item->setPosition({lowest <= highest ? std::clamp(x, lowest, highest) : x, at.y});
    const CGRect area = left ? CGRect{{-30 * factor, -h / 2}, {w / 2 + 25 * factor, h}}
                             : CGRect{{-w / 2, -h / 2}, {w / 2 + 30 * factor, h}};
    setTouchArea(item, left, at, windowSize, factor, area, right);
    item->setOpacity(0);
    return item;
}

void MenuArrow::setTouchArea(VLMenuItemSprite* arrow, bool left, CGPoint at, CGSize windowSize, float factor,
                             CGRect area, RightArrow right) {
    if (!arrow)
        return;
    const float step = arrow->position().x - edgeX(left, at, windowSize.width, factor, right);
    arrow->setActiveArea({{area.origin.x - step, area.origin.y}, area.size});
}

void MenuArrow::fadeIn(VLMenuItemSprite* arrow, float seconds) {
    if (!arrow)
        return;
    arrow->stopAllActions();
    arrow->runAction(VLFadeIn::actionWithDuration(seconds));
}
