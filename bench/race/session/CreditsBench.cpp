// The credits race on the retina phone: its whole frame (the race layer's update with the player's boat at
// full throttle and firing, the credits' step over it, and the node pass short of GL drawing), and the
// credits' step alone: the guns refilled, the target draw, the walk for objects left behind and the scroll of
// the 11 labels. The step alone must allocate nothing while no line is recycled
// ("heap_allocations_per_frame"; the sanitizer build counts none): a recycled line takes a new text, and a
// target that appears is a new object, so its timed frames hold the scroll still and the boat under its top
// speed.
#include "app/sounds/WKLSounds.h"
#include "bench/race/course/RetinaStage.h"
#include "bench/race/session/NodePass.h"
#include "bench/support/CountingAllocator.h"
#include "bench/support/TemporaryDataHome.h"
#include "career/GameSettings.h"
#include "career/ProfileSettings.h"
#include "engine/nodes/VLLabelBMFont.h"
#include "menus/front/CreditLayer.h"
#include "platform/core/Random.h"
#include "race/actors/Hero.h"
#include "race/session/GameLayer.h"
#include "race/session/HudLayer.h"
#include "race/session/SceneGame.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {

constexpr float kFrame = 1.0f / 60;
const std::string kHome = bench::useTemporaryDataHome();

class CreditsRace : public RetinaStage {
public:
    explicit CreditsRace(benchmark::State& state) : RetinaStage(state) {
        if (!RetinaStage::ready())
            return;
        platform::Random::srand(1);
        WKLSounds::sharedInstance();
        GameLayer::setCreditsLayerFactory([this](GameLayer* game) -> VLNode* {
            CreditLayer* credits = CreditLayer::layerWithGame(game);
            _credits = credits;
            return credits;
        });
        ProfileSettings::sharedInstance()->setGame(GameSettings::kCreditsRace, 0, 0, -1, nullptr, nullptr, "",
                                                   nullptr, true);
        _hud = HudLayer::node();
        _layer = GameLayer::layerWithHud(_hud.get());
        if (!_layer || !_credits)
            state.SkipWithError("the credits race cannot be built");
    }
    ~CreditsRace() {
        GameLayer::setCreditsLayerFactory(nullptr);
        _credits = nullptr;
        if (_layer)
            _layer->cleanup();
        _layer = nullptr;
        if (_hud)
            _hud->cleanup();
        _hud = nullptr;
        SceneGame::cleanBatchNodes();
        ProfileSettings::sharedInstance()->resetGameSettings();
    }
    bool ready() const { return _layer && _credits; }
    GameLayer& layer() { return *_layer; }
    CreditLayer& credits() { return *_credits; }
    // The race started (as it starts by itself), the boat at full throttle and firing.
    void start() {
        _layer->startRace();
        _layer->hero()->startShoot();
        for (int i = 0; i < 600; ++i)
            frame();
    }
    void frame() {
        _layer->update(kFrame);
        _credits->update(kFrame);
        bench::writeQuads(*_layer, kFrame);
    }

private:
    RefPtr<HudLayer> _hud;
    RefPtr<GameLayer> _layer;
    RefPtr<CreditLayer> _credits;
};

void BM_CreditsRaceFrame(benchmark::State& state) {
    CreditsRace race(state);
    if (!race.ready())
        return;
    race.start();
    const long before = bench::heapAllocations();
    for (auto _ : state)
        race.frame();
    bench::reportHeapAllocationsSince(state, before);
}
BENCHMARK(BM_CreditsRaceFrame)->Unit(benchmark::kMicrosecond);

void BM_CreditsStep(benchmark::State& state) {
    CreditsRace race(state);
    if (!race.ready())
        return;
    race.start();
    Hero* hero = race.layer().hero();
    hero->setVelocity({hero->getTopSpeed() / 2, 0});
    CreditLayer& credits = race.credits();
    // Every 30 frames (untimed) the labels go back to where they were, before any reaches the recycling line.
    std::vector<CGPoint> places;
    float highest = 0;
    for (const auto& label : credits.labels()) {
        places.push_back(label->position());
        highest = std::max(highest, label->position().y);
    }
    // Far enough under the line that 30 frames do not reach it.
    const float drop = std::max(0.0f, highest - (credits.topLine() - 60));
    for (std::size_t i = 0; i < places.size(); ++i) {
        places[i].y -= drop;
        credits.labels()[i]->setPosition(places[i]);
    }
    long allocations = 0;
    int frame = 0;
    for (auto _ : state) {
        if (++frame % 30 == 0) {
            state.PauseTiming();
            for (std::size_t i = 0; i < places.size(); ++i)
                credits.labels()[i]->setPosition(places[i]);
            state.ResumeTiming();
        }
        const long before = bench::heapAllocations();
        credits.update(kFrame);
        allocations += bench::heapAllocations() - before;
    }
    if (!bench::countingHeapAllocations())
        return;
    state.counters["heap_allocations_per_frame"] =
        double(allocations) / double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    if (allocations != 0)
        state.SkipWithError("the credits' step allocated on the heap");
}
BENCHMARK(BM_CreditsStep)->Unit(benchmark::kMicrosecond);

} // namespace
