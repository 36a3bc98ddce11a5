#pragma once

#include "engine/core/base/VLGeometry.h"
#include "menus/modes/MenuArrow.h"
#include "platform/core/RefPtr.h"

#include <functional>
#include <vector>

class MenuSlide;
class VLMenuItemSprite;
class VLNode;

// The arrow pairs beside a mode menu's choice windows (a boat, a track, a page of statistics): made at the
// edges of each window's shown place by MenuArrow, faded in once their window has slid in, gone at once when
// the screen leaves, and pressed for the pad on their window's row.
class ChoiceArrows {
public:
    // The window's two arrows around `centre`, the middle of its shown place, for a window of `size`, the
    // right one placed as `right` says; each press steps the choice with `step(left)`. False (logged) when
    // an arrow cannot be made.
    bool add(const VLNode* window, CGPoint centre, CGSize size, float factor, std::function<void(bool)> step,
             MenuArrow::RightArrow right = MenuArrow::RightArrow::OnTheEdge);

    // The window's arrow; null for a window without arrows.
    VLMenuItemSprite* arrow(const VLNode* window, bool left) const;
    // Presses the arrow of the window on the pad's row as a click could (once faded in, on the screen); false
    // when the row has none.
    bool press(const VLNode* row, bool left) const;
    // Each pair fades in over `seconds` once its window has arrived where the slide shows it.
    void fadeIn(const MenuSlide& slide, float seconds) const;
    // Every arrow gone at once (and so untouchable).
    void hide() const;
    // Every arrow, the left one of each pair first, in the order the windows were added.
    std::vector<VLMenuItemSprite*> items() const;

private:
    struct Pair {
        const VLNode* window;
        RefPtr<VLMenuItemSprite> left;
        RefPtr<VLMenuItemSprite> right;
    };
    std::vector<Pair> mPairs;
};
