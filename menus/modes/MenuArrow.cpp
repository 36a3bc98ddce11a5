#include "menus/modes/MenuArrow.h"

#include "engine/actions/VLFadeIn.h"
#include "engine/nodes/VLMenuItemSprite.h"
#include "engine/nodes/VLSprite.h"
#include "engine/nodes/VLSpriteFrameCache.h"
#include "platform/Log.h"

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
    const float leftX = at.x - w / 2 + 3 * factor;
    if (left) {
        item->setPosition({leftX, at.y});
        item->setActiveArea({{-30 * factor, -h / 2}, {w / 2 + 25 * factor, h}});
    } else {
        item->setPosition({leftX + w - 3 * factor, at.y});
        item->setActiveArea({{-w / 2, -h / 2}, {w / 2 + 30 * factor, h}});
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
