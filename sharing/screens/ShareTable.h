#pragma once

#include "engine/core/base/VLTypes.h"
#include "engine/core/input/VLTouchOneByOneDelegate.h"
#include "engine/core/scene/VLNode.h"
#include "platform/core/RefPtr.h"

#include <SDL.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

// A row of a share table: its text, a grey detail text on the right, and what it carries at its end.
struct ShareTableRow {
    enum class Accessory { None, Disclosure, Check, Switch };

    std::string text;
    std::string detail;
    Accessory accessory = Accessory::None;
    // The switch's state, or whether the check mark shows.
    bool on = false;
    // The text's colour; none for the screens' ink.
    std::optional<vlColor3B> textColor;
    // A node drawn in the row after its text (a text field); the table places it, its owner keeps it.
    RefPtr<VLNode> field;
};

struct ShareTableSection {
    std::string header;
    std::string footer;
    std::vector<ShareTableRow> rows;
};

// The share screens' grouped table: sections with a header and a footer text over a box of rows, scrolled
// by dragging or the wheel inside a clipping node. The keys move a frame from row to row (up, down) and
// choose the framed row (A); a tap chooses the row under the finger. Choosing a row calls the select
// handler, which is how the screen answers it.
class ShareTable : public VLNode, public VLTouchOneByOneDelegate {
public:
    struct IndexPath {
        std::size_t section = 0;
        std::size_t row = 0;
        bool operator==(const IndexPath&) const = default;
    };
    using SelectHandler = std::function<void(IndexPath)>;

    static constexpr float kRowHeight = 30;
    static constexpr float kHeaderHeight = 22;
    static constexpr float kFooterHeight = 18;
    static constexpr float kSectionGap = 8;
    static constexpr float kInset = 14;
    static constexpr float kWheelStep = 24;

    [[nodiscard]] static ShareTable* tableWithSize(CGSize size);
    [[nodiscard]] bool initWithSize(CGSize size);

    // Draws the rows afresh, keeping the frame and the scroll where they can stay.
    void setSections(std::vector<ShareTableSection> sections);
    const std::vector<ShareTableSection>& sections() const { return _sections; }
    void setSelectHandler(SelectHandler handler) { _onSelect = std::move(handler); }
    void selectRow(IndexPath path);

    // The row the keys point at; none until a key moves it (or `focusRow`).
    const std::optional<IndexPath>& focusedRow() const { return _focused; }
    void focusRow(std::optional<IndexPath> path);

    // Up and down move the frame, A chooses; true when taken.
    bool controlEvent(bool pressed, int button);
    // The wheel scrolls; true when taken.
    bool handleEvent(const SDL_Event& event);

    float scrollOffset() const { return _offset; }
    void scrollTo(float offset);
    float maxScrollOffset() const;
    float contentHeight() const { return _contentHeight; }
    // The row at a point of the table's own space, and a row's box there (as scrolled now).
    std::optional<IndexPath> rowAtPoint(CGPoint local) const;
    CGRect rowRect(IndexPath path) const;

    void onEnter() override;
    void onExit() override;
    bool vlTouchBegan(VLTouch* touch, VLEvent* event) override;
    void vlTouchMoved(VLTouch* touch, VLEvent* event) override;
    void vlTouchEnded(VLTouch* touch, VLEvent* event) override;

private:
    void rebuild();
    void placeFocus();
    void revealRow(IndexPath path);
    // A row's box in the content's space (top at 0, going down).
    CGRect contentRowRect(IndexPath path) const;
    std::vector<IndexPath> allRows() const;

    std::vector<ShareTableSection> _sections;
    std::vector<std::vector<float>> _rowTops;
    SelectHandler _onSelect;
    std::optional<IndexPath> _focused;
    RefPtr<VLNode> _content;
    RefPtr<VLNode> _focusFrame;
    float _offset = 0;
    float _contentHeight = 0;
    bool _dragging = false;
    CGPoint _touchStart;
    float _offsetAtStart = 0;
};
