/*
 * Builds a carousel card from a boat and its two windows, keeping typed references to the windows
 * that the base item takes as plain sprites.
 */
#include "menus/front/VLMenuItemRoza.h"

#include "career/RozaStats.h"
#include "ui/widgets/WKLWindow.h"

VLMenuItemRoza* VLMenuItemRoza::itemWithRoza(RozaStats* roza, WKLWindow* normal, WKLWindow* selected,
                                             Block block) {
    auto* item = newAutoreleased<VLMenuItemRoza>();
    // The block is moved into the item, and a failed init gives null before any boat or window is
    // stored.
    if (!item->initWithNormalSprite(normal, selected, nullptr, std::move(block)))
        return nullptr;
    item->setRozaStats(roza);
    item->mNormalWindow = normal;
    item->mSelectedWindow = selected;
    return item;
}
