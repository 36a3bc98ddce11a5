/*
 * Builds an autoreleased card from its images and block, and attaches the event once that setup
 * has succeeded.
 */
#include "menus/modes/VLMenuItemEvent.h"

#include "career/Event.h"

VLMenuItemEvent* VLMenuItemEvent::itemWithEvent(Event* event, VLNode* normal, VLNode* selected, Block block) {
    auto* item = newAutoreleased<VLMenuItemEvent>();
    if (!item->initWithNormalSprite(normal, selected, nullptr, std::move(block)))
        return nullptr;
    item->setEvent(event);
    return item;
}
