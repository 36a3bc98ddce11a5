// The CPU side of a batched sprite's frame, as the bunnymark runs it, without drawing: move the sprite,
// then the batch's per-frame pass that rewrites the quads of dirty sprites into the atlas. The figure is
// the time per sprite (items per second). A GL context is needed only to build the batch.
#include "bench/support/TinyTextureStage.h"
#include "engine/core/render/VLGLStateCache.h"
#include "engine/core/render/VLShaderCache.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/core/textures/VLTexture2D.h"
#include "engine/core/textures/VLTextureAtlas.h"
#include "engine/nodes/VLSprite.h"
#include "engine/nodes/VLSpriteBatchNode.h"
#include "platform/core/AutoreleasePool.h"
#include "platform/core/FrameLoop.h"
#include "platform/core/Window.h"
#include "tests/support/TinyTexture.h"

#include <GLES2/gl2.h>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

using Context = bench::TinyTextureStage;

void BM_BatchedSpriteMoveAndQuadWrite(benchmark::State& state) {
    Context context;
    if (!context.open(state))
        return;
    const auto count = static_cast<int>(state.range(0));
    RefPtr<VLSpriteBatchNode> batch = VLSpriteBatchNode::batchNodeWithTexture(context.texture.get(), count);
    std::vector<VLSprite*> sprites;
    for (int i = 0; i < count; ++i) {
        VLSprite* sprite = VLSprite::spriteWithTexture(context.texture.get(), CGRect{{0, 0}, {4, 4}});
        batch->addChild(sprite);
        sprites.push_back(sprite);
    }
    batch->sortAllChildren();
    float t = 0;
    for (auto _ : state) {
        t += 1.0f / 60;
        for (std::size_t i = 0; i < sprites.size(); ++i)
            sprites[i]->setPosition({float(i % 1136) + std::sin(t), float(i % 640) + t});
        batch->updateQuads();
        benchmark::DoNotOptimize(batch->textureAtlas()->quads());
    }
    state.SetItemsProcessed(state.iterations() * count);
}

BENCHMARK(BM_BatchedSpriteMoveAndQuadWrite)->Arg(1000)->Arg(16384)->Unit(benchmark::kMicrosecond);

// Everything the bunnymark's frame does for its sprites short of GL drawing them: the moves (velocity,
// gravity and bounces, as the scene steps them), the batch's per-frame pass (transforms and quad writes
// into the atlas) and the upload of the changed quads into the vertex buffer: the pass sends the moving
// sprites' corners run by run as it writes them (the batch's vertex buffer keeps the corners apart from the
// colours and texture coordinates), and the atlas sends what is left on its way to a draw; the draw asks for
// no quads, so GL only receives the data. One batch of sprites scaled as the bunnymark scales
// them. "per_sprite" is the frame's time over the sprites; the *_us counters split a frame into its three
// stages (visit_us holds the runs' uploads). At 1,000 sprites everything stays in the caches; at 16,384 (a
// full batch) the sprites' memory no longer does.
void BM_BatchedSpriteFrame(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    using Micros = std::chrono::duration<double, std::micro>;
    Context context;
    if (!context.open(state))
        return;
    platform::FrameLoop::keepFreedMemory();
    const auto count = static_cast<int>(state.range(0));
    struct Bunny {
        VLSprite* sprite;
        CGPoint velocity;
    };
    constexpr float kWidth = 568, kHeight = 320, kGravity = -600, dt = 1.0f / 60;
    std::mt19937 random(1136);
    std::uniform_real_distribution<float> unit(0, 1);
    RefPtr<VLSpriteBatchNode> batch = VLSpriteBatchNode::batchNodeWithTexture(context.texture.get(), count);
    std::vector<Bunny> bunnies;
    for (int i = 0; i < count; ++i) {
        VLSprite* sprite = VLSprite::spriteWithTexture(context.texture.get(), CGRect{{0, 0}, {4, 4}});
        sprite->setScaleX(13.0f / 4);
        sprite->setScaleY(18.5f / 4);
        sprite->setPosition({unit(random) * kWidth, kHeight * (0.5f + 0.5f * unit(random))});
        batch->addChild(sprite);
        bunnies.push_back({sprite, {(unit(random) - 0.5f) * 400, (unit(random) - 0.5f) * 200}});
    }
    batch->sortAllChildren();
    VLTextureAtlas* atlas = batch->textureAtlas();
    // Each stage's share, in microseconds a frame.
    double moves = 0, visits = 0, uploads = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (Bunny& b : bunnies) {
            b.velocity.y += kGravity * dt;
            CGPoint p = b.sprite->position() + b.velocity * dt;
            if (p.x < 0 || p.x > kWidth) {
                b.velocity.x = -b.velocity.x;
                p.x = std::clamp(p.x, 0.0f, kWidth);
            }
            if (p.y < 0) {
                b.velocity.y = -b.velocity.y * 0.85f;
                if ((random() & 1) == 0)
                    b.velocity.y += 200;
                p.y = 0;
            }
            b.sprite->setPosition(p);
        }
        const auto t1 = Clock::now();
        batch->sortAllChildren();
        batch->updateQuads();
        const auto t2 = Clock::now();
        atlas->drawNumberOfQuads(0);
        const auto t3 = Clock::now();
        moves += Micros(t1 - t0).count();
        visits += Micros(t2 - t1).count();
        uploads += Micros(t3 - t2).count();
    }
    glFinish();
    state.counters["move_us"] = moves / double(state.iterations());
    state.counters["visit_us"] = visits / double(state.iterations());
    state.counters["upload_us"] = uploads / double(state.iterations());
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["per_sprite"] = benchmark::Counter(count, benchmark::Counter::kIsIterationInvariantRate |
                                                                 benchmark::Counter::kInvert);
}

BENCHMARK(BM_BatchedSpriteFrame)->Arg(1000)->Arg(16384)->UseRealTime()->Unit(benchmark::kMicrosecond);

} // namespace
