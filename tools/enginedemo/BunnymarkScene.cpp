#include "tools/enginedemo/BunnymarkScene.h"

#include "engine/core/scene/VLDirector.h"
#include "engine/core/scene/VLDirectorDisplayLink.h"
#include "engine/core/textures/VLTexture2D.h"
#include "engine/core/textures/VLTextureAtlas.h"
#include "engine/nodes/VLSprite.h"
#include "engine/nodes/VLSpriteBatchNode.h"
#include "engine/nodes/VLSpriteFrame.h"
#include "engine/nodes/VLSpriteFrameCache.h"
#include "platform/FrameLoop.h"
#include "platform/Log.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <optional>

namespace {

constexpr const char* kSheet = "sheets/boats.plist";
constexpr float kGravity = -600; // points per second squared

// The command line's sprite size, in points or in pixels; the buoy (26 x 37 points) unless set.
struct SpriteSizeOption {
    CGSize size{26, 37};
    bool pixels = false;
};

SpriteSizeOption& spriteSizeOption() {
    static SpriteSizeOption option;
    return option;
}

// "WxH" with whole numbers from 1 to 512; nullopt for anything else.
std::optional<CGSize> parseSize(const std::string& text) {
    const std::size_t x = text.find('x');
    if (x == std::string::npos || x == 0 || x + 1 >= text.size())
        return std::nullopt;
    char* end = nullptr;
    const long w = std::strtol(text.c_str(), &end, 10);
    if (end != text.c_str() + x)
        return std::nullopt;
    const long h = std::strtol(text.c_str() + x + 1, &end, 10);
    if (*end != '\0' || w < 1 || h < 1 || w > 512 || h > 512)
        return std::nullopt;
    return CGSize{float(w), float(h)};
}

} // namespace

VLNode* BunnymarkScene::scene() {
    return newAutoreleased<BunnymarkScene>();
}

bool BunnymarkScene::setSpriteSize(const std::string& text) {
    const std::optional<CGSize> size = parseSize(text);
    if (size)
        spriteSizeOption() = {*size, false};
    return size.has_value();
}

bool BunnymarkScene::setSpriteSizeInPixels(const std::string& text) {
    const std::optional<CGSize> size = parseSize(text);
    if (size)
        spriteSizeOption() = {*size, true};
    return size.has_value();
}

void BunnymarkScene::onEnter() {
    VLNode::onEnter();
    setContentSize(VLDirector::sharedDirector()->winSize());
    VLSpriteFrameCache* frames = VLSpriteFrameCache::sharedSpriteFrameCache();
    VLDirector* director = VLDirector::sharedDirector();
    const SpriteSizeOption option = spriteSizeOption();
    const float pixelsPerPoint = director->winSizeInPixels().width / director->winSize().width;
    const CGSize size = option.pixels
                            ? CGSize{option.size.width / pixelsPerPoint, option.size.height / pixelsPerPoint}
                            : option.size;
    // The spark for sprites of a few pixels, the buoy for the rest, scaled to the size asked for.
    const char* name =
        size.width * pixelsPerPoint <= 4 && size.height * pixelsPerPoint <= 4 ? "spark.png" : "buoy.png";
    _frame = frames->addSpriteFramesWithFile(kSheet) ? frames->spriteFrameByName(name) : nullptr;
    if (!_frame || !_frame->texture()) {
        platform::Log::error("bunnymark: the sheet %s did not load", kSheet);
        return;
    }
    _frame->texture()->setAliasTexParameters();
    _scale = {size.width / _frame->rect().size.width, size.height / _frame->rect().size.height};
    std::printf("bunnymark: %gx%g-point (%gx%g-pixel) sprites on %gx%g pixels\n", size.width, size.height,
                size.width * pixelsPerPoint, size.height * pixelsPerPoint, director->winSizeInPixels().width,
                director->winSizeInPixels().height);
    addBunnies(1000);
    scheduleUpdate();
}

void BunnymarkScene::onExit() {
    unscheduleUpdate();
    _bunnies.clear();
    _batches.clear();
    VLNode::onExit();
}

void BunnymarkScene::addBunnies(int count) {
    const CGSize win = contentSize();
    std::uniform_real_distribution<float> unit(0, 1);
    for (int i = 0; i < count; ++i) {
        VLSpriteBatchNode* batch = _batches.empty() ? nullptr : _batches.back();
        if (!batch || batch->textureAtlas()->totalQuads() >= VLTextureAtlas::kMaxCapacity) {
            batch = VLSpriteBatchNode::batchNodeWithTexture(_frame->texture(), 1024);
            addChild(batch);
            _batches.push_back(batch);
        }
        VLSprite* sprite = VLSprite::spriteWithSpriteFrame(_frame);
        sprite->setScaleX(_scale.x);
        sprite->setScaleY(_scale.y);
        sprite->setPosition({unit(_random) * win.width, win.height * (0.5f + 0.5f * unit(_random))});
        batch->addChild(sprite);
        _bunnies.push_back({sprite, {(unit(_random) - 0.5f) * 400, (unit(_random) - 0.5f) * 200}});
    }
}

void BunnymarkScene::update(float dt) {
    if (_done || !_frame)
        return;
    Clock::time_point start = Clock::now();
    if (_timing) {
        _frameMs[_timed++] = std::chrono::duration<double, std::milli>(start - _last).count();
        if (_timed == kTimedFrames) {
            std::array<double, kTimedFrames> sorted = _frameMs;
            std::sort(sorted.begin(), sorted.end());
            const double median = sorted[kTimedFrames / 2];
            const int count = int(_bunnies.size());
            std::printf(
                "bunnymark: %d sprites in %zu batches, median frame %.2f ms (fastest %.2f, slowest %.2f, "
                "mean %.2f)\n",
                count, _batches.size(), median, sorted.front(), sorted.back(),
                std::accumulate(sorted.begin(), sorted.end(), 0.0) / kTimedFrames);
            if (median > kFrameBudgetMs)
                return finish();
            _held = count;
            _timed = 0;
            // Steps of a tenth, so the result is within about 10 % of the true limit. Making the sprites
            // belongs to no frame: the clock starts again after it.
            addBunnies(std::max(250, count / 10));
            start = Clock::now();
        }
    }
    // Each timed frame runs from here (the moves) through the draw and the swap to the next update.
    _last = start;
    _timing = true;

    const CGSize win = contentSize();
    for (Bunny& b : _bunnies) {
        b.velocity.y += kGravity * dt;
        CGPoint p = b.sprite->position() + b.velocity * dt;
        if (p.x < 0 || p.x > win.width) {
            b.velocity.x = -b.velocity.x;
            p.x = std::clamp(p.x, 0.0f, win.width);
        }
        if (p.y < 0) {
            // A bounce that loses some energy, and now and then a kick so the crowd keeps moving.
            b.velocity.y = -b.velocity.y * 0.85f;
            if ((_random() & 1) == 0)
                b.velocity.y += 200;
            p.y = 0;
        }
        b.sprite->setPosition(p);
    }
}

void BunnymarkScene::finish() {
    _done = true;
    std::printf("bunnymark: %d sprites at 60 fps\n", _held);
    std::fflush(stdout);
    if (auto* director = dynamic_cast<VLDirectorDisplayLink*>(VLDirector::sharedDirector()))
        if (platform::FrameLoop* loop = director->runLoop())
            loop->requestQuit();
}
