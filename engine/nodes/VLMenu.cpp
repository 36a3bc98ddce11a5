/*
 * Tracks one touch across a set of menu items and places those items in lines or grids.
 * vlTouchBegan picks an item through itemForTouch and enters the tracking state, vlTouchMoved
 * shifts the highlight, and vlTouchEnded or vlTouchCancelled returns to waiting, with activation
 * on a normal end alone. _state and _selectedItem carry the touch between these calls, and the
 * selection is a weak reference, so an item destroyed on the way reads as null. The layouts walk
 * the children in order, measure them first and then set positions relative to the menu's origin,
 * which initWithItems puts at the window's centre.
 */
#include "engine/nodes/VLMenu.h"

#include "engine/core/base/VLArray.h"
#include "engine/core/input/VLTouchDispatcher.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/nodes/VLMenuItem.h"
#include "platform/core/Log.h"

#include <algorithm>
#include <numeric>

using platform::Log;

VLMenu* VLMenu::menuWithArray(const VLArray* items) {
    auto* menu = newAutoreleased<VLMenu>();
    return menu->initWithArray(items) ? menu : nullptr;
}

VLMenu* VLMenu::menuWithItems(std::initializer_list<VLMenuItem*> items) {
    auto* menu = newAutoreleased<VLMenu>();
    return menu->initWithItems(items) ? menu : nullptr;
}

VLMenu* VLMenu::node() {
    auto* menu = newAutoreleased<VLMenu>();
    return menu->init() ? menu : nullptr;
}

bool VLMenu::init() {
    return initWithItems({});
}

bool VLMenu::initWithArray(const VLArray* items) {
    // Sets up an empty menu first, because the base init has to run before children are added.
    if (!initWithItems({}))
        return false;
    const std::size_t count = items ? items->count() : 0;
    for (std::size_t i = 0; i < count; ++i) {
        // The child count serves as z, so items rise in array order and a skipped object leaves no
        // gap.
        if (auto* item = dynamic_cast<VLMenuItem*>(items->objectAtIndex(i)))
            addChild(item, static_cast<int>(children().size()));
        else
            Log::warning("VLMenu: object %zu of the array is not a menu item; left out", i);
    }
    return true;
}

bool VLMenu::initWithItems(std::initializer_list<VLMenuItem*> items) {
    if (!VLLayerRGBA::init())
        return false;
    setTouchPriority(kVLMenuHandlerPriority);
    setTouchMode(kVLTouchesOneByOne);
    setTouchEnabled(true);
    _enabled = true;
    const CGSize size = VLDirector::sharedDirector()->winSize();
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint({0.5f, 0.5f});
    setContentSize(size);
    // No status bar on this platform: its frame is zero.
    setPosition({size.width / 2, size.height / 2});
    int z = 0;
    for (VLMenuItem* item : items) {
        // A null ends the list: {a, null, b} gives a menu with a alone.
        if (!item)
            break;
        addChild(item, z++);
    }
    _selectedItem = nullptr;
    _state = kVLMenuStateWaiting;
    // Lets the menu's colour and opacity reach its items. itemForTouch checks the displayed
    // opacity, so items faded to zero along with the menu stop taking touches.
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return true;
}

void VLMenu::setHandlerPriority(int priority) {
    VLDirector::sharedDirector()->touchDispatcher()->setPriority(priority, this);
}

void VLMenu::onExit() {
    // A menu that leaves in the middle of a touch drops it here. If the state stayed at tracking,
    // vlTouchBegan would turn down every later touch.
    if (_state == kVLMenuStateTrackingTouch) {
        if (VLMenuItem* item = _selectedItem.get())
            item->unselected();
        _state = kVLMenuStateWaiting;
        _selectedItem = nullptr;
    }
    VLLayerRGBA::onExit();
}

// ---- Touches

VLMenuItem* VLMenu::itemForTouch(const VLTouch* touch) const {
    const CGPoint location = VLDirector::sharedDirector()->convertToGL(touch->locationInView());
    for (const RefPtr<VLNode>& child : children()) {
        auto* item = dynamic_cast<VLMenuItem*>(child.get());
        if (!item || !item->visible() || !item->isEnabled() || item->displayedOpacity() == 0)
            continue;
        // The active area is in the item's own coordinates, so the point is converted for each
        // item in turn.
        if (item->activeArea().containsPoint(item->convertToNodeSpace(location)))
            return item;
    }
    return nullptr;
}

void VLMenu::select(VLMenuItem* item) {
    _selectedItem = item;
    if (item)
        item->selected();
}

bool VLMenu::vlTouchBegan(VLTouch* touch, VLEvent*) {
    // A second finger is turned down while the first is still tracked.
    if (_state != kVLMenuStateWaiting || !visible() || !_enabled)
        return false;
    // A hidden ancestor hides the menu without changing the menu's own visible flag, so the whole
    // chain is checked.
    for (const VLNode* ancestor = parent(); ancestor; ancestor = ancestor->parent())
        if (!ancestor->visible())
            return false;
    // A miss selects null, which also clears the item left over from the previous touch.
    select(itemForTouch(touch));
    if (!_selectedItem.get())
        return false;
    _state = kVLMenuStateTrackingTouch;
    return true;
}

void VLMenu::vlTouchMoved(VLTouch* touch, VLEvent*) {
    VLMenuItem* item = itemForTouch(touch);
    VLMenuItem* current = _selectedItem.get();
    // Covers both a finger resting on one item and a finger still off the items, so selected()
    // isn't repeated on every move.
    if (item == current)
        return;
    if (current)
        current->unselected();
    // Null when the finger has slid off: lifting it there activates nothing, and sliding back
    // highlights again.
    select(item);
}

void VLMenu::vlTouchEnded(VLTouch*, VLEvent*) {
    // Reset before the block runs, so that if the block takes the menu off the screen, onExit
    // finds no touch to undo.
    _state = kVLMenuStateWaiting;
    // The item's block may close the menu; the item and the menu stay alive until it returns.
    const RefPtr<VLMenuItem> item(_selectedItem.get());
    const RefPtr<VLMenu> keep(this);
    if (item) {
        item->unselected();
        item->activate();
    }
}

void VLMenu::vlTouchCancelled(VLTouch*, VLEvent*) {
    // Removes the highlight without activating. As after a normal end, _selectedItem keeps the
    // item until a later touch selects afresh.
    if (VLMenuItem* item = _selectedItem.get())
        item->unselected();
    _state = kVLMenuStateWaiting;
}

// ---- Layout

void VLMenu::alignItemsVerticallyWithPadding(float padding) {
    // Starting at minus one padding cancels the one added after the last item. Two items 40 high
    // with padding 5 give 85, so y starts at 42.5 and the centres land at 22.5 and -22.5.
    float height = -padding;
    for (const RefPtr<VLNode>& child : children())
        height += child->contentSize().height * child->scaleY() + padding;
    float y = height / 2.0f;
    for (const RefPtr<VLNode>& child : children()) {
        const float h = child->contentSize().height * child->scaleY();
        child->setPosition({0, y - h / 2.0f});
        y -= h + padding;
    }
}

void VLMenu::alignItemsHorizontallyWithPadding(float padding) {
    // The same sum along x, from the left edge: widths 100 and 60 with padding 5 give 165, and the
    // centres land at -32.5 and 52.5.
    float width = -padding;
    for (const RefPtr<VLNode>& child : children())
        width += child->contentSize().width * child->scaleX() + padding;
    float x = -width / 2.0f;
    for (const RefPtr<VLNode>& child : children()) {
        const float w = child->contentSize().width * child->scaleX();
        child->setPosition({x + w / 2.0f, 0});
        x += w + padding;
    }
}

std::vector<unsigned> VLMenu::usableCounts(const std::vector<unsigned>& counts, const char* layout) const {
    std::vector<unsigned> usable;
    usable.reserve(counts.size());
    // Zeros must go because the grid loops place an item before comparing with the count, so a row
    // of zero would still take one.
    std::copy_if(counts.begin(), counts.end(), std::back_inserter(usable), [](unsigned c) { return c > 0; });
    // Summed in 64 bits, so large counts don't wrap round and appear to match.
    const unsigned long long total = std::accumulate(counts.begin(), counts.end(), 0ull);
    if (total != children().size() || usable.size() != counts.size())
        Log::warning("VLMenu::%s: the counts (%zu of them) place %llu items, the menu has %zu%s", layout,
                     counts.size(), total, children().size(),
                     usable.size() != counts.size() ? "; zero counts skipped" : "");
    return usable;
}

std::size_t VLMenu::placedItems(const std::vector<unsigned>& counts) const {
    const unsigned long long capacity = std::accumulate(counts.begin(), counts.end(), 0ull);
    // The smaller of the two totals keeps the grid loops inside both lists: counts {2, 3} place 4
    // of 4 items, but 5 of 7. The result never exceeds the child count, so the cast loses nothing.
    return static_cast<std::size_t>(std::min<unsigned long long>(capacity, children().size()));
}

void VLMenu::alignItemsInColumns(std::initializer_list<unsigned> counts) {
    alignItemsInColumnsWithArray(std::vector<unsigned>(counts));
}

void VLMenu::alignItemsInColumnsWithArray(const std::vector<unsigned>& counts) {
    const std::vector<unsigned> rows = usableCounts(counts, "alignItemsInColumns");
    const Children& items = children();
    const std::size_t placed = placedItems(rows);

    // The first pass adds up row heights with gaps of 5, and the start at -5 cancels the last gap.
    // Rows 40 and 30 high give 75. Sizes are whole points and leave out the items' scale.
    int height = -5;
    std::size_t row = 0;
    unsigned rowHeight = 0, inRow = 0;
    for (std::size_t i = 0; i < placed; ++i) {
        rowHeight = std::max(rowHeight, static_cast<unsigned>(items[i]->contentSize().height));
        if (++inRow >= rows[row]) {
            height += static_cast<int>(rowHeight) + 5;
            inRow = rowHeight = 0;
            ++row;
        }
    }

    const CGSize win = VLDirector::sharedDirector()->winSize();
    row = 0;
    rowHeight = inRow = 0;
    // Halved as an integer: a height of 75 starts the top edge at 37.
    float w = 0, x = 0, y = static_cast<float>(height / 2);
    for (std::size_t i = 0; i < placed; ++i) {
        VLNode* child = items[i].get();
        if (inRow == 0) {
            // n items split the window's width into n + 1 equal steps. Two items in a window 480
            // wide stand at 160 and 320, which is -80 and 80 from the menu's origin.
            w = win.width / static_cast<float>(rows[row] + 1);
            x = w;
        }
        rowHeight = std::max(rowHeight, static_cast<unsigned>(child->contentSize().height));
        // Taking off half of the item's own height lines up the tops of a row whose items differ
        // in height, given their centred anchors.
        child->setPosition({x - win.width / 2, y - child->contentSize().height / 2});
        x += w;
        if (++inRow >= rows[row]) {
            // The tallest item of the row decides how far the next row drops.
            y -= static_cast<float>(rowHeight + 5);
            inRow = rowHeight = 0;
            ++row;
        }
    }
}

void VLMenu::alignItemsInRows(std::initializer_list<unsigned> counts) {
    alignItemsInRowsWithArray(std::vector<unsigned>(counts));
}

void VLMenu::alignItemsInRowsWithArray(const std::vector<unsigned>& counts) {
    const std::vector<unsigned> columns = usableCounts(counts, "alignItemsInRows");
    const Children& items = children();
    const std::size_t placed = placedItems(columns);

    // The first pass measures: one width and one height per column, which the second pass looks up
    // by the same column index.
    std::vector<unsigned> columnWidths;
    std::vector<int> columnHeights;
    columnWidths.reserve(columns.size());
    columnHeights.reserve(columns.size());
    int width = -10, columnHeight = -5;
    std::size_t column = 0;
    unsigned columnWidth = 0, inColumn = 0;
    for (std::size_t i = 0; i < placed; ++i) {
        const CGSize size = items[i]->contentSize();
        columnWidth = std::max(columnWidth, static_cast<unsigned>(size.width));
        columnHeight += static_cast<int>(size.height + 5);
        if (++inColumn >= columns[column]) {
            columnWidths.push_back(columnWidth);
            columnHeights.push_back(columnHeight);
            width += static_cast<int>(columnWidth) + 10;
            inColumn = columnWidth = 0;
            columnHeight = -5;
            ++column;
        }
    }
    // A last column that the items do not fill is laid out by what it has.
    if (inColumn > 0) {
        // Counts {3, 3} with 4 items leave one in the second column. Without this entry the second
        // pass would read past the end of both lists.
        columnWidths.push_back(columnWidth);
        columnHeights.push_back(columnHeight);
        width += static_cast<int>(columnWidth) + 10;
    }

    const CGSize win = VLDirector::sharedDirector()->winSize();
    column = 0;
    inColumn = 0;
    float x = static_cast<float>(-(width / 2)), y = 0;
    for (std::size_t i = 0; i < placed; ++i) {
        VLNode* child = items[i].get();
        // The window's height cancels out in setPosition, so a column starts at half its measured
        // height above the menu's origin: 85 gives 42.5.
        if (inColumn == 0)
            y = (static_cast<float>(columnHeights[column]) + win.height) / 2;
        // Items are centred on the middle of their column, whose width is that of its widest item.
        child->setPosition({x + static_cast<float>(columnWidths[column] / 2), y - win.height / 2});
        y -= child->contentSize().height + 10;
        if (++inColumn >= columns[column]) {
            x += static_cast<float>(columnWidths[column] + 5);
            inColumn = 0;
            ++column;
        }
    }
}
