/*
 * Paints an animated harbour afresh on each draw, keeping no shapes or positions between frames.
 * The update tick only advances one clock, _time, and draw works out the place of each moving part
 * from it. Shapes go down back to front, sky and sea first and the boat last, so moving a block
 * changes what hides what. Entering the scene starts the clock and registers for touches; leaving
 * undoes both.
 */
#include "tools/enginedemo/PrimitivesScene.h"

#include "engine/core/input/VLTouchDispatcher.h"
#include "engine/core/render/VLDrawingPrimitives.h"
#include "engine/core/scene/VLDirector.h"
#include "tools/enginedemo/DemoLook.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <numbers>

VLNode* PrimitivesScene::scene() {
    return newAutoreleased<PrimitivesScene>();
}

void PrimitivesScene::onEnter() {
    VLNode::onEnter();
    // draw takes its width and height from the content size, so this has to be set before the
    // first frame.
    setContentSize(VLDirector::sharedDirector()->winSize());
    scheduleUpdate();
    VLDirector::sharedDirector()->touchDispatcher()->addTargetedDelegate(this, 0, true);
}

void PrimitivesScene::onExit() {
    VLDirector::sharedDirector()->touchDispatcher()->removeDelegate(this);
    unscheduleUpdate();
    VLNode::onExit();
}

void PrimitivesScene::update(float dt) {
    _time += dt;
}

bool PrimitivesScene::vlTouchBegan(VLTouch* touch, VLEvent*) {
    const CGPoint gl = VLDirector::sharedDirector()->convertToGL(touch->locationInView());
    std::printf("touch at GL (%.1f, %.1f)\n", gl.x, gl.y);
    // Flushing makes the line show at once even when stdout is a pipe or a file, where it would
    // otherwise sit in a buffer.
    std::fflush(stdout);
    return true;
}

void PrimitivesScene::draw() {
    const CGSize size = contentSize();
    const float w = size.width, h = size.height;
    const float horizon = h * 0.45f;

    // Sky: bands darkening upwards, drawn as solid rectangles.
    static constexpr std::array<std::array<int, 3>, 5> sky = {
        {{250, 176, 112}, {236, 128, 96}, {184, 84, 104}, {112, 60, 108}, {52, 36, 84}}};
    const float band = (h - horizon) / sky.size();
    for (std::size_t i = 0; i < sky.size(); ++i) {
        const float y = horizon + band * static_cast<float>(i);
        // Each band reaches one unit into the next, which then paints over the excess, so rounding
        // cannot leave a gap. With h = 320 the horizon is 144 and a band is 35.2 high.
        vlDrawSolidRect({0, y}, {w, y + band + 1}, DemoLook::rgb(sky[i][0], sky[i][1], sky[i][2]));
    }
    // Sea.
    vlDrawSolidRect({0, 0}, {w, horizon}, DemoLook::rgb(22, 64, 112));

    // Sun: a filled disc with an outline, rays turning slowly.
    const CGPoint sun{w * 0.72f, horizon + h * 0.12f};
    const float sunRadius = h * 0.09f;
    std::array<CGPoint, 48> disc;
    // The angle stops one step short of a full turn, so the first point is not repeated at the
    // end.
    for (std::size_t i = 0; i < disc.size(); ++i) {
        const float a =
            2 * std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(disc.size());
        disc[i] = {sun.x + std::cos(a) * sunRadius, sun.y + std::sin(a) * sunRadius};
    }
    vlDrawSolidPoly(disc.data(), static_cast<unsigned>(disc.size()), DemoLook::rgb(255, 228, 140));
    vlDrawColor4B(255, 246, 200, 255);
    vlDrawCircle(sun, sunRadius, 0, 48, false);
    vlDrawColor4B(255, 210, 120, 200);
    for (int i = 0; i < 12; ++i) {
        // Twelve rays stand 30 degrees apart and turn at 0.3 radians a second, about 21 seconds
        // for a full circle.
        const float a = _time * 0.3f + static_cast<float>(i) * std::numbers::pi_v<float> / 6;
        const CGPoint from{sun.x + std::cos(a) * sunRadius * 1.25f, sun.y + std::sin(a) * sunRadius * 1.25f};
        const CGPoint to{sun.x + std::cos(a) * sunRadius * 1.7f, sun.y + std::sin(a) * sunRadius * 1.7f};
        vlDrawLine(from, to);
    }

    // Stars in the dark top band.
    vlPointSize(2);
    vlDrawColor4B(255, 255, 230, 255);
    static constexpr std::array<std::array<float, 2>, 8> stars = {{{0.08f, 0.95f},
                                                                   {0.2f, 0.9f},
                                                                   {0.33f, 0.97f},
                                                                   {0.45f, 0.92f},
                                                                   {0.58f, 0.96f},
                                                                   {0.86f, 0.93f},
                                                                   {0.94f, 0.97f},
                                                                   {0.27f, 0.85f}}};
    for (const auto& star : stars)
        vlDrawPoint({star[0] * w, star[1] * h});

    // Waves: rows of cubic curves rolling towards the viewer.
    for (int row = 0; row < 6; ++row) {
        const float y = horizon - 10 - static_cast<float>(row) * horizon / 6.5f;
        const float amplitude = 3 + static_cast<float>(row) * 1.5f;
        const float length = 60 + static_cast<float>(row) * 14;
        // Wrapping at one wave length hides the jump, because a row moved by a whole wave looks
        // the same. Row 0 moves 12 units a second over a length of 60, so it repeats every 5
        // seconds; nearer rows are longer and faster.
        const float shift = std::fmod(_time * (12 + static_cast<float>(row) * 6), length);
        // Row 5 gives 150 + 85 = 235. An eighth row would give 269, which no longer fits in a
        // GLubyte and would wrap to a dark shade.
        const auto shade = static_cast<GLubyte>(150 + row * 17);
        vlDrawColor4B(shade / 2, shade, 255, 255);
        // Starting up to one length left of the screen keeps the left edge covered whatever the
        // shift.
        for (float x = -length + shift; x < w; x += length) {
            vlDrawCubicBezier({x, y}, {x + length * 0.3f, y + amplitude}, {x + length * 0.7f, y - amplitude},
                              {x + length, y}, 16);
        }
    }

    // The race course: a rectangle of lane markers with buoys at its corners.
    const CGPoint low{w * 0.1f, horizon * 0.12f};
    const CGPoint high{w * 0.9f, horizon * 0.78f};
    vlDrawColor4B(255, 255, 255, 120);
    vlDrawRect(low, high);
    const std::array<CGPoint, 4> buoys = {low, CGPoint{high.x, low.y}, high, CGPoint{low.x, high.y}};
    for (std::size_t i = 0; i < buoys.size(); ++i) {
        // The index serves as a phase of one radian per buoy, so the four do not rise and fall
        // together.
        const float bob = std::sin(_time * 2 + static_cast<float>(i)) * 2;
        const CGPoint at{buoys[i].x, buoys[i].y + bob};
        // The colour stays set until changed, and the white pole below changes it, so it is set
        // again for each buoy.
        vlDrawColor4B(255, 80, 40, 255);
        vlDrawCircle(at, 6, _time, 16, true);
        vlDrawColor4B(255, 255, 255, 255);
        vlDrawLine({at.x, at.y + 6}, {at.x, at.y + 16});
    }

    // The speedboat, gliding across the course with a quadratic wake behind it.
    const float travel = std::fmod(_time * 60, w * 0.8f);
    const float bx = low.x + travel, by = horizon * 0.42f + std::sin(_time * 3) * 2;
    const CGPoint hull[] = {
        {bx - 36, by + 8}, {bx + 30, by + 8}, {bx + 44, by + 16}, {bx + 22, by}, {bx - 32, by}};
    vlDrawSolidPoly(hull, 5, DemoLook::rgb(230, 230, 236));
    vlDrawColor4B(200, 30, 40, 255);
    vlDrawPoly(hull, 5, true);
    const CGPoint cabin[] = {{bx - 10, by + 8}, {bx + 14, by + 8}, {bx + 6, by + 18}, {bx - 6, by + 18}};
    vlDrawSolidPoly(cabin, 4, DemoLook::rgb(40, 60, 90));
    vlDrawColor4B(255, 255, 255, 200);
    vlDrawQuadBezier({bx - 36, by + 2}, {bx - 70, by + 12}, {bx - 110, by - 4}, 24);
    vlDrawQuadBezier({bx - 36, by + 2}, {bx - 70, by - 10}, {bx - 110, by + 8}, 24);
}
