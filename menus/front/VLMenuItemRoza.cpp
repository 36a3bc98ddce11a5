#include "menus/front/VLMenuItemRoza.h"

#include "career/RozaStats.h"

VLMenuItemRoza* VLMenuItemRoza::itemWithRoza(RozaStats* roza, VLNode* normal, VLNode* selected, Block block) {
    auto* item = newAutoreleased<VLMenuItemRoza>();
    if (!item->initWithNormalSprite(normal, selected, nullptr, std::move(block)))
        return nullptr;
    item->setRozaStats(roza);
    return item;
}
