/*
 * Shows many sprites drawn through one batch next to a single sprite drawn alone, and measures the
 * cost in draw calls. Entering loads the sheet, fills the batch with water and movers, and starts
 * the updates only once that has worked. Each update moves the movers by their velocity and turns
 * them at the edges. The visit override wraps the normal drawing of the scene and prints the
 * difference in the call counter.
 */
#include "tools/enginedemo/SpritesScene.h"

#include "engine/actions/VLRepeatForever.h"
#include "engine/core/render/VLDrawingPrimitives.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/core/textures/VLTexture2D.h"
#include "engine/nodes/VLAnimate.h"
#include "engine/nodes/VLAnimation.h"
#include "engine/nodes/VLSprite.h"
#include "engine/nodes/VLSpriteBatchNode.h"
#include "engine/nodes/VLSpriteFrame.h"
#include "engine/nodes/VLSpriteFrameCache.h"
#include "platform/core/Log.h"

#include <cstdio>
#include <random>
#include <string>

namespace {

constexpr const char* kSpritesSheet = "sheets/boats.plist";

VLSpriteFrame* frameNamed(const std::string& name) {
    return VLSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(name);
}

} // namespace

VLNode* SpritesScene::scene() {
    return newAutoreleased<SpritesScene>();
}

void SpritesScene::onEnter() {
    VLNode::onEnter();
    const CGSize win = VLDirector::sharedDirector()->winSize();
    setContentSize(win);
    VLSpriteFrameCache* frames = VLSpriteFrameCache::sharedSpriteFrameCache();
    // The spark frame shows that the sheet loaded and also supplies the texture for the batch.
    // Without it the scene keeps only its sky, with _batch null and no updates scheduled.
    VLSpriteFrame* spark = frames->addSpriteFramesWithFile(kSpritesSheet) ? frameNamed("spark.png") : nullptr;
    if (!spark) {
        platform::Log::error("sprites: the sheet %s did not load; nothing to show", kSpritesSheet);
        return;
    }
    VLTexture2D* texture = spark->texture();
    if (!texture)
        return;
    texture->setAliasTexParameters(); // pixel art stays crisp when scaled

    // The water: a row of tiles along the bottom, then the movers, all in one batch.
    _batch = VLSpriteBatchNode::batchNodeWithTexture(texture, kBatchedSprites + 64);
    addChild(_batch.get());
    const float tile = frameNamed("water_0.png")->rect().size.width;
    // The row runs one tile past the right edge so that no gap shows there. With tiles 32 wide on
    // a 480 screen it places 16 of them, from x = 0 to 480, cycling through four images.
    for (float x = 0; x < win.width + tile; x += tile) {
        VLSprite* water =
            VLSprite::spriteWithSpriteFrameName("water_" + std::to_string(int(x / tile) % 4) + ".png");
        water->setAnchorPoint({0, 0});
        water->setPosition({x, 0});
        water->setScaleY(2);
        // The lower z order keeps the water behind the movers, which are added at the default
        // order.
        _batch->addChild(water, -1);
    }
    // A fixed seed gives the same layout and speeds on each run, so runs can be compared.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(0, 1);
    // Mostly spray, with a few buoys and boats riding among it.
    auto kindOf = [](int i) { return i % 20 == 0 ? "boat_0.png" : i % 20 == 1 ? "buoy.png" : "spark.png"; };
    _movers.reserve(kBatchedSprites);
    // Of each 20 indices one is a boat and one a buoy, so 2000 sprites make 100 boats, 100 buoys
    // and 1800 sparks.
    for (int i = 0; i < kBatchedSprites; ++i) {
        const char* kind = kindOf(i);
        VLSprite* sprite = VLSprite::spriteWithSpriteFrameName(kind);
        // With a height of 320 this gives y from 32 to 312, inside the range that update bounces
        // within.
        sprite->setPosition({unit(random) * win.width, 32 + unit(random) * (win.height - 40)});
        // The first letter alone tells a spark from the rest, so another image whose name starts
        // with s would get the spark's scale.
        sprite->setScale(kind[0] == 's' ? 1.5f : 0.5f);
        CGPoint velocity{(unit(random) - 0.5f) * 120, (unit(random) - 0.5f) * 80};
        sprite->setFlipX(velocity.x < 0);
        _batch->addChild(sprite);
        _movers.push_back({sprite, velocity});
    }

    // The lone animated boat, drawn by itself.
    std::vector<VLSpriteFrame*> bob;
    for (int i = 0; i < 4; ++i)
        bob.push_back(frameNamed("boat_" + std::to_string(i) + ".png"));
    VLSprite* boat = VLSprite::spriteWithSpriteFrame(bob[0]);
    boat->setScale(3);
    boat->setPosition({win.width / 2, win.height / 2});
    addChild(boat, 1);
    boat->runAction(VLRepeatForever::actionWithAction(
        VLAnimate::actionWithAnimation(VLAnimation::animationWithSpriteFrames(bob, 0.12f))));
    scheduleUpdate();
}

void SpritesScene::onExit() {
    unscheduleUpdate();
    // The movers hold plain pointers to sprites owned by the batch, so they are dropped before the
    // reference to it.
    _movers.clear();
    _batch.reset();
    VLNode::onExit();
}

void SpritesScene::update(float dt) {
    const CGSize size = contentSize();
    for (Mover& m : _movers) {
        CGPoint p = m.sprite->position() + m.velocity * dt;
        // The step past the edge is kept and only the velocity turns, so the way back starts with
        // the next frame. At 60 units a second and 60 frames, 479.5 goes to 480.5 and then back to
        // 479.5 on a 480 screen.
        if (p.x < 0 || p.x > size.width) {
            m.velocity.x = -m.velocity.x;
            m.sprite->setFlipX(m.velocity.x < 0);
        }
        if (p.y < 32 || p.y > size.height)
            m.velocity.y = -m.velocity.y;
        m.sprite->setPosition(p);
    }
}

void SpritesScene::draw() {
    // A dusk sky behind everything, in two bands.
    const CGSize size = contentSize();
    vlDrawSolidRect({0, 0}, {size.width, size.height}, {0x2e / 255.0f, 0x2a / 255.0f, 0x5e / 255.0f, 1});
    vlDrawSolidRect({0, 0}, {size.width, size.height * 0.4f},
                    {0x4d / 255.0f, 0x3a / 255.0f, 0x7a / 255.0f, 1});
}

void SpritesScene::visit() {
    // The counter is read before and after, so calls made earlier in the frame by other nodes are
    // not counted.
    const std::uint32_t before = VLDirector::drawCallCount();
    VLNode::visit();
    ++_frame;
    // Prints on frames 1, 60, 120 and so on, to keep the console readable.
    if (_frame == 1 || _frame % 60 == 0)
        std::printf("sprites: frame %ld: %zu sprites in 1 batch + 1 animated sprite, %u draw calls (2 of "
                    "them the sky)\n",
                    _frame, _batch ? _batch->descendants().size() : 0, VLDirector::drawCallCount() - before);
}
