// Building the title menu as the return from a race builds it, on the retina phone: the nine entries'
// windows rendered into textures, the Game Center button, the background, logo, boat, flames and splash,
// and the social panel, with the sheets, fonts and pictures already in their caches as a race leaves them.
// It runs on the main thread between the race's last frame and the menu's first, so it must stay well under
// a frame's worth of hitch (30 ms on this machine).
#include "app/shell/LoadingScreenLayer.h"
#include "app/sounds/WKLSounds.h"
#include "bench/menus/MenuGameSetUp.h"
#include "bench/race/course/RetinaStage.h"
#include "bench/support/TemporaryDataHome.h"
#include "career/CareerCoders.h"
#include "career/GlobalDataManager.h"
#include "career/ProfileSettings.h"
#include "menus/front/MainMenuLayer.h"
#include "story/StoryCoders.h"

#include <benchmark/benchmark.h>
#include <string>

namespace {

const std::string kHome = bench::useTemporaryDataHome();

void BM_BuildTitleMenu(benchmark::State& state) {
    RetinaStage stage(state);
    if (!stage.ready())
        return;
    setUpGameForMenus();
    // The first build fills the caches, as the title menu before the race did.
    {
        RefPtr<MainMenuLayer> warm = RefPtr<MainMenuLayer>::make();
        if (!warm->init()) {
            state.SkipWithError("the title menu cannot be built");
            return;
        }
        warm->cleanup();
    }
    for (auto _ : state) {
        ProfileSettings::sharedInstance()->setMenuSettings(1, 0);
        RefPtr<MainMenuLayer> menu = RefPtr<MainMenuLayer>::make();
        benchmark::DoNotOptimize(menu->init());
        state.PauseTiming();
        menu->cleanup();
        menu = nullptr;
        state.ResumeTiming();
    }
    GlobalDataManager::destroy();
    WKLSounds::purgeSharedInstance();
}
BENCHMARK(BM_BuildTitleMenu)->Unit(benchmark::kMillisecond);

} // namespace
