/*
 * Shows one of up to three child nodes according to the state of a menu item. The setters share
 * replaceImage, which swaps the child in a slot and reports whether anything changed; only then is
 * visibility worked out again. Selecting and unselecting set visibility directly, while enabling
 * and image changes go through updateImagesVisibility. The item's size follows the normal image
 * alone.
 */
#include "engine/nodes/VLMenuItemSprite.h"

#include "platform/core/Log.h"

VLMenuItemSprite* VLMenuItemSprite::itemWithNormalSprite(VLNode* normal, VLNode* selected) {
    return itemWithNormalSprite(normal, selected, nullptr, nullptr);
}

VLMenuItemSprite* VLMenuItemSprite::itemWithNormalSprite(VLNode* normal, VLNode* selected, VLNode* disabled) {
    return itemWithNormalSprite(normal, selected, disabled, nullptr);
}

VLMenuItemSprite* VLMenuItemSprite::itemWithNormalSprite(VLNode* normal, VLNode* selected, Block block) {
    return itemWithNormalSprite(normal, selected, nullptr, std::move(block));
}

VLMenuItemSprite* VLMenuItemSprite::itemWithNormalSprite(VLNode* normal, VLNode* selected, VLNode* disabled,
                                                         Block block) {
    auto* item = newAutoreleased<VLMenuItemSprite>();
    return item->initWithNormalSprite(normal, selected, disabled, std::move(block)) ? item : nullptr;
}

bool VLMenuItemSprite::initWithNormalSprite(VLNode* normal, VLNode* selected, VLNode* disabled, Block block) {
    if (!normal) {
        platform::Log::warning("VLMenuItemSprite: no normal image");
        return false;
    }
    if (!VLMenuItem::initWithBlock(std::move(block)))
        return false;
    setNormalImage(normal);
    setSelectedImage(selected);
    setDisabledImage(disabled);
    // Sets the size even if setNormalImage returned early, as it does when the node already fills
    // the slot.
    setContentSize(normal->contentSize());
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return true;
}

bool VLMenuItemSprite::replaceImage(RefPtr<VLNode>& slot, VLNode* image) {
    if (image == slot.get())
        return false;
    // A node can have only one parent. This also means one node cannot serve two slots: given as
    // both normal and selected, it is a child by the second call, and the selected slot stays
    // empty.
    if (image && image->parent()) {
        platform::Log::warning("VLMenuItemSprite: the image already has a parent; the old image stays");
        return false;
    }
    if (image)
        image->setAnchorPoint({0, 0});
    // The old image leaves while the slot still holds its reference; the slot is overwritten only
    // after the children are settled.
    if (slot)
        removeChild(slot.get(), true);
    if (image)
        addChild(image);
    slot = image;
    return true;
}

void VLMenuItemSprite::setNormalImage(VLNode* image) {
    if (!replaceImage(_normalImage, image))
        return;
    // With no normal image the item shrinks to zero size.
    setContentSize(image ? image->contentSize() : CGSize{});
    updateImagesVisibility();
}

void VLMenuItemSprite::setSelectedImage(VLNode* image) {
    if (replaceImage(_selectedImage, image))
        updateImagesVisibility();
}

void VLMenuItemSprite::setDisabledImage(VLNode* image) {
    if (replaceImage(_disabledImage, image))
        updateImagesVisibility();
}

void VLMenuItemSprite::selected() {
    VLMenuItem::selected();
    // The normal image gives way only if there is a selected one; otherwise it stays, so the item
    // does not vanish while pressed.
    if (_normalImage)
        _normalImage->setVisible(!_selectedImage);
    if (_selectedImage)
        _selectedImage->setVisible(true);
    if (_disabledImage)
        _disabledImage->setVisible(false);
}

void VLMenuItemSprite::unselected() {
    VLMenuItem::unselected();
    if (_normalImage)
        _normalImage->setVisible(true);
    if (_selectedImage)
        _selectedImage->setVisible(false);
    if (_disabledImage)
        _disabledImage->setVisible(false);
}

void VLMenuItemSprite::setIsEnabled(bool enabled) {
    if (enabled == isEnabled())
        return;
    // The state changes first because updateImagesVisibility reads it back through isEnabled.
    VLMenuItem::setIsEnabled(enabled);
    updateImagesVisibility();
}

// Works from the enabled state alone: the selected image is hidden here and shown only by
// selected(). A disabled item without a disabled image keeps its normal one.
void VLMenuItemSprite::updateImagesVisibility() {
    const bool enabled = isEnabled();
    const bool showDisabled = !enabled && _disabledImage;
    if (_normalImage)
        _normalImage->setVisible(!showDisabled);
    if (_selectedImage)
        _selectedImage->setVisible(false);
    if (_disabledImage)
        _disabledImage->setVisible(showDisabled);
}
