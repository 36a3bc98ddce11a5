// The per-touch cost of a menu: finding the item under a finger that is on none of them, so every item is
// converted into node space and tried (the worst case of a touch), reported per item tried.
#include "engine/core/input/VLTouch.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/nodes/VLMenu.h"
#include "engine/nodes/VLMenuItem.h"
#include "platform/core/AutoreleasePool.h"

#include <benchmark/benchmark.h>

namespace {

void BM_MenuHitTestMiss(benchmark::State& state) {
    const auto count = static_cast<int>(state.range(0));
    {
        AutoreleasePool pool;
        RefPtr<VLMenu> menu = VLMenu::node();
        for (int i = 0; i < count; ++i) {
            VLMenuItem* item = VLMenuItem::itemWithBlock(nullptr);
            item->setContentSize({80, 40});
            menu->addChild(item);
        }
        menu->alignItemsVertically();
        // A point far off every item: the headless director maps every view point to the origin, which lies
        // inside no item once the column is moved away.
        menu->setPosition({5000, 5000});
        auto touch = RefPtr<VLTouch>::make(0, CGPoint{});
        for (auto _ : state)
            benchmark::DoNotOptimize(menu->itemForTouch(touch.get()));
        state.SetItemsProcessed(state.iterations() * count);
        menu = nullptr;
        pool.drain();
    }
    VLDirector::purgeSharedDirector();
}
BENCHMARK(BM_MenuHitTestMiss)->Arg(8)->Arg(64);

} // namespace
