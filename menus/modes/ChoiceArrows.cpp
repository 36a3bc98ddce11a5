/*
 * Keeps a pair of arrows for each choice window and finds them again by the window's address,
 * which is a key and not owned. A screen adds its pairs while building, calls fadeIn with the
 * slide that brings the windows in, and hide when it leaves. Touch and pad both end in the step
 * function given to add.
 */
#include "menus/modes/ChoiceArrows.h"

#include "engine/actions/VLDelayTime.h"
#include "engine/actions/VLFadeIn.h"
#include "engine/actions/VLSequence.h"
#include "engine/nodes/VLMenuItemSprite.h"
#include "menus/modes/MenuArrow.h"
#include "menus/modes/MenuSlide.h"
#include "ui/widgets/Navig2DMenuContainer.h"

bool ChoiceArrows::add(const VLNode* window, CGPoint centre, CGSize size, float factor,
                       std::function<void(bool)> step, MenuArrow::RightArrow right) {
    const auto make = [&](bool left) {
        return MenuArrow::arrow(
            left, centre, size, factor,
            [step, left] {
                if (step)
                    step(left);
            },
            right);
    };
    // Both arrows are made before anything is stored, so a failure never leaves half a pair in the
    // list.
    Pair pair{window, make(true), make(false)};
    if (!pair.left || !pair.right)
        return false;
    mPairs.push_back(std::move(pair));
    return true;
}

VLMenuItemSprite* ChoiceArrows::arrow(const VLNode* window, bool left) const {
    for (const Pair& pair : mPairs)
        if (pair.window == window)
            return (left ? pair.left : pair.right).get();
    return nullptr;
}

// True means the row has arrows, not that the press changed anything.
bool ChoiceArrows::press(const VLNode* row, bool left) const {
    VLMenuItemSprite* pressed = row ? arrow(row, left) : nullptr;
    Navig2DMenuContainer::pressItem(pressed);
    return pressed != nullptr;
}

void ChoiceArrows::fadeIn(const MenuSlide& slide, float seconds) const {
    for (const Pair& pair : mPairs) {
        // The wait is the window's own delay plus its travel: 0.1 and 0.3 give 0.4 seconds before
        // the fade. A window the slide does not move has its arrows fade at once.
        const MenuSlide::Move* move = slide.moveOf(pair.window);
        const float arrival = move ? move->showDelay + move->showTime : 0;
        for (VLMenuItemSprite* item : {pair.left.get(), pair.right.get()}) {
            // Ends a fade still running from an earlier showing, which would otherwise fight the
            // new one over the opacity.
            item->stopAllActions();
            item->setOpacity(0);
            item->runAction(VLSequence::actions(
                {VLDelayTime::actionWithDuration(arrival), VLFadeIn::actionWithDuration(seconds)}));
        }
    }
}

void ChoiceArrows::hide() const {
    for (const Pair& pair : mPairs)
        for (VLMenuItemSprite* item : {pair.left.get(), pair.right.get()}) {
            // The actions must stop first, or a pending fade would bring the arrow back after it
            // was hidden.
            item->stopAllActions();
            item->setOpacity(0);
        }
}

std::vector<VLMenuItemSprite*> ChoiceArrows::items() const {
    std::vector<VLMenuItemSprite*> all;
    all.reserve(mPairs.size() * 2);
    for (const Pair& pair : mPairs) {
        all.push_back(pair.left.get());
        all.push_back(pair.right.get());
    }
    return all;
}
