// The race's frame with the player and 20 opponents on track 4 of an arcade race, on the retina phone: the
// race layer's update (the water, the boats' motion, the camera), then the node pass short of GL drawing: the
// splashes' particles stepped and written into their batch, and every sprite batch's dirty quads rewritten
// (the boats' pixel bodies, the effects). The player's boat holds its throttle, so the camera moves and the
// course's strip is rebuilt as it goes, lap after lap: the race is long enough that its end (measured on its
// own below) never comes in the timed frames. The race has started, so the player's boat steps its lap clock
// and its engine sound every frame, and the laps and positions are checked.
//
// Every frame also ticks a HUD as a career event has it over this race: its labels rebuilt on every tick and
// 21 markers on its mini-map (a worst case: the HUD ticks at 10 Hz). The HUD's tick alone is measured too.
//
// The computer-driven boats' driving alone, and their set-up with the scan of the longest course, are
// measured on their own.
//
// "heap_allocations_per_frame" counts the C++ heap allocations during the timed frames (operator new,
// replaced in this program; the sanitizer build counts none). The boats' motion, the computer's driving and
// the shots' pass must make none: their benchmarks stop with an error when they do. The race's frames are
// warmed up until the race has settled. The boats' pixels keep their flights and the action manager has room
// for all of them and the shots from the start, so hits, explosions and revivals allocate nothing; what a
// steady frame still allocates comes from the HUD's messages at the end of each of the player's laps (their
// texts formatted into new strings and laid out anew), and from the course's list of children, which the
// shots join, when it grows past the most it has held.
#include "app/sounds/WKLSounds.h"
#include "bench/race/course/RetinaStage.h"
#include "bench/race/session/NodePass.h"
#include "bench/support/CountingAllocator.h"
#include "bench/support/TemporaryDataHome.h"
#include "career/CareerCoders.h"
#include "career/EquipmentItem.h"
#include "career/Event.h"
#include "career/EventBundle.h"
#include "career/GameSettings.h"
#include "career/GlobalDataManager.h"
#include "career/ProfileSettings.h"
#include "career/RozaStats.h"
#include "career/SaveQueue.h"
#include "engine/nodes/VLParticleBatchNode.h"
#include "engine/nodes/VLParticleSystem.h"
#include "engine/nodes/VLSpriteBatchNode.h"
#include "platform/core/Defaults.h"
#include "platform/core/Random.h"
#include "race/actors/GhostData.h"
#include "race/actors/GhostSprite.h"
#include "race/actors/Hero.h"
#include "race/actors/Opponent.h"
#include "race/actors/Projectile.h"
#include "race/actors/Roza.h"
#include "race/actors/RozaGun.h"
#include "race/actors/Ship.h"
#include "race/session/EndRaceLayer.h"
#include "race/session/GameLayer.h"
#include "race/session/HudLayer.h"
#include "race/session/MiniMapLayer.h"
#include "race/session/SceneGame.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

constexpr float kFrame = 1.0f / 60;

// The end of a career race credits and saves the career: into a data folder of this run's own, set before
// anything reaches the defaults (which find their file on first use), never into the player's.
const std::string kHome = bench::useTemporaryDataHome();

// An arcade race of 20 opponents (or a career event with its pilots), its boats floating on the water before
// the start.
class Race : public RetinaStage {
public:
    explicit Race(benchmark::State& state, int track = 4, int mode = GameSettings::kArcade,
                  Event* event = nullptr, int laps = 3)
        : RetinaStage(state) {
        if (!RetinaStage::ready())
            return;
        platform::Random::srand(1);
        // The player's boat plays its engine through the catalogue's audio engine.
        WKLSounds::sharedInstance();
        const int opponents = event ? static_cast<int>(event->getPilotsArray().size()) : 20;
        ProfileSettings::sharedInstance()->setGame(
            mode, laps, opponents, track, RozaStats::createRozaStatsFromType(23), nullptr, "", event, true);
        _hud = HudLayer::node();
        _layer = GameLayer::layerWithHud(_hud.get());
        if (!_layer || _layer->opponents().size() != std::size_t(opponents))
            state.SkipWithError("the race cannot be built with its opponents");
    }
    ~Race() {
        if (_layer)
            _layer->cleanup();
        _layer = nullptr;
        // The HUD's tick holds it until it is cleaned up.
        for (RefPtr<HudLayer>* hud : {&_hud, &_careerHud}) {
            if (*hud)
                (*hud)->cleanup();
            *hud = nullptr;
        }
        SceneGame::cleanBatchNodes();
        ProfileSettings::sharedInstance()->resetGameSettings();
    }
    bool ready() const { return _layer != nullptr; }
    GameLayer& layer() { return *_layer; }
    // A HUD of a career event reading this race, made once.
    HudLayer& careerHud() {
        if (!_careerHud) {
            _careerHud = HudLayer::node();
            _careerHud->setGameRef(_layer.get());
            GameSettings settings;
            settings.gamemode = GameSettings::kCareerEvent;
            _careerHud->createWithGameSettings(settings);
        }
        return *_careerHud;
    }
    // The race started with the player's throttle held, two seconds in.
    GameLayer& started() {
        _layer->startRace();
        _layer->pressGaz();
        for (int i = 0; i < 120; ++i)
            _layer->update(kFrame);
        return *_layer;
    }

    // The node pass of a frame without the GL draw.
    static void writeQuads(VLNode& node) { bench::writeQuads(node, kFrame); }

private:
    RefPtr<HudLayer> _hud;
    RefPtr<GameLayer> _layer;
    RefPtr<HudLayer> _careerHud;
};

// For the passes that must allocate nothing: an allocation is an error, not a figure.
void requireNoAllocations(benchmark::State& state, long allocations, const char* pass) {
    if (!bench::countingHeapAllocations())
        return;
    state.counters["heap_allocations_per_frame"] =
        double(allocations) / double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    if (allocations != 0)
        state.SkipWithError((std::string(pass) + " allocated on the heap").c_str());
}

// Laps enough that no timed frame ends the race.
constexpr int kEndlessLaps = 99;

// One race frame and its node pass, the player's boat racing.
void BM_RaceFrame(benchmark::State& state) {
    Race race(state, 4, GameSettings::kArcade, nullptr, kEndlessLaps);
    if (!race.ready())
        return;
    GameLayer& layer = race.started();
    HudLayer& hud = race.careerHud();
    // Warm for 15 s: every boat has splashed and been drawn, and the race's effects have settled.
    for (int i = 0; i < 900; ++i) {
        layer.update(kFrame);
        hud.update(kFrame);
        Race::writeQuads(layer);
    }
    const long before = bench::heapAllocations();
    for (auto _ : state) {
        layer.update(kFrame);
        hud.update(kFrame);
        Race::writeQuads(layer);
    }
    bench::reportHeapAllocationsSince(state, before);
}
BENCHMARK(BM_RaceFrame)->Unit(benchmark::kMicrosecond);

// The race frame with every boat armed, Gatling and Burst guns by turns, and the opponents firing at the
// boats ahead of them by their own decisions (the player's boat holds its trigger): the shots' pass runs
// with its hits, homing and explosions, "live_shots" of the pool's 200 in flight on average. Ammunition is
// topped up every second.
void BM_RaceFrameFiring(benchmark::State& state) {
    Race race(state, 4, GameSettings::kArcade, nullptr, kEndlessLaps);
    if (!race.ready())
        return;
    GameLayer& layer = race.started();
    std::vector<RefPtr<Ship>> boats = layer.getArrayOfRacers();
    for (std::size_t i = 0; i < boats.size(); ++i) {
        Ship& boat = *boats[i];
        if (RozaGun* old = boat.primaryGun())
            old->removeFromParentAndCleanup(true);
        const int gunType = i % 2 == 0 ? RozaGun::kGatlingGun : RozaGun::kBurstGun;
        boat.attachPrimaryGun(EquipmentItem::equipmentItemWithId(RozaStats::weaponIdForGunType(gunType)));
        boat.refillAmmo(100);
    }
    layer.hero()->startShoot();
    long frame = 0;
    auto step = [&] {
        if (++frame % 60 == 0)
            for (const RefPtr<Ship>& boat : boats)
                boat->refillAmmo(100);
        layer.update(kFrame);
        Race::writeQuads(layer);
    };
    // Warm for 15 s of firing: the shots of both guns, their hits and the boats' revivals have settled.
    for (int i = 0; i < 900; ++i)
        step();
    double shots = 0;
    const long before = bench::heapAllocations();
    for (auto _ : state) {
        step();
        shots += double(layer.projectiles().size());
    }
    bench::reportHeapAllocationsSince(state, before);
    state.counters["live_shots"] = shots / double(std::max<benchmark::IterationCount>(state.iterations(), 1));
}
BENCHMARK(BM_RaceFrameFiring)->Unit(benchmark::kMicrosecond);

// The shots' pass alone with the pool's 200 shots in flight high over the grid of 24 opponents and the
// player's boat (25 objects): straight shots, grenades, mines, boomerangs and rockets and torpedoes homing on
// the boats ahead, each tested against every boat every frame. The shots are put back in place every two
// seconds (untimed), before any reaches a boat, so that the pass always runs with 200 (hits and explosions
// are measured with the race's frame above); "heap_allocations_per_frame" counts the pass alone.
void BM_ProjectilePass(benchmark::State& state) {
    Race race(state);
    if (!race.ready())
        return;
    GameLayer& layer = race.layer();
    layer.createOpponents(24, 23, true, true, 70);
    race.started();
    if (layer.getGameObjectArray().size() != 25) {
        state.SkipWithError("the race does not hold 25 objects");
        return;
    }
    Ship& owner = *layer.opponents().back();
    constexpr int kTypes[] = {1, 2, 3, 6, 7, 8, 9, 10, 11, 13, 14, 15, 16, 7, 10};
    auto reload = [&] {
        layer.clearProjectiles();
        for (int i = 0; i < Projectile::kPoolSize; ++i) {
            Projectile* shot = Projectile::PopProjectileFromCache();
            if (!shot)
                break;
            const int type = kTypes[i % std::size(kTypes)];
            const float x = -100 + float(i % 50) * 130;
            const float y = 2500 + float(i / 50) * 60;
            shot->spawnWithType(type, {x, y}, {120, 0}, &layer, &owner, 1e6f, 10, 1);
        }
    };
    reload();
    if (layer.projectiles().size() != std::size_t(Projectile::kPoolSize)) {
        state.SkipWithError("the pool does not fill the race with 200 shots");
        return;
    }
    for (int i = 0; i < 10; ++i)
        layer.updateProjectileAndCheckCollisions(kFrame);
    long allocations = 0;
    long frame = 0;
    for (auto _ : state) {
        if (++frame % 120 == 0) {
            state.PauseTiming();
            reload();
            state.ResumeTiming();
        }
        const long before = bench::heapAllocations();
        layer.updateProjectileAndCheckCollisions(kFrame);
        allocations += bench::heapAllocations() - before;
    }
    requireNoAllocations(state, allocations, "the shots' pass");
}
BENCHMARK(BM_ProjectilePass)->Unit(benchmark::kMicrosecond);

// The HUD's tick alone, a career event's over the race of 20 opponents: the gauges, the time and speed
// labels rebuilt, the boost icons and the 21 markers of the mini-map.
void BM_HudTick(benchmark::State& state) {
    Race race(state);
    if (!race.ready())
        return;
    GameLayer& layer = race.started();
    HudLayer& hud = race.careerHud();
    if (!hud.miniMapLayer() || !hud.labelTimeToGoal()) {
        state.SkipWithError("the career HUD has no time label or no mini-map");
        return;
    }
    state.counters["markers"] = hud.miniMapLayer()->markersOnLine();
    const long before = bench::heapAllocations();
    for (auto _ : state) {
        layer.hero()->setCurrentTimeInLap(layer.hero()->currentTimeInLap() + kFrame);
        hud.update(kFrame);
    }
    bench::reportHeapAllocationsSince(state, before);
}
BENCHMARK(BM_HudTick)->Unit(benchmark::kMicrosecond);

// The boats' motion alone, every boat every frame: physics over the water, the hull's angle, the position
// and the node.
void BM_BoatMotion(benchmark::State& state) {
    Race race(state);
    if (!race.ready())
        return;
    GameLayer& layer = race.layer();
    std::vector<Ship*> boats{layer.hero()};
    for (const RefPtr<Ship>& opponent : layer.opponents())
        boats.push_back(opponent.get());
    layer.hero()->setIsGazButtonPressed(true);
    for (int i = 0; i < 120; ++i)
        layer.update(kFrame);
    const long before = bench::heapAllocations();
    for (auto _ : state) {
        for (Ship* boat : boats) {
            boat->updatePhysics(layer.getTerrainHeightAtX(boat->position().x), kFrame);
            boat->adjustAngleInWater(kFrame);
            boat->updatePosition(kFrame);
            boat->updateNode();
        }
    }
    requireNoAllocations(state, bench::heapAllocations() - before, "the boats' motion");
}
BENCHMARK(BM_BoatMotion)->Unit(benchmark::kMicrosecond);

// The course probes and the damage rule of a frame alone: the player's boat probes its grid of about 12
// points and its 3 rock points, the 20 opponents their 4 points every third frame, and every boat takes a
// one-pixel rock hit. The hulls are made whole every 60 frames, so that no boat explodes. Neither pass may
// allocate (the flight of the knocked-off pixels, which the pixel body animates, is counted apart), and each
// boat's grid is built once.
void BM_ProbeAndDamage(benchmark::State& state) {
    Race race(state);
    if (!race.ready())
        return;
    GameLayer& layer = race.started();
    std::vector<Ship*> boats{layer.hero()};
    for (const RefPtr<Ship>& opponent : layer.opponents())
        boats.push_back(opponent.get());
    std::vector<const CGPoint*> grids;
    for (Ship* boat : boats) {
        boat->initCollisionArray();
        grids.push_back(boat->collisionPoints().data());
    }
    Ship& hero = *layer.hero();
    // The first probes eat the tiles under the boats; the timed ones find the same tiles empty.
    hero.checkCollisions();
    for (Ship* boat : boats)
        boat->checkCollisions();
    int frame = 0;
    long mending = 0, flights = 0;
    const long before = bench::heapAllocations();
    for (auto _ : state) {
        hero.checkCollisions();
        hero.obstacleCollision(kFrame);
        if (frame % 3 == 2)
            for (std::size_t i = 1; i < boats.size(); ++i)
                boats[i]->checkCollisions();
        const long damageFrom = bench::heapAllocations();
        for (Ship* boat : boats)
            benchmark::DoNotOptimize(boat->hittingRocksAt({20, 10}, 1, 12));
        flights += bench::heapAllocations() - damageFrom;
        if (++frame % 60 == 0) {
            // The mending belongs to neither pass: its time and its allocations are left out.
            state.PauseTiming();
            const long mendingFrom = bench::heapAllocations();
            for (Ship* boat : boats)
                boat->tmxRoza()->reset(false, true);
            mending += bench::heapAllocations() - mendingFrom;
            state.ResumeTiming();
        }
    }
    // The rule allocates nothing; a knocked-off pixel flies off (every other one) with a flight the pixel
    // body keeps and runs again, made while the body has fewer flights than pixels in the air: they are
    // counted apart.
    bench::reportHeapAllocationsSince(state, before + mending + flights);
    state.counters["pixel_flight_allocations_per_frame"] =
        double(flights) / double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["probes_per_frame"] =
        double(hero.collisionPoints().size() + 3) +
        double((boats.size() - 1) * boats.back()->collisionPoints().size()) / 3;
    for (std::size_t i = 0; i < boats.size(); ++i)
        if (boats[i]->collisionPoints().data() != grids[i])
            state.SkipWithError("a probe grid was built again");
}
BENCHMARK(BM_ProbeAndDamage)->Unit(benchmark::kMicrosecond);

// The laps and positions of a frame alone: the player's lap check, every opponent's position and lap check,
// and the ranks that an end of lap forces. They must allocate nothing.
void BM_LapsAndPositions(benchmark::State& state) {
    Race race(state);
    if (!race.ready())
        return;
    GameLayer& layer = race.started();
    const long before = bench::heapAllocations();
    for (auto _ : state) {
        layer.checkHeroLap(kFrame);
        for (const RefPtr<Ship>& opponent : layer.opponents()) {
            opponent->setRacePosition(layer.getPosInRaceFor(opponent.get()));
            layer.updateOpponentNewLap(opponent.get());
        }
        layer.forceUpdateRacersPos();
        benchmark::DoNotOptimize(layer.getHeroPosInRace());
    }
    bench::reportHeapAllocationsSince(state, before);
}
BENCHMARK(BM_LapsAndPositions)->Unit(benchmark::kMicrosecond);

// The computer's driving of a frame alone, every opponent racing: the throttle with its bump count, mistakes
// and braking scan, the levelling and the weapon decisions. It must allocate nothing.
void BM_OpponentDriving(benchmark::State& state) {
    Race race(state);
    if (!race.ready())
        return;
    GameLayer& layer = race.started();
    std::vector<Opponent*> drivers;
    for (const RefPtr<Ship>& opponent : layer.opponents())
        if (auto* driver = dynamic_cast<Opponent*>(opponent.get()))
            drivers.push_back(driver);
    const float heroX = layer.getHeroPosX();
    const long before = bench::heapAllocations();
    for (auto _ : state) {
        for (Opponent* driver : drivers) {
            driver->updateAI(driver->position().x - heroX);
            driver->updateRotation();
            driver->controlGun();
        }
    }
    requireNoAllocations(state, bench::heapAllocations() - before, "the computer's driving");
}
BENCHMARK(BM_OpponentDriving)->Unit(benchmark::kMicrosecond);

// The set-up of 20 opponents' driving on the longest course (track 3): their parameters and each one's scan
// of the course's height profile.
void BM_InitAIOnTheLongestCourse(benchmark::State& state) {
    Race race(state, 3);
    if (!race.ready())
        return;
    GameLayer& layer = race.layer();
    for (auto _ : state)
        for (const RefPtr<Ship>& opponent : layer.opponents())
            if (auto* driver = dynamic_cast<Opponent*>(opponent.get()))
                driver->initAI(50);
    state.counters["course_points"] = layer.getTerrainLenght();
    state.counters["height_lookups_per_iteration"] =
        20 * std::ceil(layer.getTerrainLenght() / Opponent::kBumpStep);
}
BENCHMARK(BM_InitAIOnTheLongestCourse)->Unit(benchmark::kMillisecond);

// The end of a race on the main thread: the standings frozen, the rewards worked out and credited, the
// sounds and the screens told, the save handed to its queue (a career race), then the results window built:
// an arcade race of 20 opponents (21 racers), and the career event with the most pilots, whose end also
// writes the career and builds the treasure window. A new race for each iteration, built outside the timing.
// The save itself is the next benchmark's.
void endOfRaceStep(benchmark::State& state, int mode, Event* event, std::size_t racers) {
    for (auto _ : state) {
        state.PauseTiming();
        {
            // Built, and let go again, outside the timing.
            Race race(state, event ? event->trackName() : 4, mode, event);
            if (state.error_occurred())
                break;
            EndRaceLayer* screen = race.ready() ? race.started().endRaceLayer() : nullptr;
            if (!screen) {
                state.SkipWithError("the race or its end-race screen cannot be built");
                break;
            }
            state.ResumeTiming();
            race.layer().handleGameOver();
            screen->createResultWindow();
            if (mode == GameSettings::kCareerEvent)
                screen->createTreasureWindow();
            benchmark::DoNotOptimize(screen->resultGrid());
            state.PauseTiming();
            if (screen->racers().size() != racers) {
                state.SkipWithError("the results do not list every racer");
                break;
            }
        }
        state.ResumeTiming();
    }
}

void BM_EndOfArcadeRace(benchmark::State& state) {
    endOfRaceStep(state, GameSettings::kArcade, nullptr, 21);
}
BENCHMARK(BM_EndOfArcadeRace)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_EndOfCareerEvent(benchmark::State& state) {
    registerCareerCoders();
    Event* largest = nullptr;
    for (int category = 0; category <= 3; ++category)
        if (EventBundle* bundle = GlobalDataManager::sharedInstance()->getEventForCategory(category))
            for (const RefPtr<Event>& event : bundle->events())
                if (!largest || event->getPilotsArray().size() > largest->getPilotsArray().size())
                    largest = event.get();
    if (!largest) {
        state.SkipWithError("the career has no event");
        return;
    }
    state.SetLabel(std::to_string(largest->getPilotsArray().size() + 1) + " racers");
    endOfRaceStep(state, GameSettings::kCareerEvent, largest, largest->getPilotsArray().size() + 1);
}
BENCHMARK(BM_EndOfCareerEvent)->Unit(benchmark::kMillisecond)->Iterations(10);

// The end-of-game save the queue runs after a career race, on the calling thread: every archive of the
// career written to the defaults and the file written.
void BM_EndOfRaceSave(benchmark::State& state) {
    registerCareerCoders();
    GlobalDataManager* data = GlobalDataManager::sharedInstance();
    for (auto _ : state)
        benchmark::DoNotOptimize(data->endgameSave());
}
BENCHMARK(BM_EndOfRaceSave)->Unit(benchmark::kMillisecond);

// A best ghost of the largest size: the header and 3600 samples.
GhostData largestGhost() {
    GhostData ghost;
    ghost.rozaType = 5;
    for (std::size_t i = 0; i < GhostData::kMaxSamples; ++i) {
        const auto k = static_cast<float>(i);
        ghost.samples.push_back(
            {k * 6.1f, 120 + 40 * std::sin(k / 30), static_cast<std::int16_t>(int(i % 90) - 45), k / 60});
    }
    return ghost;
}

// What the scene's teardown pays on the main thread for a best ghost of the largest size that waits to be
// stored: the player's boat hands it to the ghost's queue (a copy of the best ghost and a task queued). The
// archive, the deflate and the store are waited for after each hand-over, outside the time;
// "until_stored_ms" is that wait, from the hand-over until the store has run back on the main thread.
void BM_GhostTeardownSave(benchmark::State& state) {
    Race race(state);
    if (!race.ready())
        return;
    Hero* hero = race.layer().hero();
    hero->prepareGhost(false);
    GhostSprite* ghost = hero->ghostSprite();
    if (!ghost) {
        state.SkipWithError("no ghost");
        return;
    }
    ghost->setBest(largestGhost());
    if (ghost->bestSize() != GhostData::kMaxSamples + 1) {
        state.SkipWithError("the best ghost is not of the largest size");
        return;
    }
    double waited = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        hero->threadedSaveGhost();
        const auto handedOver = std::chrono::steady_clock::now();
        GhostSprite::waitForArchives();
        waited += std::chrono::duration<double>(std::chrono::steady_clock::now() - handedOver).count();
        state.SetIterationTime(std::chrono::duration<double>(handedOver - start).count());
    }
    state.counters["until_stored_ms"] = benchmark::Counter(waited * 1000, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_GhostTeardownSave)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(40);

// The ghost queue's work for that ghost: the keyed archive of its 3601 records and the level-9 deflate.
void BM_GhostArchiveOnQueue(benchmark::State& state) {
    const GhostData ghost = largestGhost();
    std::size_t bytes = 0;
    for (auto _ : state) {
        const auto zipped = GhostData::zipped(ghost);
        bytes = zipped ? zipped->size() : 0;
    }
    state.counters["elements"] = double(ghost.samples.size() + 1);
    state.counters["stored_bytes"] = double(bytes);
}
BENCHMARK(BM_GhostArchiveOnQueue)->Unit(benchmark::kMillisecond);

// The store that the queue posts back to the main thread for those bytes: a licence test's ghost set in the
// defaults (a scratch licence) and its disk write handed to the save queue, which runs outside the time.
void BM_GhostStoreOnMain(benchmark::State& state) {
    registerCareerCoders();
    GlobalDataManager::sharedInstance();
    const std::optional<std::vector<std::uint8_t>> bytes = GhostData::zipped(largestGhost());
    if (!bytes) {
        state.SkipWithError("the ghost does not archive");
        return;
    }
    constexpr int kScratchLicence = 9999;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        Hero::storeGhost(GameSettings::kLicenseTest, kScratchLicence, -1, -1, *bytes);
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        SaveQueue::sharedInstance()->waitUntilIdle();
    }
    platform::Defaults::standard().remove(Hero::licenseGhostKey(kScratchLicence));
}
BENCHMARK(BM_GhostStoreOnMain)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(40);

// The ghost's work of a frame: a recording step and a playback step over a best lap of 3600 samples. The
// recording restarts when it is full, so every frame records; neither step may allocate.
void BM_GhostRecordAndPlay(benchmark::State& state) {
    Race race(state);
    if (!race.ready())
        return;
    GhostSprite* ghost = GhostSprite::ghostWithRoza(race.layer().hero()->tmxRoza());
    if (!ghost) {
        state.SkipWithError("no ghost");
        return;
    }
    RefPtr<GhostSprite> held = ghost;
    GhostData best;
    best.rozaType = 5;
    for (std::size_t i = 0; i < GhostData::kMaxSamples; ++i)
        best.samples.push_back({float(i) * 6, 100, 0, float(i) / 60});
    ghost->setBest(best);
    ghost->startPlaying();
    ghost->startRecording();
    float t = 0;
    int frame = 0;
    const long before = bench::heapAllocations();
    for (auto _ : state) {
        t += kFrame;
        ++frame;
        ghost->saveGhostFrame({t * 360, 100 + float(frame % 7)}, float(frame % 50), t, 10000);
        ghost->playGhostFrame(0, t, 10000);
        if (ghost->currentSize() > GhostData::kMaxSamples) {
            ghost->resetPlayingAndRecording();
            ghost->startRecording();
            ghost->startPlaying();
            t = 0;
        }
    }
    bench::reportHeapAllocationsSince(state, before);
}
BENCHMARK(BM_GhostRecordAndPlay)->Unit(benchmark::kMicrosecond);

} // namespace
