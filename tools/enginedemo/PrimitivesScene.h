#pragma once

#include "engine/core/input/VLTouchOneByOneDelegate.h"
#include "engine/core/scene/VLNode.h"

// A harbour at dusk drawn with the drawing primitives alone: sky bands, a sun with turning rays, rolling
// waves of Bezier curves, a course of buoys and a speedboat outline. A click or tap prints its GL point.
class PrimitivesScene : public VLNode, public VLTouchOneByOneDelegate {
public:
    static VLNode* scene();

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    void draw() override;

    bool vlTouchBegan(VLTouch* touch, VLEvent* event) override;

private:
    float _time = 0;
};
