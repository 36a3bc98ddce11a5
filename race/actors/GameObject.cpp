/*
 * Keeps the node's visibility and the off-screen flag in step, holds the race layer through a weak
 * reference, and draws debug rectangles.
 */
#include "race/actors/GameObject.h"

#include "engine/core/render/VLDrawingPrimitives.h"
#include "race/actors/RaceLayer.h"

void GameObject::disableStuffWhenOutOfScreen() {
    setVisible(false);
    mIsNotOnScreen = true;
}

void GameObject::enableStuffWhenOutOfScreen() {
    setVisible(true);
    mIsNotOnScreen = false;
}

void GameObject::setGameLayer(RaceLayer* layer) {
    mGameRef = layer;
}

RaceLayer* GameObject::gameRef() const {
    return mGameRef.get();
}

void GameObject::drawRectangle(CGRect rect, vlColor4B colour) {
    // Scales channels so that 255 becomes 1.0.
    vlDrawColor4F(colour.r / 255.0f, colour.g / 255.0f, colour.b / 255.0f, colour.a / 255.0f);
    // Takes opposite corners: origin (10, 20) with size 30 by 40 ends at (40, 60).
    vlDrawRect(rect.origin, {rect.origin.x + rect.size.width, rect.origin.y + rect.size.height});
}
