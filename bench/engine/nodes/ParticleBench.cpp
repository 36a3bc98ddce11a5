// The particle frame: emit, move, age and write the quads of 10,000 live particles, upload them and draw
// them, in one system and in a batch of ten systems of 1,000. "particles_per_ms" counts particles updated
// and drawn per millisecond; "per_particle" is the time each particle costs (the update-only runs give the
// update cost per particle). Particles turn (rotation on), so every quad write takes the sin/cos path.
// "heap_allocations_per_frame" counts the C++ heap allocations (operator new, replaced in this program)
// during the timed frames; the update must make none. The drawing runs count the GL driver's allocations
// through operator new as well (its malloc calls are not counted); the sanitizer build, whose runtime owns
// operator new, has no count.
#include "bench/support/CountingAllocator.h"
#include "bench/support/TinyTextureStage.h"
#include "engine/core/render/VLGLStateCache.h"
#include "engine/core/render/VLShaderCache.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/core/textures/VLTexture2D.h"
#include "engine/nodes/VLParticleBatchNode.h"
#include "engine/nodes/VLParticleSystemQuad.h"
#include "platform/core/AutoreleasePool.h"
#include "platform/core/FrameLoop.h"
#include "platform/core/Random.h"
#include "platform/core/Window.h"
#include "tests/support/PixelProjection.h"
#include "tests/support/TinyTexture.h"

#include <GLES2/gl2.h>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr float kFrame = 1.0f / 60;

// Particles that live for ever, spread around the emitter and turning, with the pool filled at once.
VLParticleSystemQuad* liveSystem(unsigned count, VLTexture2D* texture) {
    VLParticleSystemQuad* system = VLParticleSystemQuad::particleWithTotalParticles(count);
    system->setDuration(-1);
    system->setLife(1e6f);
    system->setEmissionRate(1e9f);
    // Spread over the window and held there: the motion is computed in full every frame, but the particles
    // stay on screen, so the draw rasterises all of them.
    system->setPosVar({30, 30});
    system->setAngleVar(180);
    system->setStartSize(2);
    system->setEndSize(-1);
    system->setStartSpin(0);
    system->setStartSpinVar(90);
    system->setEndSpin(360);
    system->setStartColor({1, 1, 1, 1});
    system->setEndColor({1, 1, 1, 0});
    system->setTexture(texture);
    return system;
}

// The stage with the pixel projection of its window, freed memory kept as the game's frame loop keeps it,
// and a fixed seed for the emitters.
struct Context : bench::TinyTextureStage {
    bool open(benchmark::State& state) {
        if (!TinyTextureStage::open(state))
            return false;
        platform::FrameLoop::keepFreedMemory();
        usePixelProjection(64);
        platform::Random::shared().seed(1);
        return true;
    }
};

void report(benchmark::State& state, double particles) {
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * particles));
    state.counters["particles_per_ms"] =
        benchmark::Counter(particles / 1000.0, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["per_particle"] = benchmark::Counter(
        particles, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_OneSystem(benchmark::State& state) {
    Context context;
    if (!context.open(state))
        return;
    const bool draw = state.range(0) != 0;
    constexpr unsigned kCount = 10000;
    RefPtr<VLParticleSystemQuad> system = liveSystem(kCount, context.texture.get());
    system->setPosition({32, 32});
    system->update(kFrame);
    if (system->particleCount() != kCount) {
        state.SkipWithError("the pool did not fill");
        return;
    }
    const long before = bench::heapAllocations();
    for (auto _ : state) {
        system->update(kFrame); // moves and writes the quads
        if (draw) {
            system->visit(); // uploads and draws them
            glFinish();
        }
    }
    bench::reportHeapAllocationsSince(state, before);
    report(state, kCount);
}

void BM_BatchOfTen(benchmark::State& state) {
    Context context;
    if (!context.open(state))
        return;
    const bool draw = state.range(0) != 0;
    constexpr unsigned kSystems = 10, kEach = 1000;
    RefPtr<VLParticleBatchNode> batch = VLParticleBatchNode::batchNodeWithTexture(context.texture.get(), 100);
    std::vector<VLParticleSystemQuad*> systems;
    for (unsigned i = 0; i < kSystems; ++i) {
        VLParticleSystemQuad* system = liveSystem(kEach, context.texture.get());
        system->setPosition({32, 32});
        batch->addChild(system);
        systems.push_back(system);
        system->update(kFrame);
    }
    const long before = bench::heapAllocations();
    for (auto _ : state) {
        for (VLParticleSystemQuad* system : systems)
            system->update(kFrame);
        if (draw) {
            batch->visit();
            glFinish();
        }
    }
    bench::reportHeapAllocationsSince(state, before);
    report(state, kSystems * kEach);
    batch->removeAllChildrenWithCleanup(true);
}

// Argument 1: updated and drawn; 0: updated only.
BENCHMARK(BM_OneSystem)->ArgName("draw")->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BatchOfTen)->ArgName("draw")->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMicrosecond);

} // namespace
