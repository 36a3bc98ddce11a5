// One headless frame of a large scene: the scheduler's update (per-frame updates and actions) and the
// visit of the whole tree with its matrix work, no GL. Reported per node so that the figure stays
// comparable when the tree's size changes.
#include "engine/actions/VLRepeatForever.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/core/scene/VLNode.h"
#include "engine/core/time/VLActionInterval.h"
#include "platform/core/AutoreleasePool.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int nodeCount = 10000;
constexpr int updateCount = 5000;
constexpr int actionCount = 5000;
constexpr int branching = 10;

// A node whose update and action both move it, so that transforms are recomputed every frame.
class Boat : public VLNode {
public:
    void update(float dt) override { setPosition({position().x + dt, position().y}); }
};

class Bob : public VLActionInterval {
public:
    Bob() : VLActionInterval(1.0f) {}
    void update(float t) override {
        if (VLNode* node = targetNode())
            node->setRotation(t * 10);
    }
};

void BM_HeadlessFrame(benchmark::State& state) {
    AutoreleasePool pool;
    VLDirector* director = VLDirector::sharedDirector();
    director->reshapeProjection({960, 640});
    {
        // A tree ten wide per level, the way layers, sprites and their children nest.
        auto* scene = newAutoreleased<VLNode>();
        std::vector<VLNode*> nodes{scene};
        for (int i = 1; i < nodeCount; ++i) {
            auto* boat = newAutoreleased<Boat>();
            boat->setContentSize({16, 16});
            boat->setAnchorPoint({0.5f, 0.5f});
            boat->setPosition({static_cast<float>(i % 97), static_cast<float>(i % 89)});
            nodes[static_cast<std::size_t>((i - 1) / branching)]->addChild(boat, i % 3 - 1);
            nodes.push_back(boat);
        }
        for (int i = 1; i <= updateCount; ++i)
            nodes[static_cast<std::size_t>(i)]->scheduleUpdate();
        for (int i = 0; i < actionCount; ++i)
            nodes[static_cast<std::size_t>(nodeCount - 1 - i)]->runAction(
                VLRepeatForever::actionWithAction(newAutoreleased<Bob>()));
        director->runWithScene(scene);
        director->stepFrame(1.0f / 60);
        pool.drain();
    }
    for (auto _ : state)
        director->stepFrame(1.0f / 60);
    // Seconds per node of one frame, printed with its SI prefix (ns).
    state.counters["time_per_node"] = benchmark::Counter(
        nodeCount, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    VLDirector::purgeSharedDirector();
    pool.drain();
}

BENCHMARK(BM_HeadlessFrame)->Unit(benchmark::kMicrosecond);

} // namespace
