/*
 * Holds a menu button's block, flags and hit area; the menu calls selected and unselected during a
 * touch and activate at its end.
 */
#include "engine/nodes/VLMenuItem.h"

VLMenuItem* VLMenuItem::itemWithBlock(Block block) {
    auto* item = newAutoreleased<VLMenuItem>();
    return item->initWithBlock(std::move(block)) ? item : nullptr;
}

bool VLMenuItem::initWithBlock(Block block) {
    _block = std::move(block);
    setAnchorPoint({0.5f, 0.5f});
    _isEnabled = true;
    _isSelected = false;
    _releaseBlockAtCleanup = true;
    return true;
}

void VLMenuItem::setContentSize(CGSize size) {
    VLNodeRGBA::setContentSize(size);
    // Replaces an area set earlier with setActiveArea, so a custom one has to be set after the
    // size.
    _activeArea = {{0, 0}, size};
}

void VLMenuItem::cleanup() {
    // A block may hold references that lead back to this item; dropping it breaks such a cycle.
    if (_releaseBlockAtCleanup)
        _block = nullptr;
    VLNodeRGBA::cleanup();
}

void VLMenuItem::selected() {
    _isSelected = true;
}

void VLMenuItem::unselected() {
    _isSelected = false;
}

void VLMenuItem::activate() {
    if (!_isEnabled || !_block)
        return;
    // The block may replace itself or let go of this item (a screen that closes): both outlive the call.
    const Block block = _block;
    const RefPtr<VLMenuItem> keep(this);
    block(this);
}

void VLMenuItem::setIsEnabled(bool enabled) {
    _isEnabled = enabled;
}
