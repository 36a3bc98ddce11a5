#pragma once

#include "engine/core/base/VLGeometry.h"
#include "engine/core/base/VLTypes.h"
#include "engine/core/scene/VLNode.h"
#include "platform/core/Ref.h"
#include "platform/core/RefPtr.h"

#include <functional>
#include <span>
#include <vector>

class ControlProfile;

class WKLWindow;

// A screen's navigable buttons in a grid of columns and rows, for a game controller: it keeps the current
// cell, moves it with or without wrap-around, highlights the current item (a window's corners go white and
// the item pulses) and activates it. Cells hold menu items of images or windows; anything else leaves its
// cell empty. Row 0 is the top row: up decreases y.
class Navig2DMenuContainer : public Ref {
public:
    // The tag of the highlight's pulse.
    static constexpr int kPulseTag = 2093;
    static constexpr float kPulseScale = 1.05f;
    static constexpr float kPulseSeconds = 0.15f;
    static constexpr vlColor3B kHighlightColor{255, 255, 255};

    struct Position {
        int x = 0;
        int y = 0;
    };

    // No screen has more buttons than this in a row or a column; larger sizes are cut to it.
    static constexpr int kMaxCells = 1024;

    // Columns (width) by rows (height), all cells empty, at (0, 0). Sizes below one (or not numbers) make no
    // cells.
    void initWithSize(CGSize size, bool loopBack);
    // Row by row from the top, column by column within a row: item i goes to (i % columns, i / columns)
    // when it is a menu item of images or a window. Each stored item's scale becomes the rest scale.
    void populateContainer(std::span<VLNode* const> items);

    // The current cell's item; null for an empty cell or a grid without cells.
    VLNode* ptrAtCurrentPos() const;
    // A cell inside the grid becomes current (truncated to whole cells); anything else changes nothing.
    void setPosition(CGPoint position);
    Position currentPosition() const { return mCurrentPosition; }

    void moveLeft();
    void moveRight();
    void moveUp();
    void moveDown();
    // The same, moving the highlight when the current item changes.
    void moveLeftAndColor();
    void moveRightAndColor();
    void moveUpAndColor();
    void moveDownAndColor();

    // Activates the current item as pressItem does.
    void activate();
    // Activates the item when it is a menu item that a touch could press now: enabled, on the stage and
    // shown with every node above it, not transparent (an image item's normal image neither), at least in
    // part on the screen (not slid off it) and in a menu that takes touches; so that no key or button starts
    // what the screen does not offer.
    static void pressItem(VLNode* item);
    // A controller press on the grid: up, right, down and left move the selection with its highlight, A
    // activates it. False for any other code, which is the screen's own.
    bool pressControl(int code);
    // A screen taking the controller: the root view controller's controller support (re)started, the
    // navigation's selection highlighted while a controller is active, the screen's profile made once with
    // the handler and the screen's node as its owner, and made current.
    static void installControlProfile(VLNode* owner, RefPtr<ControlProfile>& profile,
                                      Navig2DMenuContainer* navigation,
                                      std::function<void(bool pressed, int code)> handler);

    // Highlights the item (a window's corners white, then a pulse) or takes a window's highlight away.
    void colorCorners(VLNode* item, bool on);
    // White corners, or the window's own colours back.
    static void colorWindowCorner(WKLWindow* window, bool on);
    // Every highlight off, then the current item's on.
    void colorCurrentSelection();

    CGSize matrixSize() const { return mMatrixSize; }
    bool loopBack() const { return mLoopBack; }
    float originScale() const { return mOriginScale; }
    VLNode* itemAt(int x, int y) const;

private:
    template <class Move>
    void moveAndColor(Move move);

    CGSize mMatrixSize;
    Position mCurrentPosition;
    // mMatrix[x][y]
    std::vector<std::vector<RefPtr<VLNode>>> mMatrix;
    bool mLoopBack = false;
    float mOriginScale = 1;
};
