// What loading a profile and ending a race cost in boats and equipment: building every boat type (the race's
// accounting checks them all for unlocks), reading back a profile's owned boats (each brought back to its
// default set, which builds one more boat), and making every equipment definition (each makes sure the
// interface art is loaded; the sheet must be read once, not once per definition).
#include "app/settings/GlobalSettings.h"
#include "career/CareerCoders.h"
#include "career/Equipment.h"
#include "career/EquipmentItem.h"
#include "career/EquipmentManager.h"
#include "career/EquipmentSlots.h"
#include "career/RozaStats.h"
#include "platform/AutoreleasePool.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"
#include "platform/Log.h"
#include "platform/Window.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

void quiet() {
    platform::Log::setLevel(platform::Log::Level::Warning);
    GlobalSettings::sharedInstance();
    registerCareerCoders();
}

void BM_BuildEveryBoatType(benchmark::State& state) {
    quiet();
    for (auto _ : state) {
        AutoreleasePool pool;
        for (int type = 0; type < RozaStats::kRozaTypeCount; ++type)
            benchmark::DoNotOptimize(RozaStats::createRozaStatsFromType(type));
    }
    state.SetItemsProcessed(state.iterations() * RozaStats::kRozaTypeCount);
}
BENCHMARK(BM_BuildEveryBoatType);

// A profile that owns every boat type, each with some upgrades.
void BM_DecodeOwnedBoats(benchmark::State& state) {
    quiet();
    AutoreleasePool pool;
    platform::PropertyValue::Array boats;
    for (int type = 0; type < RozaStats::kRozaTypeCount; ++type) {
        RozaStats* boat = RozaStats::createRozaStatsFromType(type);
        for (int category = 0; category < Equipment::kCategoryCount; ++category)
            for (const RefPtr<EquipmentItem>& item : boat->getEquipmentSlots(category)->equipmentArray())
                item->setUpgradeTo(EquipmentManager::maxNumberOfUpgradeFor(item->equipId()));
        boats.emplace_back(boat);
    }
    const auto bytes = platform::KeyedArchiver::archive(platform::PropertyValue(std::move(boats)));
    if (!bytes) {
        state.SkipWithError("the boats cannot be archived");
        return;
    }
    for (auto _ : state) {
        AutoreleasePool iteration;
        benchmark::DoNotOptimize(platform::KeyedUnarchiver::unarchive(*bytes));
    }
    state.SetItemsProcessed(state.iterations() * RozaStats::kRozaTypeCount);
    state.SetBytesProcessed(state.iterations() * std::int64_t(bytes->size()));
}
BENCHMARK(BM_DecodeOwnedBoats);

void BM_CreateEveryDefinition(benchmark::State& state) {
    quiet();
    std::string error;
    static std::unique_ptr<platform::Window> window = platform::Window::open({"bench", 16, 16}, &error);
    if (!window) {
        state.SkipWithError(("no GL context: " + error).c_str());
        return;
    }
    window->makeCurrent();
    AutoreleasePool pool;
    int made = 0;
    for (auto _ : state)
        for (int id = 0; id < EquipmentManager::kIdLimit; ++id)
            if (EquipmentManager::categoryFor(id) >= 0)
                made += EquipmentManager::CreateEquipmentFor(id) ? 1 : 0;
    state.SetItemsProcessed(made);
}
BENCHMARK(BM_CreateEveryDefinition);

} // namespace
