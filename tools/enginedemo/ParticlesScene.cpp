/*
 * Shows a grid of particle presets, each scaled into a captioned cell, with one more system that
 * follows the pointer. Entering the scene builds the systems and runs their simulation ahead;
 * after that, update() restarts the explosion at intervals and steers the follower, while draw()
 * paints the backdrop and the lines between cells. The touch handlers and update() share a flag,
 * so that a held touch alone decides where the follower is. Entry registers the scene for touches
 * and frame updates, and exit must undo both.
 */
#include "tools/enginedemo/ParticlesScene.h"

#include "engine/core/input/VLTouch.h"
#include "engine/core/input/VLTouchDispatcher.h"
#include "engine/core/render/VLDrawingPrimitives.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/nodes/VLLabelBMFont.h"
#include "engine/nodes/VLParticleBatchNode.h"
#include "engine/nodes/VLParticleExplosion.h"
#include "engine/nodes/VLParticleFire.h"
#include "engine/nodes/VLParticleFireworks.h"
#include "engine/nodes/VLParticleFlower.h"
#include "engine/nodes/VLParticleGalaxy.h"
#include "engine/nodes/VLParticleMeteor.h"
#include "engine/nodes/VLParticleRain.h"
#include "engine/nodes/VLParticleSmoke.h"
#include "engine/nodes/VLParticleSnow.h"
#include "engine/nodes/VLParticleSpiral.h"
#include "engine/nodes/VLParticleSun.h"
#include "platform/core/Log.h"
#include "tools/enginedemo/DemoLook.h"

#include <SDL.h>
#include <cmath>

namespace {

// Columns times rows has to match the caption list: 4 by 3 gives cells 0 to 11, the presets taking
// 0 to 10 and the batch 11.
constexpr int kParticlesColumns = 4;
constexpr int kParticlesRows = 3;
constexpr const char* kFountainFile = "fixtures/particles/fountain.plist";
constexpr const char* kVortexFile = "fixtures/particles/vortex.plist";
constexpr const char* kSparkFile = "fixtures/particles/spark.png";
// What each cell shows, in cell order.
constexpr const char* kCellNames[] = {"Fireworks", "Fire",   "Sun",    "Galaxy",
                                      "Flower",    "Meteor", "Spiral", "Explosion",
                                      "Smoke",     "Snow",   "Rain",   "3 fountains, 1 batch"};
// Seconds of simulation run before the first frame, so that slow presets (snow) show their picture at once.
constexpr float kWarmUp = 4.0f;
constexpr float kWarmUpStep = 1.0f / 30;

// Runs the system through about 120 small steps instead of one jump of 4 s, so particles are born,
// move and die much as they would at 30 frames a second.
void warmUp(VLParticleSystem* system) {
    for (float t = 0; t < kWarmUp; t += kWarmUpStep)
        system->update(kWarmUpStep);
}

} // namespace

VLNode* ParticlesScene::scene() {
    return newAutoreleased<ParticlesScene>();
}

void ParticlesScene::addCell(VLNode* content, int index) {
    const CGSize win = VLDirector::sharedDirector()->winSize();
    const float cellW = win.width / kParticlesColumns, cellH = win.height / kParticlesRows;
    // Cells count from the top left, but y grows upwards, so the row is turned over: index 0 gives
    // row 2, the top one, and index 5 gives column 1, row 1.
    const int column = index % kParticlesColumns, row = kParticlesRows - 1 - index / kParticlesColumns;
    // The presets lay themselves out for the whole window; a quarter of it fits a cell.
    VLNode* cell = VLNode::node();
    cell->setScale(1.0f / kParticlesColumns);
    // A quarter of the window fills the cell's width but not its height, so the rest is split
    // above and below. In a 480 by 320 window the cell is about 106.7 high and the content 80,
    // which lifts it by about 13.3.
    cell->setPosition({cellW * static_cast<float>(column),
                       cellH * static_cast<float>(row) + (cellH - win.height / kParticlesColumns) / 2});
    cell->addChild(content);
    addChild(cell);
    // The name in the cell's top-left corner, over whatever the preset draws there.
    if (VLLabelBMFont* caption = VLLabelBMFont::labelWithString(kCellNames[index], DemoLook::kCaptionFont)) {
        // The caption is a child of the scene and not of the cell, so the cell's quarter scale
        // does not shrink it further.
        caption->setScale(0.45f);
        caption->setAnchorPoint({0, 1});
        caption->setPosition(
            {cellW * static_cast<float>(column) + 4, cellH * static_cast<float>(row + 1) - 3});
        addChild(caption, 20);
    }
}

void ParticlesScene::onEnter() {
    VLNode::onEnter();
    const CGSize win = VLDirector::sharedDirector()->winSize();
    // update() and draw() take their measurements from this size, so it has to be set before
    // either does any work.
    setContentSize(win);

    // The order must follow kCellNames, since the position here picks both the cell and its
    // caption.
    VLParticleSystem* presets[] = {
        VLParticleFireworks::node(), VLParticleFire::node(),      VLParticleSun::node(),
        VLParticleGalaxy::node(),    VLParticleFlower::node(),    VLParticleMeteor::node(),
        VLParticleSpiral::node(),    VLParticleExplosion::node(), VLParticleSmoke::node(),
        VLParticleSnow::node(),      VLParticleRain::node(),
    };
    int index = 0;
    for (VLParticleSystem* system : presets) {
        // Placed first: free particles stay where they were born in the world.
        if (system) {
            addCell(system, index);
            warmUp(system);
        }
        // Counted even when a preset is null, so its cell stays empty and the later presets keep
        // their own captions.
        ++index;
    }
    // Entry 7 is the explosion; it is kept so that update() can set it off again. Moving it in the
    // list means changing this number too.
    _explosion = presets[7];
    if (_explosion) {
        // A fresh burst for the first picture; the warm-up has long faded the first one.
        _explosion->resetSystem();
        // About 15 steps, enough to show the burst spread out instead of at its starting point.
        for (float t = 0; t < 0.5f; t += kWarmUpStep)
            _explosion->update(kWarmUpStep);
    }

    // Three fountains from one definition file share one batch and one draw call.
    if (VLParticleBatchNode* batch = VLParticleBatchNode::batchNodeWithFile(kSparkFile, 400)) {
        addCell(batch, 11);
        for (int i = 0; i < 3; ++i) {
            VLParticleSystemQuad* fountain = VLParticleSystemQuad::particleWithFile(kFountainFile);
            // The fountains are read from the same file, so after one failure there is no point in
            // trying the others.
            if (!fountain)
                break;
            // The fountains stand at 25, 50 and 75 percent of the window's width, and the next
            // line gives them 1, 1.35 and 1.7 times the file's speed. These are whole-window
            // measures, which the cell then scales down.
            fountain->setPosition({win.width * (0.25f + 0.25f * static_cast<float>(i)), win.height * 0.1f});
            fountain->setSpeed(fountain->speed() * (1.0f + 0.35f * static_cast<float>(i)));
            batch->addChild(fountain);
            warmUp(fountain);
        }
    }

    if (VLParticleSystemQuad* vortex = VLParticleSystemQuad::particleWithFile(kVortexFile)) {
        // Grouped: the whole vortex travels with the pointer.
        vortex->setPositionType(VLParticleSystem::kVLPositionTypeGrouped);
        // The file's radii are replaced by shares of the window's height, so the vortex keeps its
        // proportion: at a height of 320 the radius is 38.4, with a variance of 6.4.
        vortex->setStartRadius(win.height * 0.12f);
        vortex->setStartRadiusVar(win.height * 0.02f);
        // Above the cells and below their captions, which are at 20.
        addChild(vortex, 10);
        warmUp(vortex);
        // Set only if the file loaded; the code that moves the follower checks for null, so the
        // scene runs without it.
        _follower = vortex;
    }
    scheduleUpdate();
    VLDirector::sharedDirector()->touchDispatcher()->addTargetedDelegate(this, 0, true);
}

void ParticlesScene::onExit() {
    // The dispatcher was given a plain pointer to this scene on entry, so it has to be taken out
    // before the scene can go away.
    VLDirector::sharedDirector()->touchDispatcher()->removeDelegate(this);
    unscheduleUpdate();
    _follower.reset();
    _explosion.reset();
    VLNode::onExit();
}

void ParticlesScene::update(float dt) {
    _time += dt;
    // Kept apart from _time because it is set back to zero at each burst, while the follower's
    // path needs a clock that runs on without jumps.
    _explosionClock += dt;
    if (_explosion && _explosionClock > 3.0f) {
        _explosion->resetSystem();
        _explosionClock = 0;
    }
    // While a touch is held, vlTouchMoved() places the follower; without this return the next
    // frame would move it elsewhere.
    if (!_follower || _touching)
        return;
    const CGSize win = contentSize();
    // A window with the mouse over it steers the vortex; otherwise it loops on its own.
    int x = 0, y = 0, w = 0, h = 0;
    // SDL gives null when the mouse is over none of the program's windows. The sizes then stay 0,
    // which selects the looping path below and also keeps the division from meeting a zero.
    if (SDL_Window* window = SDL_GetMouseFocus()) {
        SDL_GetMouseState(&x, &y);
        SDL_GetWindowSize(window, &w, &h);
    }
    if (w > 0 && h > 0) {
        // Mouse coordinates are scaled from window to scene units, and y is flipped because SDL
        // counts from the top. In a 960 by 640 window, a mouse at (240, 160) lands at 25 percent
        // of the width and 75 percent of the height.
        _follower->setPosition({win.width * static_cast<float>(x) / static_cast<float>(w),
                                win.height * (1.0f - static_cast<float>(y) / static_cast<float>(h))});
    } else {
        // The height swings twice for each swing of the width, which draws a figure of eight. One
        // round takes 2π / 0.7, about 9 s, and stays within 20 to 80 percent of the width and 28
        // to 72 percent of the height.
        const float t = _time * 0.7f + 2.1f;
        _follower->setPosition(
            {win.width * (0.5f + 0.3f * std::sin(t)), win.height * (0.5f + 0.22f * std::sin(2 * t))});
    }
}

bool ParticlesScene::vlTouchBegan(VLTouch* touch, VLEvent* event) {
    _touching = true;
    // Moves the follower at once, so a press without a drag also brings it to the finger.
    // Returning true claims the touch, without which the moved and ended calls would not come.
    vlTouchMoved(touch, event);
    return true;
}

void ParticlesScene::vlTouchMoved(VLTouch* touch, VLEvent*) {
    if (_follower)
        _follower->setPosition(VLDirector::sharedDirector()->convertToGL(touch->locationInView()));
}

void ParticlesScene::vlTouchEnded(VLTouch*, VLEvent*) {
    // From the next update the mouse or the loop steers the follower again.
    _touching = false;
}

void ParticlesScene::draw() {
    const CGSize size = contentSize();
    const float w = size.width, h = size.height;
    // Night over the water, so that additive presets glow.
    vlDrawSolidRect({0, 0}, {w, h}, DemoLook::rgb(28, 26, 62));
    // Painted after the night rectangle, because it covers the lowest 8 percent of it.
    vlDrawSolidRect({0, 0}, {w, h * 0.08f}, DemoLook::rgb(20, 42, 79));
    // This colour stays set for both loops of lines below.
    vlDrawColor4B(77, 58, 122, 255);
    // Starting at 1 draws only the borders between cells and none on the window's edge: three
    // vertical lines here and two horizontal ones in the next loop.
    for (int c = 1; c < kParticlesColumns; ++c)
        vlDrawLine({w * static_cast<float>(c) / kParticlesColumns, 0},
                   {w * static_cast<float>(c) / kParticlesColumns, h});
    for (int r = 1; r < kParticlesRows; ++r)
        vlDrawLine({0, h * static_cast<float>(r) / kParticlesRows},
                   {w, h * static_cast<float>(r) / kParticlesRows});
}
