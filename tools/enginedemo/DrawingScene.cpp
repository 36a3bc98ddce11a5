#include "tools/enginedemo/DrawingScene.h"

#include "engine/core/input/VLTouch.h"
#include "engine/core/input/VLTouchDispatcher.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/core/textures/VLTexture2D.h"
#include "engine/core/textures/VLTextureCache.h"
#include "engine/nodes/VLClippingNode.h"
#include "engine/nodes/VLDrawNode.h"
#include "engine/nodes/VLMotionStreak.h"
#include "engine/nodes/VLParallaxNode.h"
#include "engine/nodes/VLRenderTexture.h"
#include "engine/nodes/VLSprite.h"
#include "platform/core/Log.h"
#include "platform/core/PngImage.h"
#include "tools/enginedemo/DemoLook.h"

#include <array>
#include <cmath>
#include <vector>

namespace {

constexpr int kBars = 3;
constexpr std::size_t kBarVertices = 30; // a four-corner polygon
constexpr float kBarLeft = 24, kBarLength = 120;

// Straight alpha: the draw node's shader premultiplies.

constexpr vlColor4F kClear{0, 0, 0, 0};

void rect(VLDrawNode* node, float x0, float y0, float x1, float y1, vlColor4F fill, float border = 0,
          vlColor4F borderColor = kClear) {
    const CGPoint corners[] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    node->drawPolyWithVerts(corners, 4, fill, border, borderColor);
}

} // namespace

VLNode* DrawingScene::scene() {
    return newAutoreleased<DrawingScene>();
}

void DrawingScene::onEnter() {
    VLNode::onEnter();
    const CGSize win = VLDirector::sharedDirector()->winSize();
    setContentSize(win);
    buildParallax(win);
    buildShapes(win);
    buildClipping(win);
    buildBaked(win);
    buildStreak(win);
    scheduleUpdate();
    VLDirector::sharedDirector()->touchDispatcher()->addTargetedDelegate(this, 0, true);
}

void DrawingScene::onExit() {
    VLDirector::sharedDirector()->touchDispatcher()->removeDelegate(this);
    unscheduleUpdate();
    VLNode::onExit();
}

void DrawingScene::buildParallax(CGSize win) {
    VLDrawNode* sky = VLDrawNode::node();
    if (!sky)
        return;
    static constexpr std::array<std::array<int, 3>, 5> bands = {
        {{250, 186, 120}, {236, 140, 104}, {190, 96, 112}, {118, 66, 116}, {56, 40, 90}}};
    const float bandHeight = win.height * 0.6f / bands.size();
    for (std::size_t i = 0; i < bands.size(); ++i) {
        const float y = win.height * 0.4f + bandHeight * static_cast<float>(i);
        rect(sky, 0, y, win.width, y + bandHeight + 1, DemoLook::rgb(bands[i][0], bands[i][1], bands[i][2]));
    }
    rect(sky, 0, 0, win.width, win.height * 0.4f + 1, DemoLook::rgb(24, 66, 116));
    addChild(sky, -10);

    _parallax = VLParallaxNode::node();
    const float span = win.width * 3;
    // Far: a range of hills on the horizon.
    VLDrawNode* hills = VLDrawNode::node();
    for (float x = -win.width; x < span; x += 90) {
        const float h = 30 + 22 * std::sin(x * 0.013f) + 12 * std::sin(x * 0.041f);
        const CGPoint hill[] = {{x - 20, 0}, {x + 110, 0}, {x + 60, h}, {x + 30, h + 8}};
        hills->drawPolyWithVerts(hill, 4, DemoLook::rgb(92, 62, 120), 1, DemoLook::rgb(132, 92, 150));
    }
    _parallax->addChild(hills, 0, {0.2f, 0}, {0, win.height * 0.4f});
    // Middle: rows of wave crests.
    VLDrawNode* waves = VLDrawNode::node();
    for (int row = 0; row < 4; ++row) {
        const float y = 18 + static_cast<float>(row) * 26;
        for (float x = -win.width + static_cast<float>(row) * 17; x < span; x += 46)
            waves->drawSegmentFrom({x, y}, {x + 22, y + 3}, 2, DemoLook::rgb(120, 180, 230, 0.8f));
    }
    _parallax->addChild(waves, 1, {0.5f, 0}, {0, win.height * 0.4f - 120});
    // Near: pier posts with buoys on top.
    VLDrawNode* posts = VLDrawNode::node();
    for (float x = -win.width; x < span; x += 70) {
        posts->drawSegmentFrom({x, 0}, {x, 46}, 5, DemoLook::rgb(96, 64, 40));
        posts->drawDot({x, 50}, 6, DemoLook::rgb(236, 72, 48));
        posts->drawDot({x, 50}, 2.5f, DemoLook::rgb(255, 236, 210));
    }
    _parallax->addChild(posts, 2, {1, 0}, {0, 0});
    addChild(_parallax.get(), -5);
}

void DrawingScene::buildShapes(CGSize win) {
    _shapes = VLDrawNode::node();
    if (!_shapes)
        return;
    const float top = win.height - 12;
    // Statistics bars, as the shop draws them: drawn once, then lengthened in place.
    _barsFirstVertex = static_cast<std::size_t>(_shapes->bufferCount());
    static constexpr std::array<std::array<int, 3>, kBars> colours = {
        {{92, 220, 110}, {250, 200, 60}, {240, 90, 70}}};
    for (int i = 0; i < kBars; ++i) {
        const float y = top - 14 - static_cast<float>(i) * 18;
        rect(_shapes.get(), kBarLeft, y, kBarLeft + kBarLength, y + 10,
             DemoLook::rgb(colours[i][0], colours[i][1], colours[i][2]));
    }
    std::span<VLDrawNode::Vertex> bars = _shapes->QVbuffer().subspan(_barsFirstVertex, kBars * kBarVertices);
    _barTemplates.assign(bars.begin(), bars.end());

    // A speedboat: hull with a border, cabin, mast and rigging, and its wake.
    const float bx = 90, by = top - 120;
    const CGPoint hull[] = {
        {bx - 62, by + 14}, {bx - 54, by}, {bx + 40, by}, {bx + 72, by + 22}, {bx + 50, by + 16}};
    _shapes->drawPolyWithVerts(hull, 5, DemoLook::rgb(236, 236, 242), 2, DemoLook::rgb(200, 34, 46));
    const CGPoint cabin[] = {{bx - 20, by + 14}, {bx + 24, by + 14}, {bx + 14, by + 30}, {bx - 12, by + 30}};
    _shapes->drawPolyWithVerts(cabin, 4, DemoLook::rgb(40, 64, 100), 1, DemoLook::rgb(20, 30, 50));
    _shapes->drawSegmentFrom({bx, by + 30}, {bx, by + 66}, 2, DemoLook::rgb(80, 56, 40));
    _shapes->drawSegmentFrom({bx, by + 66}, {bx - 50, by + 16}, 0.8f, DemoLook::rgb(240, 240, 240));
    _shapes->drawSegmentFrom({bx, by + 66}, {bx + 56, by + 18}, 0.8f, DemoLook::rgb(240, 240, 240));
    const CGPoint flag[] = {{bx, by + 66}, {bx, by + 54}, {bx + 16, by + 60}};
    _shapes->drawPolyWithVerts(flag, 3, DemoLook::rgb(250, 210, 40), 0, kClear);
    for (int i = 0; i < 5; ++i) {
        const float x = bx - 70 - static_cast<float>(i) * 14;
        _shapes->drawSegmentFrom({x, by + 2}, {x - 10, by + 4 + static_cast<float>(i % 2) * 3}, 1.5f,
                                 DemoLook::rgb(255, 255, 255, 0.9f - static_cast<float>(i) * 0.15f));
    }
    addChild(_shapes.get(), 1);
}

void DrawingScene::buildClipping(CGSize win) {
    // Two windows: content shows only where both overlap.
    const float cx = win.width * 0.5f, cy = win.height * 0.66f;
    const CGRect outer{{cx - 70, cy - 50}, {110, 100}};
    const CGRect inner{{cx - 30, cy - 20}, {100, 90}};
    auto stencil = [](CGRect r) {
        VLDrawNode* node = VLDrawNode::node();
        if (node)
            rect(node, r.origin.x, r.origin.y, r.origin.x + r.size.width, r.origin.y + r.size.height,
                 {1, 1, 1, 1});
        return node;
    };
    VLClippingNode* outerClip = VLClippingNode::clippingNodeWithStencil(stencil(outer));
    VLClippingNode* innerClip = VLClippingNode::clippingNodeWithStencil(stencil(inner));
    if (!outerClip || !innerClip)
        return;
    outerClip->addChild(innerClip);

    VLDrawNode* stripes = VLDrawNode::node();
    if (!stripes)
        return;
    for (int i = -12; i < 12; ++i) {
        const float x = cx + static_cast<float>(i) * 20;
        const CGPoint stripe[] = {{x, cy - 80}, {x + 20, cy - 80}, {x + 70, cy + 80}, {x + 50, cy + 80}};
        stripes->drawPolyWithVerts(stripe, 4, i % 2 ? DemoLook::rgb(255, 214, 64) : DemoLook::rgb(30, 30, 40),
                                   0, kClear);
    }
    innerClip->addChild(stripes);
    _stripes = stripes;
    addChild(outerClip, 2);

    // The windows' frames, drawn unclipped.
    VLDrawNode* frames = VLDrawNode::node();
    if (!frames)
        return;
    for (const CGRect& r : {outer, inner})
        rect(frames, r.origin.x, r.origin.y, r.origin.x + r.size.width, r.origin.y + r.size.height, kClear,
             1.5f, DemoLook::rgb(255, 255, 255, 0.8f));
    addChild(frames, 3);
}

void DrawingScene::buildBaked(CGSize win) {
    // A buoy drawn once into a texture, in window points from the origin.
    VLRenderTexture* texture = VLRenderTexture::renderTextureWithWidth(96, 96);
    VLDrawNode* buoy = VLDrawNode::node();
    if (!texture || !buoy) {
        platform::Log::error("drawing: the render texture could not be made");
        return;
    }
    buoy->drawDot({48, 40}, 30, DemoLook::rgb(230, 60, 40));
    const CGPoint band[] = {{20, 36}, {76, 36}, {76, 48}, {20, 48}};
    buoy->drawPolyWithVerts(band, 4, DemoLook::rgb(255, 255, 255), 0, kClear);
    buoy->drawSegmentFrom({48, 66}, {48, 90}, 3, DemoLook::rgb(60, 60, 70));
    const CGPoint flag[] = {{48, 90}, {48, 76}, {72, 83}};
    buoy->drawPolyWithVerts(flag, 3, DemoLook::rgb(250, 220, 40), 1, DemoLook::rgb(120, 90, 20));
    buoy->drawDot({38, 52}, 5, DemoLook::rgb(255, 255, 255, 0.6f));
    texture->beginWithClear(0, 0, 0, 0);
    buoy->visit();
    texture->end();

    texture->setPosition({win.width - 66, win.height * 0.7f});
    addChild(texture, 2);
    _baked = texture;
}

void DrawingScene::buildStreak(CGSize win) {
    // A soft white band, opaque along its middle: the streak's texture runs across the ribbon.
    platform::PngImage image(16, 4);
    image.hasAlpha = true;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const float edge = 1 - std::fabs((static_cast<float>(x) + 0.5f) / 8.0f - 1);
            std::uint8_t* p = image.pixel(x, y);
            p[0] = p[1] = p[2] = 255;
            p[3] = static_cast<std::uint8_t>(std::min(1.0f, edge * 1.6f) * 255);
        }
    VLTexture2D* texture = VLTextureCache::sharedTextureCache()->addCGImage(&image, "drawing-streak");
    _streak = VLMotionStreak::streakWithFade(0.6f, -1, 14, {255, 150, 40}, texture);
    if (!_streak)
        return;
    _streak->setPosition({win.width * 0.5f, win.height * 0.5f});
    addChild(_streak.get(), 5);
}

void DrawingScene::update(float dt) {
    _time += dt;
    const CGSize win = contentSize();
    if (_parallax)
        _parallax->setPosition({-win.width * 0.5f + std::sin(_time * 0.5f) * win.width * 0.5f, 0});

    // Grow and shrink the bars by moving their right-hand vertices in place.
    if (_shapes) {
        std::span<VLDrawNode::Vertex> bars =
            _shapes->QVbuffer().subspan(_barsFirstVertex, kBars * kBarVertices);
        for (int i = 0; i < kBars; ++i) {
            const float fraction =
                0.55f + 0.45f * std::sin(_time * (1.1f + 0.4f * static_cast<float>(i)) + i);
            const float grow = kBarLength * (fraction - 1);
            for (std::size_t k = 0; k < kBarVertices; ++k) {
                VLDrawNode::Vertex v = _barTemplates[i * kBarVertices + k];
                if (v.vertices.x > kBarLeft + kBarLength / 2)
                    v.vertices.x += grow;
                bars[i * kBarVertices + k] = v;
            }
        }
        _shapes->QVdirty();
    }
    if (_stripes)
        _stripes->setPosition({std::fmod(_time * 24, 40.0f) - 20, 0});
    if (_baked)
        _baked->setRotation(std::sin(_time * 0.8f) * 18);
    if (_streak && !_dragging) {
        const float t = _time * 1.3f;
        _streak->setPosition({win.width * 0.5f + std::sin(t) * win.width * 0.36f,
                              win.height * 0.45f + std::sin(2 * t) * win.height * 0.22f});
    }
}

bool DrawingScene::vlTouchBegan(VLTouch* touch, VLEvent*) {
    _dragging = true;
    if (_streak) {
        _streak->reset();
        _streak->setPosition(VLDirector::sharedDirector()->convertToGL(touch->locationInView()));
    }
    return true;
}

void DrawingScene::vlTouchMoved(VLTouch* touch, VLEvent*) {
    if (_streak)
        _streak->setPosition(VLDirector::sharedDirector()->convertToGL(touch->locationInView()));
}

void DrawingScene::vlTouchEnded(VLTouch*, VLEvent*) {
    _dragging = false;
}
