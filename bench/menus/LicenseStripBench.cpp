// Opening a licence category: the tests' strip of five cards, each a window rendered once into a texture
// beside its live copy, with the description and boat windows and the stored record read, on the retina
// phone. It runs on the main thread between two frames when a card is picked, so it must stay well under a
// frame (10 ms on this machine).
#include "app/shell/LoadingScreenLayer.h"
#include "app/sounds/WKLSounds.h"
#include "bench/menus/MenuGameSetUp.h"
#include "bench/race/course/RetinaStage.h"
#include "career/CareerCoders.h"
#include "career/GlobalDataManager.h"
#include "career/LicenseBundle.h"
#include "menus/modes/LicenseLayer.h"
#include "menus/modes/LicenseSelectionLayer.h"
#include "story/StoryCoders.h"

#include <benchmark/benchmark.h>

namespace {

// The data folder is the run's own, set up by the title menu's benchmark in this program.
void BM_BuildLicenseStrip(benchmark::State& state) {
    RetinaStage stage(state);
    if (!stage.ready())
        return;
    setUpGameForMenus();
    LicenseBundle* bundle = GlobalDataManager::sharedInstance()->getLicenseForCategory(0);
    RefPtr<LicenseLayer> categories(LicenseLayer::layerWithParent(nullptr));
    if (!bundle || !categories) {
        state.SkipWithError("the licence categories cannot be built");
        return;
    }
    // The first build fills the caches, as the categories' cards did.
    if (RefPtr<LicenseSelectionLayer> warm{LicenseSelectionLayer::layerWithParent(categories.get(), bundle)})
        warm->cleanup();
    for (auto _ : state) {
        RefPtr<LicenseSelectionLayer> strip{LicenseSelectionLayer::layerWithParent(categories.get(), bundle)};
        benchmark::DoNotOptimize(strip.get());
        state.PauseTiming();
        if (strip)
            strip->cleanup();
        strip = nullptr;
        state.ResumeTiming();
    }
    categories->cleanup();
    categories = nullptr;
    GlobalDataManager::destroy();
    WKLSounds::purgeSharedInstance();
}
BENCHMARK(BM_BuildLicenseStrip)->Unit(benchmark::kMillisecond);

} // namespace
