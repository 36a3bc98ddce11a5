#pragma once

#include "engine/core/input/VLTouchOneByOneDelegate.h"
#include "engine/core/scene/VLNode.h"
#include "platform/core/RefPtr.h"

class VLParticleSystem;

// The eleven particle presets side by side, each drawn into a quarter-scale cell of the screen (fireworks,
// fire, sun, galaxy / flower, meteor, spiral, explosion / smoke, snow, rain, and a batch), the twelfth cell
// holding three fountains loaded from a definition file and drawn by one particle batch node in one call.
// Each cell is captioned with what it shows.
// A vortex loaded from a definition file with an embedded texture follows the mouse (or a finger); without
// a pointer, as in headless runs, it travels a figure of eight.
class ParticlesScene : public VLNode, public VLTouchOneByOneDelegate {
public:
    static VLNode* scene();

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    void draw() override;

    bool vlTouchBegan(VLTouch* touch, VLEvent* event) override;
    void vlTouchMoved(VLTouch* touch, VLEvent* event) override;
    void vlTouchEnded(VLTouch* touch, VLEvent* event) override;

private:
    void addCell(VLNode* content, int index);

    float _time = 0;
    float _explosionClock = 0;
    bool _touching = false;
    RefPtr<VLParticleSystem> _follower;
    RefPtr<VLParticleSystem> _explosion;
};
