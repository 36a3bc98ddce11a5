#pragma once

#include "engine/core/base/VLGeometry.h"

#include <cstdint>
#include <functional>

class VLMenuItemSprite;

// The arrows beside a mode menu's choice windows, from the frame "arrow.png" (pointing right; a left arrow
// is it flipped). An arrow is made at opacity 0, so that neither a touch (the menu skips items it cannot
// see) nor the pad (the navigation skips an image at opacity 0) reaches it before it has faded in.
class MenuArrow {
public:
    static constexpr const char* kFrame = "arrow.png";
    static constexpr std::uint8_t kSelectedOpacity = 128;
    // Phone points an arrow stands inside its window's left edge, and inside the screen's edges at least.
    static constexpr float kEdgeMargin = 3;

    // Where a right arrow stands: on its window's right edge (the left one's place plus the window's width
    // less 3: the arcade's and the events' windows), or 3 points inside it as the left one stands inside its
    // edge (the training's windows).
    enum class RightArrow { OnTheEdge, InsideTheEdge };

    MenuArrow() = delete;

    // The arrow for the window of `windowSize` whose reference point is `at`, in phone points times
    // `factor`: the left one stands 3 points inside the window's left edge, the right one as `right` says,
    // either stepping in to keep 3 points inside the screen; each one's touch area covers its half of the
    // window and reaches 25 (left) or 30 (right) points beyond it. Null (logged) without the frame.
    // Autoreleased.
    static VLMenuItemSprite* arrow(bool left, CGPoint at, CGSize windowSize, float factor,
                                   std::function<void()> action, RightArrow right = RightArrow::OnTheEdge);
    // Gives an arrow that `arrow` made (with the same window, reference point, factor and right-arrow
    // place) the touch area `area`, in the arrow's own space as it would stand on its window's edge: an
    // arrow stepped inside the screen's edge leaves its touch area there.
    static void setTouchArea(VLMenuItemSprite* arrow, bool left, CGPoint at, CGSize windowSize, float factor,
                             CGRect area, RightArrow right = RightArrow::OnTheEdge);
    // Fades the arrow in over `seconds`, from nothing.
    static void fadeIn(VLMenuItemSprite* arrow, float seconds);
};
