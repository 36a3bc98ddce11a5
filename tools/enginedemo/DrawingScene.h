#pragma once

#include "engine/core/input/VLTouchOneByOneDelegate.h"
#include "engine/core/scene/VLNode.h"
#include "engine/nodes/VLDrawNode.h"
#include "platform/core/RefPtr.h"

#include <vector>

class VLMotionStreak;
class VLNode;
class VLParallaxNode;
class VLRenderTexture;

// The remaining drawing nodes at a harbour: a three-layer parallax of hills, waves and pier posts sliding
// past; a draw node with a boat's hull, mast and rigging and three statistics bars whose vertices are
// edited in place; nested rectangle clips showing moving stripes only where both windows overlap; a buoy
// baked once into a render texture and shown, turning, through its sprite; and a motion streak that follows
// a drag of the mouse (or a figure of eight while nothing drags).
class DrawingScene : public VLNode, public VLTouchOneByOneDelegate {
public:
    static VLNode* scene();

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

    bool vlTouchBegan(VLTouch* touch, VLEvent* event) override;
    void vlTouchMoved(VLTouch* touch, VLEvent* event) override;
    void vlTouchEnded(VLTouch* touch, VLEvent* event) override;

private:
    void buildParallax(CGSize win);
    void buildShapes(CGSize win);
    void buildClipping(CGSize win);
    void buildBaked(CGSize win);
    void buildStreak(CGSize win);

    RefPtr<VLParallaxNode> _parallax;
    RefPtr<VLDrawNode> _shapes;
    RefPtr<VLNode> _stripes;
    RefPtr<VLNode> _baked;
    RefPtr<VLMotionStreak> _streak;
    float _time = 0;
    bool _dragging = false;
    // Where the statistics bars start in the draw node's buffer, and their vertices as first drawn, from
    // which each frame sets a new length.
    std::size_t _barsFirstVertex = 0;
    std::vector<VLDrawNode::Vertex> _barTemplates;
};
