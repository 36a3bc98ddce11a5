#pragma once

#include "engine/nodes/VLMenuItemSprite.h"
#include "ui/widgets/UiTest.h"

#include <set>
#include <string>
#include <vector>

// Strips of plain items on the running scene: each item an 80 x 40 sprite item whose image is an empty
// node, noting its activations by index. Swipes are one finger, down, across and up.
class MenuTest : public UiTest {
protected:
    std::vector<VLMenuItem*> items(int count) {
        std::vector<VLMenuItem*> made;
        for (int i = 0; i < count; ++i) {
            VLNode* image = VLNode::node();
            image->setContentSize({80, 40});
            made.push_back(VLMenuItemSprite::itemWithNormalSprite(
                image, nullptr, [this, i](VLMenuItem*) { activated.push_back(i); }));
        }
        return made;
    }

    // A finger down at `from`, moved by `dx` points, lifted there.
    void swipe(CGPoint from, float dx) {
        touch(VLTouchType::Began, from);
        touch(VLTouchType::Moved, {from.x + dx, from.y});
        touch(VLTouchType::Ended, {from.x + dx, from.y});
    }

    // The indices of the visible children of `strip`.
    static std::set<int> visibleItems(const VLNode& strip) {
        std::set<int> shown;
        const VLNode::Children& children = strip.children();
        for (std::size_t i = 0; i < children.size(); ++i)
            if (children[i]->visible())
                shown.insert(static_cast<int>(i));
        return shown;
    }

    static VLMenuItemSprite* itemAt(const VLNode& strip, int index) {
        return static_cast<VLMenuItemSprite*>(strip.children()[static_cast<std::size_t>(index)].get());
    }

    // Lets the strips' animations run out.
    void settle() {
        for (int i = 0; i < 12; ++i)
            director()->stepFrame(0.1f);
    }

    std::vector<int> activated;
};
