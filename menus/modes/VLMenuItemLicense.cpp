/*
 * Builds an autoreleased card from its images and block; a failed sprite setup yields null before
 * the licence test is attached.
 */
#include "menus/modes/VLMenuItemLicense.h"

#include "career/License.h"

VLMenuItemLicense* VLMenuItemLicense::itemWithLicense(License* license, VLNode* normal, VLNode* selected,
                                                      Block block) {
    auto* item = newAutoreleased<VLMenuItemLicense>();
    if (!item->initWithNormalSprite(normal, selected, nullptr, std::move(block)))
        return nullptr;
    item->setLicense(license);
    return item;
}
