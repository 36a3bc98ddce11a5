#pragma once

#include "engine/nodes/VLMenuItem.h"

#include <initializer_list>
#include <vector>

class VLArray;

// A menu item that cycles through sub-items: each activation shows the next one, and the block then sees
// the new index. Only the selected sub-item is a child.
class VLMenuItemToggle : public VLMenuItem {
public:
    using Items = std::vector<RefPtr<VLMenuItem>>;

    [[nodiscard]] static VLMenuItemToggle* itemWithItems(const VLArray* items);
    [[nodiscard]] static VLMenuItemToggle* itemWithItems(const VLArray* items, Block block);
    // The items up to the first null.
    template <class T, class S>
    [[nodiscard]] static VLMenuItemToggle* itemWithTarget(T* target, void (T::*selector)(S*),
                                                          std::initializer_list<VLMenuItem*> items) {
        auto* toggle = newAutoreleased<VLMenuItemToggle>();
        return toggle->initWithItems(itemsUpToNull(items), blockFor(target, selector)) ? toggle : nullptr;
    }
    [[nodiscard]] static VLMenuItemToggle* itemWithItems(std::initializer_list<VLMenuItem*> items,
                                                         Block block);

    // Objects of the array that are not menu items are left out with a log line. A toggle without
    // sub-items is made (and logged): it shows nothing and its activation only runs the block.
    [[nodiscard]] bool initWithItems(const VLArray* items, Block block);
    [[nodiscard]] virtual bool initWithItems(Items items, Block block);

    unsigned selectedIndex() const { return _selectedIndex; }
    // Shows the sub-item at the index; an index past the sub-items changes nothing and is logged.
    void setSelectedIndex(unsigned index);
    // Null when there are no sub-items.
    VLMenuItem* selectedItem() const;
    const Items& subItems() const { return _subItems; }
    void setSubItems(Items items);
    VLMenuItem* currentItem() const { return _currentItem.get(); }

    void selected() override;
    void unselected() override;
    void activate() override;
    void setIsEnabled(bool enabled) override;
    // Also the sub-items that are not shown: they may still hold paused actions.
    void cleanup() override;

private:
    static Items itemsUpToNull(std::initializer_list<VLMenuItem*> items);

    unsigned _selectedIndex = 0;
    Items _subItems;
    WeakRef<VLMenuItem> _currentItem;
};
