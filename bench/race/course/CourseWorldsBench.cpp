// The course's tile worlds on the real GL driver, with the bundle's maps of track 3: one race frame of the
// course (the worlds' upkeep, the camera's offset and both worlds' draws) on the 4-inch retina phone zoomed
// out to 0.42 at race speed, and the tile queries the boats make each frame.
#include "bench/race/course/RetinaStage.h"
#include "career/ProfileSettings.h"
#include "engine/core/render/VLMatrixStack.h"
#include "platform/core/Random.h"
#include "race/course/FastTMXLayer.h"
#include "race/course/Terrain.h"
#include "race/course/TileWorld.h"
#include "race/course/Track.h"
#include "tests/race/course/RaceStandIn.h"

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

namespace {

// The 4-inch retina screen and track 3's course of an arcade race, the hero going where the camera goes.
class Course : public RetinaStage {
public:
    explicit Course(benchmark::State& state) : RetinaStage(state, 568) {
        if (!RetinaStage::ready())
            return;
        platform::Random::srand(1);
        ProfileSettings::sharedInstance()->setGame(3, 3, 0, 3, nullptr, nullptr, "", nullptr, true);
        _terrain = Terrain::terrainWithWorld(&_world, Track::trackWithName(3), &race);
        if (!_terrain) {
            state.SkipWithError("the course of track 3 cannot be built");
            return;
        }
        _terrain->finalizeCreation();
        _terrain->setScale(0.42f);
    }
    ~Course() {
        if (_terrain)
            _terrain->cleanup();
        _terrain = nullptr;
        Terrain::ClearBatchNode();
    }
    bool ready() const { return _terrain != nullptr; }
    Terrain& terrain() { return *_terrain; }

    // Both worlds drawn under the course's node, as the director draws them.
    void drawWorlds() {
        for (TileWorld* world : {_terrain->tileWorld(), _terrain->tileWorld2()}) {
            for (const RefPtr<VLNode>& child : world->children())
                if (auto* layer = dynamic_cast<FastTMXLayer*>(child.get()))
                    layer->update(1.0f / 60);
            vmGLPushMatrix();
            _terrain->transform();
            world->visit();
            vmGLPopMatrix();
        }
    }

    RaceStandIn race;

private:
    b2World _world{b2Vec2(0, 0)};
    RefPtr<Terrain> _terrain;
};

// One frame of the course at 900 points a second, lap after lap: the refill chance, the leapfrog, the
// camera's offset with its strip, and both worlds' windows drawn (refilled whenever the camera crosses a
// cell, re-issued otherwise).
void BM_CourseFrameWithTwoWorlds(benchmark::State& state) {
    Course course(state);
    if (!course.ready())
        return;
    Terrain& terrain = course.terrain();
    float camera = 0;
    for (auto _ : state) {
        camera += 900.0f / 60;
        course.race.hero = camera;
        terrain.updateWorld(1.0f / 60, 100);
        terrain.setOffsetX(camera);
        course.drawWorlds();
    }
}
BENCHMARK(BM_CourseFrameWithTwoWorlds);

// 10^4 tile queries along the window, as the boats ask for the tiles under their hulls. Items are queries.
void BM_TileInfoAtPoint(benchmark::State& state) {
    Course course(state);
    if (!course.ready())
        return;
    const Terrain& terrain = course.terrain();
    constexpr int kQueries = 10000;
    for (auto _ : state) {
        int flags = 0;
        for (int i = 0; i < kQueries; ++i)
            flags += terrain.getTileInfoAtPoint({static_cast<float>(i % 2000) * 1.3f, 150 + float(i % 7) * 9})
                         .flag;
        benchmark::DoNotOptimize(flags);
    }
    state.SetItemsProcessed(state.iterations() * kQueries);
}
BENCHMARK(BM_TileInfoAtPoint);

} // namespace
