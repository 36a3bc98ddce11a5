// The storm track's sky on the real GL driver, on the 4-inch retina phone: a race frame of the sky (its
// offset and scale, moving the background scenery, then its draw), and the main thread's share of a lightning
// flash (the prepared shape's segment sprites made and put into the bolt batch, drawn once, then taken out
// again).
#include "bench/race/course/RetinaStage.h"
#include "engine/core/render/VLMatrixStack.h"
#include "engine/nodes/VLSpriteBatchNode.h"
#include "platform/core/Random.h"
#include "race/course/Line.h"
#include "race/course/Sky.h"
#include "race/course/Track.h"

#include <benchmark/benchmark.h>

namespace {

class StormSky : public RetinaStage {
public:
    explicit StormSky(benchmark::State& state) : RetinaStage(state, 568) {
        if (!RetinaStage::ready())
            return;
        _sky = Sky::skyWithTextureSize(256, Track::trackWithName(Sky::kStormTrack), 18880);
        if (!_sky)
            state.SkipWithError("the storm track's sky cannot be built");
    }
    ~StormSky() {
        if (_sky)
            _sky->cleanup();
        _sky = nullptr;
        Sky::ClearBatchNode();
        Line::ClearBatchNode();
    }
    bool ready() const { return _sky != nullptr; }
    Sky& sky() { return *_sky; }

private:
    RefPtr<Sky> _sky;
};

// One frame at 900 points a second and zoom 0.42: the offset and scale the race sets, then the whole sky
// drawn (gradient, background scenery).
void BM_StormSkyFrame(benchmark::State& state) {
    StormSky stage(state);
    if (!stage.ready())
        return;
    Sky& sky = stage.sky();
    float camera = 0;
    for (auto _ : state) {
        camera += 900.0f / 60;
        sky.setOffsetX(0.06f * camera);
        sky.setScale(0.25f + 0.75f * 0.42f);
        sky.visit();
    }
}
BENCHMARK(BM_StormSkyFrame);

// A flash's work on the main thread for a shape of four bolts (about 150 segments, 600 sprites): the segment
// sprites made and batched, drawn once, and removed when the bolts' time is up.
void BM_FlashWithBolts(benchmark::State& state) {
    StormSky stage(state);
    if (!stage.ready())
        return;
    platform::Random random(7);
    const std::vector<Line::Bolt> shape = Line::lightningBoltPoints({210, 320}, {230, 70}, 3, random);
    VLSpriteBatchNode* batch = Line::GetThunderBatchNode();
    std::size_t sprites = 0;
    for (auto _ : state) {
        std::vector<RefPtr<Line>> lines;
        for (const Line::Bolt& bolt : shape)
            for (RefPtr<Line>& line : Line::linesFor(bolt, Line::kBoltThickness))
                lines.push_back(std::move(line));
        for (const RefPtr<Line>& line : lines) {
            batch->addChild(line.get());
            line->addToBatchNode(batch);
        }
        sprites = batch->children().size();
        batch->visit();
        for (const RefPtr<Line>& line : lines)
            line->removeFromParent();
    }
    state.counters["sprites"] = static_cast<double>(sprites);
}
BENCHMARK(BM_FlashWithBolts)->Unit(benchmark::kMicrosecond);

} // namespace
