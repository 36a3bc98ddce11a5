#pragma once

#include "engine/core/base/VLGeometry.h"
#include "platform/core/RefPtr.h"

#include <optional>
#include <vector>

class VLNode;

// Where a mode menu's elements stand off the screen and on it, with how long each takes to get there and
// after what delay: the screens keep their layout as data and play it through show and hide.
class MenuSlide {
public:
    // The tag of an element's slide: a new slide replaces it, other actions of the element (a pulse, a
    // fade) go on.
    static constexpr int kSlideTag = 0x51de;

    struct Move {
        RefPtr<VLNode> node;
        CGPoint hidden;
        CGPoint shown;
        float showTime = 0.3f;
        float hideTime = 0.3f;
        float showDelay = 0;
        float hideDelay = 0;
        // Where it stands until it is first shown, when that is not where it hides.
        std::optional<CGPoint> start{};
    };

    // Places the node at its start (else hidden) position now; null nodes are left out.
    void add(Move move);
    // Every element to its shown (hidden) position: a move of its time after its delay, in place of the
    // slide under way.
    void show() const;
    void hide() const;
    // Every element at once where it stands hidden or shown, its slide stopped.
    void placeHidden() const;
    void placeShown() const;

    const std::vector<Move>& moves() const { return mMoves; }
    // The element's entry, or null when the node is not one of them.
    const Move* moveOf(const VLNode* node) const;

private:
    static void play(VLNode* node, CGPoint to, float time, float delay);

    std::vector<Move> mMoves;
};
