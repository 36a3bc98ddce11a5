// The CPU side of a batched sprite's frame, as the bunnymark runs it, without drawing: move the sprite,
// then the batch's per-frame pass that rewrites the quads of dirty sprites into the atlas. The figure is
// the time per sprite (items per second). A GL context is needed only to build the batch.
#include "engine/core/render/VLGLStateCache.h"
#include "engine/core/render/VLShaderCache.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/core/textures/VLTexture2D.h"
#include "engine/core/textures/VLTextureAtlas.h"
#include "engine/nodes/VLSprite.h"
#include "engine/nodes/VLSpriteBatchNode.h"
#include "platform/AutoreleasePool.h"
#include "platform/Window.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <vector>

namespace {

void BM_BatchedSpriteMoveAndQuadWrite(benchmark::State& state) {
    std::string error;
    auto window = platform::Window::open({"bench", 64, 64}, &error);
    if (!window) {
        state.SkipWithError(("no GL context: " + error).c_str());
        return;
    }
    window->makeCurrent();
    vlGLInvalidateStateCache();
    const auto count = static_cast<int>(state.range(0));
    {
        AutoreleasePool pool;
        const std::uint8_t pixels[4 * 4 * 4] = {255, 255, 255, 255};
        auto texture = RefPtr<VLTexture2D>::make();
        if (!texture->initWithData(pixels, kVLTexture2DZozazFormat_RGBA8888, 4, 4, {4, 4})) {
            state.SkipWithError("the texture cannot be made");
            return;
        }
        RefPtr<VLSpriteBatchNode> batch = VLSpriteBatchNode::batchNodeWithTexture(texture.get(), count);
        std::vector<VLSprite*> sprites;
        for (int i = 0; i < count; ++i) {
            VLSprite* sprite = VLSprite::spriteWithTexture(texture.get(), CGRect{{0, 0}, {4, 4}});
            batch->addChild(sprite);
            sprites.push_back(sprite);
        }
        batch->sortAllChildren();
        float t = 0;
        for (auto _ : state) {
            t += 1.0f / 60;
            for (std::size_t i = 0; i < sprites.size(); ++i)
                sprites[i]->setPosition({float(i % 1136) + std::sin(t), float(i % 640) + t});
            for (const RefPtr<VLNode>& child : batch->children())
                static_cast<VLSprite*>(child.get())->updateTransform();
            benchmark::DoNotOptimize(batch->textureAtlas()->quads());
        }
        state.SetItemsProcessed(state.iterations() * count);
        batch.reset();
        pool.drain();
        VLShaderCache::purgeSharedShaderCache();
        VLDirector::purgeSharedDirector();
        pool.drain();
    }
}

BENCHMARK(BM_BatchedSpriteMoveAndQuadWrite)->Arg(1000)->Arg(16384)->Unit(benchmark::kMicrosecond);

} // namespace
