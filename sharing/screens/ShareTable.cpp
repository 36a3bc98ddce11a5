/*
 * Draws grouped rows into one content node inside a clipping node and turns touches, wheel steps
 * and control keys into scrolling, focus and selection. Content space has its top at 0 and runs
 * down into negative y; adding the table's height and the scroll offset gives table space, where
 * touches are tested. New sections redraw the whole content and record the rows' tops, from which
 * the row boxes and the focus frame are then worked out. Taps and the A key both end in the select
 * handler, which may change the table while it runs.
 */
#include "sharing/screens/ShareTable.h"

#include "engine/core/input/VLTouchDispatcher.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/nodes/VLClippingNode.h"
#include "engine/nodes/VLLabelTTF.h"
#include "engine/nodes/VLLayerColor.h"
#include "engine/nodes/VLSprite.h"
#include "sharing/screens/ShareStyle.h"

#include <algorithm>
#include <cmath>

ShareTable* ShareTable::tableWithSize(CGSize size) {
    auto* table = newAutoreleased<ShareTable>();
    return table->initWithSize(size) ? table : nullptr;
}

bool ShareTable::initWithSize(CGSize size) {
    // The size is set first because rebuild takes the row width from it and scrollTo the height.
    setContentSize(size);
    // Rows scrolled past the table's edges are cut off.
    VLLayerColor* stencil =
        VLLayerColor::layerWithColor(vlColor4B{255, 255, 255, 255}, size.width, size.height);
    VLClippingNode* clip = VLClippingNode::clippingNodeWithStencil(stencil);
    if (!clip)
        return false;
    addChild(clip);
    _content = RefPtr<VLNode>::make();
    clip->addChild(_content.get());
    rebuild();
    return true;
}

void ShareTable::setSections(std::vector<ShareTableSection> sections) {
    _sections = std::move(sections);
    // Focus is kept by index, not by what the row says, so the frame may end up on a different row
    // at the same place. It is dropped when that index no longer exists.
    if (_focused &&
        (_focused->section >= _sections.size() || _focused->row >= _sections[_focused->section].rows.size()))
        _focused.reset();
    rebuild();
}

// Lists the rows in their order on screen, so neighbours here are the rows Up and Down move
// between; a section without rows adds nothing and is stepped over.
std::vector<ShareTable::IndexPath> ShareTable::allRows() const {
    std::vector<IndexPath> rows;
    for (std::size_t s = 0; s < _sections.size(); ++s)
        for (std::size_t r = 0; r < _sections[s].rows.size(); ++r)
            rows.push_back({s, r});
    return rows;
}

void ShareTable::rebuild() {
    if (!_content)
        return;
    // The row nodes are the owners' (fields): taken out before the content is cleared so they survive.
    for (const ShareTableSection& section : _sections)
        for (const ShareTableRow& row : section.rows)
            if (row.field && row.field->parent())
                row.field->removeFromParentAndCleanup(false);
    _content->removeAllChildren();
    // The old frame went with the content's children; placeFocus makes a new one once the rows'
    // tops are known.
    _focusFrame = nullptr;
    // Sections skipped below get an empty list too, so an IndexPath's section number indexes this
    // directly.
    _rowTops.assign(_sections.size(), {});
    const float width = contentSize().width - 2 * kInset;
    // The running top edge of what is drawn next. With a header, two rows and a footer it goes
    // from -8 to -30, the rows start at -30 and -60, the footer ends at -108 and the gap at -116,
    // so the content is 116 high.
    float y = -kSectionGap;
    for (std::size_t s = 0; s < _sections.size(); ++s) {
        const ShareTableSection& section = _sections[s];
        if (section.rows.empty() && section.header.empty() && section.footer.empty())
            continue;
        if (!section.header.empty()) {
            if (VLLabelTTF* header = ShareStyle::label(section.header, 12, true, ShareStyle::paleInk())) {
                header->setPosition(CGPoint{kInset + 6, std::round(y - kHeaderHeight / 2)});
                _content->addChild(header, 1);
            }
            y -= kHeaderHeight;
        }
        const float groupHeight = static_cast<float>(section.rows.size()) * kRowHeight;
        if (groupHeight > 0)
            if (VLNode* group = ShareStyle::box(ShareStyle::Box::Panel, CGSize{width, groupHeight})) {
                group->setPosition(CGPoint{kInset, y - groupHeight});
                _content->addChild(group);
            }
        for (std::size_t r = 0; r < section.rows.size(); ++r) {
            const ShareTableRow& row = section.rows[r];
            _rowTops[s].push_back(y);
            const float middle = std::round(y - kRowHeight / 2);
            if (r > 0)
                if (VLLayerColor* line =
                        VLLayerColor::layerWithColor(vlColor4B{200, 194, 176, 255}, width - 12, 1)) {
                    line->setPosition(CGPoint{kInset + 6, y});
                    _content->addChild(line, 1);
                }
            float textRight = kInset + 10;
            if (!row.text.empty())
                if (VLLabelTTF* text =
                        ShareStyle::label(row.text, 13, true, row.textColor.value_or(ShareStyle::ink()))) {
                    text->setPosition(CGPoint{kInset + 10, middle});
                    _content->addChild(text, 1);
                    textRight += text->contentSize().width + 10;
                }
            // The free right edge: an accessory moves it left by its own width and a gap, so the
            // detail text must be placed after the accessory.
            float right = kInset + width - 10;
            const auto accessory = [&](const char* frame, const char* fallback, vlColor3B color) {
                VLNode* mark = ShareStyle::sprite(frame);
                if (!mark)
                    mark = ShareStyle::label(fallback, 14, true, color);
                if (!mark)
                    return;
                mark->setAnchorPoint(CGPoint{1, 0.5f});
                mark->setPosition(CGPoint{right, middle});
                _content->addChild(mark, 1);
                right -= mark->contentSize().width * mark->scaleX() + 8;
            };
            switch (row.accessory) {
            case ShareTableRow::Accessory::Disclosure:
                accessory("disclosure.png", ">", ShareStyle::paleInk());
                break;
            case ShareTableRow::Accessory::Check:
                if (row.on)
                    accessory("check.png", "\u2713", vlColor3B{47, 111, 192});
                break;
            case ShareTableRow::Accessory::Switch:
                accessory(row.on ? "switch_on.png" : "switch_off.png", row.on ? "ON" : "OFF",
                          row.on ? vlColor3B{58, 166, 90} : ShareStyle::paleInk());
                break;
            case ShareTableRow::Accessory::None:
                break;
            }
            if (!row.detail.empty())
                if (VLLabelTTF* detail = ShareStyle::label(row.detail, 12, false, ShareStyle::paleInk())) {
                    detail->setAnchorPoint(CGPoint{1, 0.5f});
                    detail->setPosition(CGPoint{right, middle});
                    _content->addChild(detail, 1);
                }
            if (row.field) {
                // Fields after short texts line up at 124, and a longer text pushes its field
                // right: a text 60 wide ends at 94 with its gap and gives 124, one 120 wide gives
                // 154.
                const float x = row.text.empty() ? kInset + 10 : std::max(textRight, kInset + 110);
                row.field->setPosition(CGPoint{x, std::round(middle - row.field->contentSize().height / 2)});
                _content->addChild(row.field.get(), 2);
            }
            y -= kRowHeight;
        }
        if (!section.footer.empty()) {
            if (VLLabelTTF* footer = ShareStyle::label(section.footer, 11, false, ShareStyle::paleInk())) {
                footer->setPosition(CGPoint{kInset + 6, std::round(y - kFooterHeight / 2)});
                _content->addChild(footer, 1);
            }
            y -= kFooterHeight;
        }
        y -= kSectionGap;
    }
    _contentHeight = -y;
    // The content may have become shorter, so the old offset is clamped again to the new height.
    scrollTo(_offset);
    placeFocus();
}

CGRect ShareTable::contentRowRect(IndexPath path) const {
    if (path.section >= _rowTops.size() || path.row >= _rowTops[path.section].size())
        return CGRect{};
    const float top = _rowTops[path.section][path.row];
    return CGRect{{kInset, top - kRowHeight}, {contentSize().width - 2 * kInset, kRowHeight}};
}

CGRect ShareTable::rowRect(IndexPath path) const {
    CGRect rect = contentRowRect(path);
    // With a table 100 high scrolled by 16, a row whose top is at -30 has its lower edge at -60 in
    // the content and at 56 here.
    rect.origin.y += contentSize().height + _offset;
    return rect;
}

std::optional<ShareTable::IndexPath> ShareTable::rowAtPoint(CGPoint local) const {
    // Rows scrolled out of sight still have boxes beyond the table's edges, so points out there
    // must not find them.
    if (local.y < 0 || local.y > contentSize().height)
        return std::nullopt;
    for (const IndexPath& path : allRows())
        if (rowRect(path).containsPoint(local))
            return path;
    return std::nullopt;
}

float ShareTable::maxScrollOffset() const {
    return std::max(0.0f, _contentHeight - contentSize().height);
}

void ShareTable::scrollTo(float offset) {
    // The upper limit is 0 when the content fits the table, so the clamp's range stays valid and
    // short content rests at the top.
    _offset = std::clamp(offset, 0.0f, maxScrollOffset());
    if (_content)
        _content->setPosition(CGPoint{0, std::round(contentSize().height + _offset)});
}

void ShareTable::revealRow(IndexPath path) {
    // Scrolls just far enough to show the whole row with a gap beside it. A lower edge at -20 adds
    // 28 to the offset and leaves the row 8 above the table's bottom, unless the clamp stops it
    // sooner.
    const CGRect rect = rowRect(path);
    if (rect.origin.y < 0)
        scrollTo(_offset - rect.origin.y + kSectionGap);
    else if (rect.origin.y + rect.size.height > contentSize().height)
        scrollTo(_offset - (rect.origin.y + rect.size.height - contentSize().height) - kSectionGap);
}

void ShareTable::focusRow(std::optional<IndexPath> path) {
    _focused = path;
    if (path)
        revealRow(*path);
    placeFocus();
}

void ShareTable::placeFocus() {
    if (_focusFrame)
        _focusFrame->removeFromParent();
    _focusFrame = nullptr;
    if (!_focused || !_content)
        return;
    const CGRect rect = contentRowRect(*_focused);
    // An index without a row gives an empty box, and then no frame is drawn.
    if (rect.size.width <= 0)
        return;
    _focusFrame = ShareStyle::box(ShareStyle::Box::Focus, CGSize{rect.size.width + 4, rect.size.height + 2});
    if (_focusFrame) {
        _focusFrame->setPosition(CGPoint{rect.origin.x - 2, rect.origin.y - 1});
        // As a child of the content the frame scrolls with its row, and it is drawn above the
        // texts at 1 and the fields at 2.
        _content->addChild(_focusFrame.get(), 3);
    }
}

void ShareTable::selectRow(IndexPath path) {
    if (path.section >= _sections.size() || path.row >= _sections[path.section].rows.size())
        return;
    // The handler may rebuild or replace the table.
    const RefPtr<ShareTable> self(this);
    // The handler is copied so that it can set another handler without destroying the function
    // that is still running.
    if (const SelectHandler handler = _onSelect)
        handler(path);
}

bool ShareTable::controlEvent(bool pressed, int button) {
    const std::vector<IndexPath> rows = allRows();
    if (rows.empty())
        return false;
    // This points into the local list, not into the sections, so it stays valid when a handler
    // replaces them.
    const auto at = _focused ? std::find(rows.begin(), rows.end(), *_focused) : rows.end();
    switch (button) {
    case ShareStyle::kUp:
    case ShareStyle::kDown: {
        // Releases are taken as well as presses but do nothing, so one press moves the frame by
        // one row.
        if (!pressed)
            return true;
        if (at == rows.end()) {
            focusRow(button == ShareStyle::kDown ? rows.front() : rows.back());
            return true;
        }
        const auto index = static_cast<std::size_t>(at - rows.begin());
        if (button == ShareStyle::kUp && index > 0)
            focusRow(rows[index - 1]);
        else if (button == ShareStyle::kDown && index + 1 < rows.size())
            focusRow(rows[index + 1]);
        return true;
    }
    case ShareStyle::kA:
        // With no row framed, A is left for the caller to handle.
        if (at == rows.end())
            return false;
        if (pressed)
            selectRow(*at);
        return true;
    default:
        return false;
    }
}

bool ShareTable::handleEvent(const SDL_Event& event) {
    if (event.type != SDL_MOUSEWHEEL)
        return false;
    // SDL counts turns away from the user as positive, and a flipped wheel reports the opposite
    // sign. One step away lowers the offset by 24, towards the top.
    const float steps =
        static_cast<float>(event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y);
    scrollTo(_offset - steps * kWheelStep);
    return true;
}

void ShareTable::onEnter() {
    VLNode::onEnter();
    if (VLTouchDispatcher* dispatcher = VLDirector::sharedDirector()->touchDispatcher())
        dispatcher->addTargetedDelegate(this, ShareStyle::kControlTouchPriority, true);
}

void ShareTable::onExit() {
    if (VLTouchDispatcher* dispatcher = VLDirector::sharedDirector()->touchDispatcher())
        dispatcher->removeDelegate(this);
    VLNode::onExit();
}

bool ShareTable::vlTouchBegan(VLTouch* touch, VLEvent*) {
    const CGPoint local = convertTouchToNodeSpace(touch);
    if (!visible() || local.x < 0 || local.y < 0 || local.x > contentSize().width ||
        local.y > contentSize().height)
        return false;
    _touchStart = local;
    // Moves are measured from the offset at the start of the touch, so rounding or clamping along
    // the way does not add up.
    _offsetAtStart = _offset;
    _dragging = false;
    return true;
}

void ShareTable::vlTouchMoved(VLTouch* touch, VLEvent*) {
    const CGPoint local = convertTouchToNodeSpace(touch);
    const float dy = local.y - _touchStart.y;
    // Only vertical movement counts. Once past 8 points the touch stays a drag even if the finger
    // comes back, and the content then follows the full distance: up by 20 from an offset of 10
    // gives 30.
    if (!_dragging && std::abs(dy) > ShareStyle::kTapSlop)
        _dragging = true;
    // The content follows the finger: up shows the rows below.
    if (_dragging)
        scrollTo(_offsetAtStart + dy);
}

void ShareTable::vlTouchEnded(VLTouch* touch, VLEvent*) {
    if (_dragging) {
        _dragging = false;
        return;
    }
    // A tap takes the row under the finger as it lifts; headers and gaps give none. Focus moves
    // first so that the handler finds the row already focused, and nothing here touches the table
    // after the handler has run.
    if (const std::optional<IndexPath> path = rowAtPoint(convertTouchToNodeSpace(touch))) {
        focusRow(*path);
        selectRow(*path);
    }
}
