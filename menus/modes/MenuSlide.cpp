/*
 * Moves a screen's elements between stored positions. Each entry goes in once through add; show
 * and hide then hand every node to play, while placeHidden and placeShown jump there without
 * animation.
 */
#include "menus/modes/MenuSlide.h"

#include "engine/actions/VLDelayTime.h"
#include "engine/actions/VLMoveBy.h"
#include "engine/actions/VLSequence.h"
#include "engine/core/scene/VLNode.h"

void MenuSlide::add(Move move) {
    if (!move.node)
        return;
    // Must come before the std::move below, which empties move.node.
    move.node->setPosition(move.start.value_or(move.hidden));
    mMoves.push_back(std::move(move));
}

void MenuSlide::play(VLNode* node, CGPoint to, float time, float delay) {
    node->stopActionByTag(kSlideTag);
    VLFiniteTimeAction* move = VLMoveTo::actionWithDuration(time, to);
    VLAction* slide = delay > 0 ? VLSequence::actionOne(VLDelayTime::actionWithDuration(delay), move) : move;
    // The tag goes on the outermost action, so a slide still waiting out its delay is stopped too.
    slide->setTag(kSlideTag);
    node->runAction(slide);
}

void MenuSlide::show() const {
    for (const Move& move : mMoves)
        play(move.node.get(), move.shown, move.showTime, move.showDelay);
}

void MenuSlide::hide() const {
    for (const Move& move : mMoves)
        play(move.node.get(), move.hidden, move.hideTime, move.hideDelay);
}

void MenuSlide::placeHidden() const {
    for (const Move& move : mMoves) {
        move.node->stopActionByTag(kSlideTag);
        move.node->setPosition(move.hidden);
    }
}

void MenuSlide::placeShown() const {
    for (const Move& move : mMoves) {
        move.node->stopActionByTag(kSlideTag);
        move.node->setPosition(move.shown);
    }
}

// The pointer is into mMoves, so a later add can leave it dangling.
const MenuSlide::Move* MenuSlide::moveOf(const VLNode* node) const {
    for (const Move& move : mMoves)
        if (move.node.get() == node)
            return &move;
    return nullptr;
}
