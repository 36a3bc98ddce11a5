// What loading a profile and ending a race cost in boats and equipment: building every boat type (the race's
// accounting checks them all for unlocks), reading back a profile's owned boats (each brought back to its
// default set, which builds one more boat), and making every equipment definition (each makes sure the
// interface art is loaded; the sheet must be read once, not once per definition). Then the save-data
// manager's load of a full profile (at start and at every profile switch), the lap record the player's boat
// keeps on the end-of-race queue, and the progress rules the race's accounting runs there. Last, the full
// save with its write of the defaults file, and the load, of a large profile. The benchmarks keep their save
// data in a home of their own, removed at the end, never in the player's.
#include "app/settings/GlobalSettings.h"
#include "app/sounds/WKLSounds.h"
#include "bench/support/TemporaryDataHome.h"
#include "career/BestTimesDictionary.h"
#include "career/CareerCoders.h"
#include "career/CloudUserDefaults.h"
#include "career/Equipment.h"
#include "career/EquipmentItem.h"
#include "career/EquipmentManager.h"
#include "career/EquipmentSlots.h"
#include "career/Event.h"
#include "career/EventBundle.h"
#include "career/EventManager.h"
#include "career/GlobalDataManager.h"
#include "career/PilotPlayer.h"
#include "career/RozaStats.h"
#include "platform/core/AutoreleasePool.h"
#include "platform/core/KeyedArchiver.h"
#include "platform/core/KeyedUnarchiver.h"
#include "platform/core/Log.h"
#include "platform/core/Window.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

// Set before anything reaches the defaults.
const std::string kHome = bench::useTemporaryDataHome();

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

// A best-times record of every class's boats on every track.
RefPtr<BestTimesDictionary> fullRecord() {
    const RefPtr<BestTimesDictionary> best = RefPtr<BestTimesDictionary>::make();
    for (int track = 0; track < 25; ++track)
        for (int type = 0; type < RozaStats::kRozaTypeCount; ++type)
            for (int mode : {2, 4, 5})
                best->addBestTime(mode, 1 << (type % 4), type, track, 40.0f + float(type));
    return best;
}

// A profile owning every boat, with every class chosen and a best time for every boat on every track.
void BM_LoadCareer(benchmark::State& state) {
    quiet();
    WKLSounds::sharedInstance();
    {
        AutoreleasePool pool;
        GlobalDataManager::destroy();
        PilotPlayer* player = GlobalDataManager::sharedInstance()->pilotPlayer();
        for (int type = 0; type < RozaStats::kRozaTypeCount; ++type)
            player->addRoza(RozaStats::createRozaStatsFromType(type));
        for (int type : {0, 6, 18, 30})
            player->setCurrentRoza(type);
        player->save();
        const RefPtr<BestTimesDictionary> best = fullRecord();
        CloudUserDefaults::setObject(*platform::KeyedArchiver::archive(platform::PropertyValue(best.get())),
                                     GlobalDataManager::kBestTimesKey);
    }
    for (auto _ : state) {
        AutoreleasePool pool;
        GlobalDataManager::destroy();
        benchmark::DoNotOptimize(GlobalDataManager::sharedInstance());
    }
    GlobalDataManager::destroy();
}
BENCHMARK(BM_LoadCareer)->Unit(benchmark::kMillisecond);

// One lap kept in a full record: the lookup of its three levels and the comparison.
void BM_AddBestTime(benchmark::State& state) {
    quiet();
    AutoreleasePool pool;
    const RefPtr<BestTimesDictionary> best = fullRecord();
    float lap = 50.0f;
    for (auto _ : state) {
        best->addBestTime(5, 4, 18, 12, lap);
        lap -= 0.0001f;
    }
}
BENCHMARK(BM_AddBestTime);

// What the race's accounting asks of the progress rules after a career event: the boats its results unlock
// (every boat type built bare and checked against the bundle's trophy counts) and the progress that the end
// of the game's save stores, over a career with results on every event.
void BM_EndOfRaceProgress(benchmark::State& state) {
    quiet();
    WKLSounds::sharedInstance();
    // A player who owns no boat yet, so that every type is built and checked.
    CloudUserDefaults::removeObjectForKey("pouetpouet");
    GlobalDataManager::destroy();
    GlobalDataManager* manager = GlobalDataManager::sharedInstance();
    for (int category = 0; category < 4; ++category)
        for (const RefPtr<Event>& event : manager->getEventForCategory(category)->events())
            event->setBestPos(4);
    for (auto _ : state) {
        benchmark::DoNotOptimize(EventManager::newlyUnlockedRozaFor(3));
        benchmark::DoNotOptimize(EventManager::progressPercent());
    }
    GlobalDataManager::destroy();
}
BENCHMARK(BM_EndOfRaceProgress)->Unit(benchmark::kMicrosecond);

} // namespace

namespace {

// A long career: results on the 99 events, the 52 boats owned with their first item upgraded twice, the
// best times of every boat on every track, and 100 training ghosts of 20 KB (every licence category on
// every track).
GlobalDataManager* largeProfile() {
    quiet();
    WKLSounds::sharedInstance();
    AutoreleasePool pool;
    GlobalDataManager::destroy();
    GlobalDataManager* manager = GlobalDataManager::sharedInstance();
    PilotPlayer* player = manager->pilotPlayer();
    for (int type = 0; type < RozaStats::kRozaTypeCount; ++type) {
        RozaStats* boat = RozaStats::createRozaStatsFromType(type);
        for (int category = 0; category < Equipment::kCategoryCount; ++category)
            if (EquipmentSlots* slots = boat->getEquipmentSlots(category);
                slots && !slots->equipmentArray().empty()) {
                slots->equipmentArray().front()->setUpgradeTo(2);
                break;
            }
        player->addRoza(boat);
    }
    for (int category = 0; category < 4; ++category)
        for (const RefPtr<Event>& event : manager->getEventForCategory(category)->events()) {
            event->setBestPos(1 + event->eventId() % 5);
            event->setBestTime(40.0f + float(event->eventId()));
            event->save();
        }
    const RefPtr<BestTimesDictionary> best = fullRecord();
    CloudUserDefaults::setObject(*platform::KeyedArchiver::archive(platform::PropertyValue(best.get())),
                                 GlobalDataManager::kBestTimesKey);
    for (int category = 0; category < 4; ++category)
        for (int track = 0; track < 25; ++track)
            manager->saveTrainingGhostFor(
                track, category, platform::PropertyValue::Data(20 * 1024, std::uint8_t(track + category)));
    if (!manager->save())
        return nullptr;
    GlobalDataManager::destroy();
    return GlobalDataManager::sharedInstance();
}

// The full save of the large profile as the shell runs it when the game loses focus: every record archived
// and the defaults file written (some 2.5 MB) atomically.
void BM_SaveLargeProfile(benchmark::State& state) {
    GlobalDataManager* manager = largeProfile();
    if (!manager) {
        state.SkipWithError("the profile cannot be saved");
        return;
    }
    for (auto _ : state) {
        // A change, so that the file is written every time.
        manager->pilotPlayer()->addGold(1);
        if (!manager->save())
            state.SkipWithError("the save failed");
    }
    GlobalDataManager::destroy();
}
BENCHMARK(BM_SaveLargeProfile)->Unit(benchmark::kMillisecond);

// The load of the large profile, as at start-up and after a profile switch or a cloud download.
void BM_LoadLargeProfile(benchmark::State& state) {
    if (!largeProfile()) {
        state.SkipWithError("the profile cannot be saved");
        return;
    }
    for (auto _ : state) {
        AutoreleasePool pool;
        GlobalDataManager::destroy();
        benchmark::DoNotOptimize(GlobalDataManager::sharedInstance());
    }
    GlobalDataManager::destroy();
}
BENCHMARK(BM_LoadLargeProfile)->Unit(benchmark::kMillisecond);

} // namespace
