#include "tools/enginedemo/BunnymarkScene.h"

#include "engine/core/render/VLGLView.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/core/scene/VLDirectorDisplayLink.h"
#include "engine/core/textures/VLTexture2D.h"
#include "engine/core/textures/VLTextureAtlas.h"
#include "engine/nodes/VLSprite.h"
#include "engine/nodes/VLSpriteBatchNode.h"
#include "platform/core/FrameLoop.h"
#include "platform/core/Log.h"
#include "platform/core/PngImage.h"
#include "platform/core/Window.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <optional>

namespace {

constexpr float kGravity = -600; // points per second squared
constexpr float kKick = 200;     // points per second, added to every other bounce off the floor

// The command line's sprite size, in points or in pixels; 26 x 37 points unless set.
struct SpriteSizeOption {
    CGSize size{26, 37};
    bool pixels = false;
};

SpriteSizeOption& spriteSizeOption() {
    static SpriteSizeOption option;
    return option;
}

// The picture every bunnymark program draws, made at the sprite's size in pixels so that no program samples
// a bigger texture than another: an opaque disc with a darker rim on transparent corners, or a plain square
// for sprites of four pixels or fewer a side.
platform::PngImage bunnyImage(int w, int h) {
    platform::PngImage image(w, h);
    image.hasAlpha = true;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float dx = (x + 0.5f) / w * 2 - 1, dy = (y + 0.5f) / h * 2 - 1;
            const float d = dx * dx + dy * dy;
            if (d > 1 && w > 4 && h > 4)
                continue;
            const bool rim = d > 0.6f;
            std::uint8_t* p = image.pixel(x, y);
            p[0] = rim ? 0xC0 : 0xF0;
            p[1] = rim ? 0x40 : 0xE0;
            p[2] = rim ? 0x20 : 0xD0;
            p[3] = 0xFF;
        }
    return image;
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
    VLDirector* director = VLDirector::sharedDirector();
    const SpriteSizeOption option = spriteSizeOption();
    const float pixelsPerPoint = director->winSizeInPixels().width / director->winSize().width;
    const CGSize pixels =
        option.pixels ? option.size
                      : CGSize{option.size.width * pixelsPerPoint, option.size.height * pixelsPerPoint};
    const int w = std::max(1, int(std::lround(pixels.width))),
              h = std::max(1, int(std::lround(pixels.height)));
    const platform::PngImage image = bunnyImage(w, h);
    _texture = RefPtr<VLTexture2D>::make();
    if (!_texture->initWithCGImage(&image, kVLResolutionUnknown)) {
        platform::Log::error("bunnymark: a texture of %dx%d pixels cannot be made", w, h);
        _texture = nullptr;
        return;
    }
    _texture->setAliasTexParameters();
    _halfSize = {w / pixelsPerPoint / 2, h / pixelsPerPoint / 2};
    const auto* displayLink = dynamic_cast<VLDirectorDisplayLink*>(director);
    const VLGLView* view = displayLink ? displayLink->view() : nullptr;
    const platform::Window* window = view ? view->context() : nullptr;
    std::printf("bunnymark: %gx%g-point (%dx%d-pixel) sprites on %gx%g pixels, GL through %s\n",
                w / pixelsPerPoint, h / pixelsPerPoint, w, h, director->winSizeInPixels().width,
                director->winSizeInPixels().height,
                window ? platform::Window::glPathName(window->glPath()) : "?");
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
            batch = VLSpriteBatchNode::batchNodeWithTexture(_texture.get(), 1024);
            addChild(batch);
            _batches.push_back(batch);
        }
        VLSprite* sprite = VLSprite::spriteWithTexture(_texture.get());
        // Wholly inside the window, in its upper half.
        sprite->setPosition({_halfSize.x + unit(_random) * (win.width - 2 * _halfSize.x),
                             win.height * 0.5f + unit(_random) * (win.height * 0.5f - _halfSize.y)});
        batch->addChild(sprite);
        _bunnies.push_back({sprite, {(unit(_random) - 0.5f) * 400, (unit(_random) - 0.5f) * 200}});
    }
}

void BunnymarkScene::update(float dt) {
    if (_done || !_texture)
        return;
    Clock::time_point start = Clock::now();
    if (_timing) {
        _frameMs[_timed++] = std::chrono::duration<double, std::milli>(start - _last).count();
        if (_timed == kTimedFrames) {
            std::array<double, kTimedFrames> sorted = _frameMs;
            std::sort(sorted.begin(), sorted.end());
            const double median = sorted[kTimedFrames / 2];
            const double p95 = sorted[(kTimedFrames * 95 + 99) / 100 - 1];
            const int count = int(_bunnies.size());
            std::printf("bunnymark: %d sprites in %zu batches, median frame %.2f ms, 95th percentile %.2f ms "
                        "(fastest %.2f, slowest %.2f, mean %.2f)\n",
                        count, _batches.size(), median, p95, sorted.front(), sorted.back(),
                        std::accumulate(sorted.begin(), sorted.end(), 0.0) / kTimedFrames);
            // Without a count that held, the result carries the frames of the first step, which did not.
            if (_held == 0 || median <= kFrameBudgetMs) {
                _heldMedian = median;
                _heldP95 = p95;
            }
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

    // Every sprite bounces on its own edges, so that all of it stays inside the window.
    const CGSize win = contentSize();
    const float left = _halfSize.x, right = win.width - _halfSize.x;
    const float bottom = _halfSize.y, top = win.height - _halfSize.y;
    for (Bunny& b : _bunnies) {
        b.velocity.y += kGravity * dt;
        CGPoint p = b.sprite->position() + b.velocity * dt;
        if (p.x < left || p.x > right) {
            b.velocity.x = -b.velocity.x;
            p.x = std::clamp(p.x, left, right);
        }
        if (p.y > top) {
            b.velocity.y = -b.velocity.y;
            p.y = top;
        }
        if (p.y < bottom) {
            // A bounce that loses some energy, and now and then a kick so the crowd keeps moving.
            b.velocity.y = -b.velocity.y * 0.85f;
            if ((_random() & 1) == 0)
                b.velocity.y += kKick;
            p.y = bottom;
        }
        b.sprite->setPosition(p);
    }
}

void BunnymarkScene::finish() {
    _done = true;
    std::printf("bunnymark: %d sprites at 60 fps, median frame %.2f ms, 95th percentile %.2f ms\n", _held,
                _heldMedian, _heldP95);
    std::fflush(stdout);
    if (auto* director = dynamic_cast<VLDirectorDisplayLink*>(VLDirector::sharedDirector()))
        if (platform::FrameLoop* loop = director->runLoop())
            loop->requestQuit();
}
