// Opening the S bundle, the largest: its strip of forty event cards, each a window rendered once into a
// texture beside its live copy, with the description, boat and title windows, the boats offered and the
// stored record read, on the retina phone. It runs on the main thread between two frames when a card is
// picked, so it must stay under a few frames' worth of hitch (100 ms on this machine).
#include "app/shell/LoadingScreenLayer.h"
#include "app/sounds/WKLSounds.h"
#include "bench/menus/MenuGameSetUp.h"
#include "bench/race/course/RetinaStage.h"
#include "career/CareerCoders.h"
#include "career/EventBundle.h"
#include "career/GlobalDataManager.h"
#include "menus/modes/EventClassLayer.h"
#include "menus/modes/EventClassSelectionLayer.h"
#include "story/StoryCoders.h"

#include <benchmark/benchmark.h>

namespace {

// The data folder is the run's own, set up by the title menu's benchmark in this program.
void BM_BuildEventStrip(benchmark::State& state) {
    RetinaStage stage(state);
    if (!stage.ready())
        return;
    setUpGameForMenus();
    EventBundle* bundle = GlobalDataManager::sharedInstance()->getEventForCategory(3);
    RefPtr<EventClassLayer> classes(EventClassLayer::layerWithParent(nullptr));
    if (!bundle || !classes) {
        state.SkipWithError("the event classes cannot be built");
        return;
    }
    // The first build fills the caches, as the class cards did, and gives the player a boat.
    if (RefPtr<EventClassSelectionLayer> warm{
            EventClassSelectionLayer::layerWithParent(classes.get(), bundle)})
        warm->cleanup();
    for (auto _ : state) {
        RefPtr<EventClassSelectionLayer> strip{
            EventClassSelectionLayer::layerWithParent(classes.get(), bundle)};
        benchmark::DoNotOptimize(strip.get());
        state.PauseTiming();
        if (strip)
            strip->cleanup();
        strip = nullptr;
        state.ResumeTiming();
    }
    state.counters["cards"] = static_cast<double>(bundle->events().size());
    classes->cleanup();
    classes = nullptr;
    GlobalDataManager::destroy();
    WKLSounds::purgeSharedInstance();
}
BENCHMARK(BM_BuildEventStrip)->Unit(benchmark::kMillisecond);

} // namespace
