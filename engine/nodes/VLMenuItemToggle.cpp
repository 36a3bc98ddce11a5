/*
 * Holds a list of menu items and shows one at a time, moving to the next on each activation. Only
 * the current item is a child node; the others wait in the list, so enabling and clean-up are
 * passed on to them by hand. Changes of selection go through setSelectedIndex, which swaps the
 * child and fits the toggle to it. UINT_MAX stands for no selection.
 */
#include "engine/nodes/VLMenuItemToggle.h"

#include "engine/core/base/VLArray.h"
#include "platform/core/Log.h"

#include <climits>

using platform::Log;

VLMenuItemToggle* VLMenuItemToggle::itemWithItems(const VLArray* items) {
    return itemWithItems(items, nullptr);
}

VLMenuItemToggle* VLMenuItemToggle::itemWithItems(const VLArray* items, Block block) {
    auto* toggle = newAutoreleased<VLMenuItemToggle>();
    return toggle->initWithItems(items, std::move(block)) ? toggle : nullptr;
}

VLMenuItemToggle* VLMenuItemToggle::itemWithItems(std::initializer_list<VLMenuItem*> items, Block block) {
    auto* toggle = newAutoreleased<VLMenuItemToggle>();
    return toggle->initWithItems(itemsUpToNull(items), std::move(block)) ? toggle : nullptr;
}

// The list ends at the first null: a, b, null, c gives two items, a and b.
VLMenuItemToggle::Items VLMenuItemToggle::itemsUpToNull(std::initializer_list<VLMenuItem*> items) {
    Items list;
    for (VLMenuItem* item : items) {
        if (!item)
            break;
        list.emplace_back(item);
    }
    return list;
}

bool VLMenuItemToggle::initWithItems(const VLArray* items, Block block) {
    Items list;
    // A null array counts as an empty one, which still makes a toggle, with a warning.
    const std::size_t count = items ? items->count() : 0;
    list.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        // An object left out moves the later ones down, so an index into the toggle can differ
        // from the index in the array.
        if (auto* item = dynamic_cast<VLMenuItem*>(items->objectAtIndex(i)))
            list.emplace_back(item);
        else
            Log::warning("VLMenuItemToggle: object %zu of the array is not a menu item; left out", i);
    }
    return initWithItems(std::move(list), std::move(block));
}

bool VLMenuItemToggle::initWithItems(Items items, Block block) {
    if (!VLMenuItem::initWithBlock(std::move(block)))
        return false;
    _subItems = std::move(items);
    _currentItem = nullptr;
    if (_subItems.empty())
        Log::warning("VLMenuItemToggle: no sub-items to toggle between");
    // Different from every real index, so that selecting 0 takes effect.
    _selectedIndex = UINT_MAX;
    if (!_subItems.empty())
        setSelectedIndex(0);
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return true;
}

void VLMenuItemToggle::setSubItems(Items items) {
    // The shown item leaves the node tree before the list that holds it is replaced.
    if (VLMenuItem* current = _currentItem.get())
        current->removeFromParentAndCleanup(false);
    _currentItem = nullptr;
    _subItems = std::move(items);
    // Resetting the index lets 0 be selected again; if it were still 0, setSelectedIndex would
    // return early and show nothing.
    _selectedIndex = UINT_MAX;
    if (!_subItems.empty())
        setSelectedIndex(0);
}

void VLMenuItemToggle::setSelectedIndex(unsigned index) {
    if (index == _selectedIndex)
        return;
    // A refused index leaves the current item and index as they were.
    if (index >= _subItems.size()) {
        Log::warning("VLMenuItemToggle: index %u asked for, but there are %zu sub-items", index,
                     _subItems.size());
        return;
    }
    _selectedIndex = index;
    // Removed without clean-up, as the item stays in the list and may be shown again.
    if (VLMenuItem* current = _currentItem.get())
        current->removeFromParentAndCleanup(false);
    VLMenuItem* item = _subItems[index].get();
    addChild(item, 0);
    _currentItem = item;
    const CGSize size = item->contentSize();
    setContentSize(size);
    // Puts the item at the middle of the toggle's box: a size of 100 by 40 gives (50, 20).
    item->setPosition({size.width / 2, size.height / 2});
}

VLMenuItem* VLMenuItemToggle::selectedItem() const {
    // The range test also covers UINT_MAX, so an empty toggle gives null.
    return _selectedIndex < _subItems.size() ? _subItems[_selectedIndex].get() : nullptr;
}

void VLMenuItemToggle::selected() {
    VLMenuItem::selected();
    if (VLMenuItem* item = selectedItem())
        item->selected();
}

void VLMenuItemToggle::unselected() {
    VLMenuItem::unselected();
    if (VLMenuItem* item = selectedItem())
        item->unselected();
}

void VLMenuItemToggle::activate() {
    // Wraps round after the last: with three items, index 2 gives 3 % 3 = 0. The test for an empty
    // list prevents a division by zero. The new item is in place before the base class activates.
    if (isEnabled() && !_subItems.empty())
        setSelectedIndex(static_cast<unsigned>((_selectedIndex + 1) % _subItems.size()));
    VLMenuItem::activate();
}

void VLMenuItemToggle::setIsEnabled(bool enabled) {
    if (enabled == isEnabled())
        return;
    VLMenuItem::setIsEnabled(enabled);
    // Reaches the hidden items too, so each is in the right state when its turn comes.
    for (const RefPtr<VLMenuItem>& item : _subItems)
        item->setIsEnabled(enabled);
}

void VLMenuItemToggle::cleanup() {
    VLMenuItem::cleanup();
    for (const RefPtr<VLMenuItem>& item : _subItems)
        if (item.get() != _currentItem.get())
            item->cleanup();
}
