#pragma once

#include "engine/nodes/VLLayerRGBA.h"

#include <initializer_list>
#include <vector>

class VLArray;
class VLMenuItem;

// A screen-sized layer of menu items. It takes single touches at a high priority, highlights the item under
// the finger while the finger stays on it and activates it when the finger is lifted over it; touches that
// begin on no item are left to the layers below. It also lays its items out in a column, a row or a grid.
class VLMenu : public VLLayerRGBA {
public:
    static constexpr int kVLMenuHandlerPriority = -128;
    // state values.
    static constexpr int kVLMenuStateWaiting = 0;
    static constexpr int kVLMenuStateTrackingTouch = 1;

    // Objects of the array that are not menu items are left out with a log line.
    [[nodiscard]] static VLMenu* menuWithArray(const VLArray* items);
    // The items up to the first null.
    [[nodiscard]] static VLMenu* menuWithItems(std::initializer_list<VLMenuItem*> items);
    [[nodiscard]] static VLMenu* node();

    [[nodiscard]] bool init() override;
    [[nodiscard]] bool initWithArray(const VLArray* items);
    [[nodiscard]] virtual bool initWithItems(std::initializer_list<VLMenuItem*> items);

    bool enabled() const { return _enabled; }
    void setEnabled(bool enabled) { _enabled = enabled; }
    int state() const { return _state; }
    VLMenuItem* selectedItem() const { return _selectedItem.get(); }

    // Moves this menu's touch registration to the priority.
    void setHandlerPriority(int priority);

    // The item under the touch: the first child in order that is a menu item, visible, enabled, not fully
    // transparent, and whose active area holds the touch.
    VLMenuItem* itemForTouch(const VLTouch* touch) const;

    bool vlTouchBegan(VLTouch* touch, VLEvent* event) override;
    void vlTouchMoved(VLTouch* touch, VLEvent* event) override;
    void vlTouchEnded(VLTouch* touch, VLEvent* event) override;
    void vlTouchCancelled(VLTouch* touch, VLEvent* event) override;

    void onExit() override;

    // A column centred on the menu's origin, 5 points apart.
    void alignItemsVertically() { alignItemsVerticallyWithPadding(5); }
    void alignItemsVerticallyWithPadding(float padding);
    // A row centred on the menu's origin, 5 points apart.
    void alignItemsHorizontally() { alignItemsHorizontallyWithPadding(5); }
    void alignItemsHorizontallyWithPadding(float padding);
    // Rows from the top, counts[i] items in row i, spread over the window's width. Counts that do not add
    // up to the items are logged: zero counts are skipped, and items beyond the counts keep their places.
    void alignItemsInColumns(std::initializer_list<unsigned> counts);
    void alignItemsInColumnsWithArray(const std::vector<unsigned>& counts);
    // Columns from the left, counts[i] items in column i; mismatched counts as for the rows.
    void alignItemsInRows(std::initializer_list<unsigned> counts);
    void alignItemsInRowsWithArray(const std::vector<unsigned>& counts);

private:
    // The counts without zeros, with a log line when they do not match the items.
    std::vector<unsigned> usableCounts(const std::vector<unsigned>& counts, const char* layout) const;
    // How many items the counts place: items beyond them are not placed.
    std::size_t placedItems(const std::vector<unsigned>& counts) const;
    void select(VLMenuItem* item);

    int _state = kVLMenuStateWaiting;
    WeakRef<VLMenuItem> _selectedItem;
    bool _enabled = true;
};
