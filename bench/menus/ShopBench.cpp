// Opening the boat shop for the first time on the retina phone: the carousel of every boat, each item's
// two windows rendered into textures, the information and systems windows with their stat bars and twelve
// slots, the counters and the buttons. It runs on the main thread between two frames when the shop is
// picked in the title menu, so it must stay under a few frames' worth of hitch (100 ms on this machine).
#include "app/shell/LoadingScreenLayer.h"
#include "app/sounds/WKLSounds.h"
#include "bench/menus/MenuGameSetUp.h"
#include "bench/race/course/RetinaStage.h"
#include "career/CareerCoders.h"
#include "career/GlobalDataManager.h"
#include "menus/front/ShopLayer.h"
#include "story/StoryCoders.h"

#include <benchmark/benchmark.h>

namespace {

// The data folder is the run's own, set up by the title menu's benchmark in this program.
void BM_BuildShop(benchmark::State& state) {
    RetinaStage stage(state);
    if (!stage.ready())
        return;
    setUpGameForMenus();
    // The first build fills the caches of sheets and fonts the title menu has filled before the shop opens.
    RefPtr<ShopLayer> warm(ShopLayer::layerWithParent(nullptr));
    if (!warm) {
        state.SkipWithError("the shop cannot be built");
        return;
    }
    const std::size_t items = warm->items().size();
    warm->cleanup();
    warm = nullptr;
    for (auto _ : state) {
        RefPtr<ShopLayer> shop(ShopLayer::layerWithParent(nullptr));
        benchmark::DoNotOptimize(shop.get());
        state.PauseTiming();
        if (shop)
            shop->cleanup();
        shop = nullptr;
        state.ResumeTiming();
    }
    state.counters["items"] = static_cast<double>(items);
    GlobalDataManager::destroy();
    WKLSounds::purgeSharedInstance();
}
BENCHMARK(BM_BuildShop)->Unit(benchmark::kMillisecond);

} // namespace
