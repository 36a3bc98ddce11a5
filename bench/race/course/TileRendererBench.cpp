// The course's tile renderer and pixel boats on the real GL driver: refilling the window of a course layer
// (per cell, on the retina phone's 73 x 49 window and the 4-inch one's 86 x 49), a race frame of four course
// layers under a camera at race speed, loading a course map, and twenty boats exploding at once.
#include "bench/race/course/RetinaStage.h"
#include "engine/core/render/VLGLStateCache.h"
#include "engine/core/render/VLMatrixStack.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/core/textures/VLTextureCache.h"
#include "engine/core/time/VLActionManager.h"
#include "engine/nodes/VLTMXMapInfo.h"
#include "engine/nodes/VLTMXTilesetInfo.h"
#include "platform/core/AutoreleasePool.h"
#include "platform/core/PngImage.h"
#include "platform/core/Random.h"
#include "platform/core/Window.h"
#include "race/course/FastTMXLayer.h"
#include "race/course/FastTMXTiledMap.h"
#include "race/course/ZozazTmxObject.h"
#include "tests/engine/nodes/VLTMXTestSupport.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 1000, kHeight = 40;
constexpr const char* kSheet = "bench-sheet.png";

// A map of `cells` over a 16 x 16 sheet of `tile`-pixel tiles, with a spinning coin (gids 32 -> 39 -> 40 ->
// 32, a tenth of a second each).
std::string mapXML(int width, int height, int tile, const std::vector<std::uint32_t>& cells) {
    const std::string t = std::to_string(tile);
    auto frame = [](int id, int next) {
        return "<tile id=\"" + std::to_string(id) + "\"><properties><property name=\"Next\" value=\"" +
               std::to_string(next) + "\"/><property name=\"Delay\" value=\"0.1\"/></properties></tile>";
    };
    return "<?xml version=\"1.0\"?><map orientation=\"orthogonal\" width=\"" + std::to_string(width) +
           "\" height=\"" + std::to_string(height) + "\" tilewidth=\"" + t + "\" tileheight=\"" + t +
           "\"><tileset firstgid=\"1\" name=\"t\" tilewidth=\"" + t + "\" tileheight=\"" + t +
           "\"><image source=\"" + kSheet + "\"/>" + frame(31, 39) + frame(38, 40) + frame(39, 32) +
           "</tileset><layer name=\"layer\" width=\"" + std::to_string(width) + "\" height=\"" +
           std::to_string(height) + "\"><data encoding=\"base64\">" +
           tmxtest::base64(tmxtest::littleEndian(cells)) + "</data></layer></map>";
}

// A course layer: every third cell a tile, some of them coins, some flipped.
std::string courseXML() {
    std::vector<std::uint32_t> cells;
    std::uint32_t seed = 12345;
    for (int i = 0; i < kWidth * kHeight; ++i) {
        seed = seed * 1664525u + 1013904223u;
        std::uint32_t gid = (i % 3 == 0) ? 1 + (seed >> 8) % 256 : 0;
        if (gid && (seed & 0xF00) == 0)
            gid = 32;
        if (gid && (seed & 0x30) == 0)
            gid |= FastTMXLayer::kHorizontalFlag;
        cells.push_back(gid);
    }
    return mapXML(kWidth, kHeight, 64, cells);
}

// A boat-sized pixel map: a 30 x 17 hull of about 300 pixels.
std::string boatXML() {
    std::vector<std::uint32_t> cells(30 * 17, 0);
    for (int y = 0; y < 17; ++y)
        for (int x = 0; x < 30; ++x)
            if ((y >= 7 && x >= y - 6 && x < 30 - (y - 7) / 2) || (y >= 2 && y < 7 && x >= 10 && x < 20))
                cells[std::size_t(x + 30 * y)] = 1 + std::uint32_t(x + y) % 20;
    return mapXML(30, 17, 4, cells);
}

// The retina stage with the tileset texture in the cache.
class Stage : public RetinaStage {
public:
    explicit Stage(benchmark::State& state, float widthPoints = 480) : RetinaStage(state, widthPoints) {
        if (!ready())
            return;
        platform::PngImage sheet(1024, 1024);
        for (int y = 0; y < sheet.height; ++y)
            for (int x = 0; x < sheet.width; ++x) {
                std::uint8_t* p = sheet.pixel(x, y);
                p[0] = std::uint8_t(x), p[1] = std::uint8_t(y), p[2] = 128, p[3] = 255;
            }
        VLTextureCache::sharedTextureCache()->addCGImage(&sheet, kSheet);
    }

    static RefPtr<FastTMXTiledMap> load(const std::string& xml, float limit, bool shell = false) {
        auto info = RefPtr<VLTMXMapInfo>(VLTMXMapInfo::formatWithXML(xml, ""));
        auto map = RefPtr<FastTMXTiledMap>::make();
        map->initWithMapInfo(info.get(), limit, shell);
        return map;
    }

    static void draw(FastTMXTiledMap& map) {
        vmGLPushMatrix();
        map.visit();
        vmGLPopMatrix();
    }
};

// One refill of the window at the scale limit 0.42: the camera moves by a cell each time. Items are cells.
void BM_RefillWindow(benchmark::State& state) {
    Stage stage(state, float(state.range(0)));
    if (!stage.ready())
        return;
    RefPtr<FastTMXTiledMap> map = Stage::load(courseXML(), 0.42f);
    FastTMXLayer* layer = map->layerNamed("layer");
    const CGSize window = layer->screenGridSize();
    float x = 0;
    for (auto _ : state) {
        x -= layer->mapTileSize().width;
        if (x < -24000)
            x = 0;
        map->setPosition({x, 0});
        Stage::draw(*map);
    }
    if (layer->refillCount() < std::uint64_t(state.iterations()))
        state.SkipWithError("a frame was drawn without a refill");
    state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(window.width * window.height));
    state.SetLabel(std::to_string(int(window.width)) + " x " + std::to_string(int(window.height)));
    map->cleanup();
}
BENCHMARK(BM_RefillWindow)->Arg(480)->Arg(568);

// A race frame of the course's four tile layers (two course worlds, two backgrounds) under a camera at
// 900 points a second, their coins spinning: most frames draw the last indices again.
void BM_FrameOfFourCourseLayers(benchmark::State& state) {
    Stage stage(state);
    if (!stage.ready())
        return;
    const std::string xml = courseXML();
    std::vector<RefPtr<FastTMXTiledMap>> maps;
    for (int i = 0; i < 4; ++i)
        maps.push_back(Stage::load(xml, 0.42f));
    float camera = 0;
    for (auto _ : state) {
        camera += 900.0f / 60;
        for (std::size_t i = 0; i < maps.size(); ++i) {
            // The backgrounds scroll slower, as parallax does.
            const float x = i < 2 ? camera : camera / 4;
            maps[i]->setPosition({-std::fmod(x, 20000.0f), 0});
            for (const RefPtr<VLNode>& child : maps[i]->children())
                static_cast<FastTMXLayer*>(child.get())->update(1.0f / 60);
            Stage::draw(*maps[i]);
        }
    }
    for (const RefPtr<FastTMXTiledMap>& map : maps)
        map->cleanup();
}
BENCHMARK(BM_FrameOfFourCourseLayers);

// A course map of 1000 x 40 cells parsed and built into its layer with its window and animation tables.
void BM_CourseMapLoad(benchmark::State& state) {
    Stage stage(state);
    if (!stage.ready())
        return;
    const std::string xml = courseXML();
    for (auto _ : state) {
        AutoreleasePool frame;
        RefPtr<FastTMXTiledMap> map = Stage::load(xml, 0.42f);
        benchmark::DoNotOptimize(map.get());
        map->cleanup();
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * kWidth * kHeight);
}
BENCHMARK(BM_CourseMapLoad)->Unit(benchmark::kMillisecond);

// Twenty boats explode at once and their pixels fly for the 1.5 s the explosion lasts (90 frames of the
// action manager); then they are put back together. Items are boats.
void BM_TwentyBoatsExploding(benchmark::State& state) {
    Stage stage(state);
    if (!stage.ready())
        return;
    platform::Random::srand(3);
    const std::string xml = boatXML();
    RefPtr<FastTMXTiledMap> shell = Stage::load(xml, 1, true);
    std::vector<RefPtr<ZozazTmxObject>> boats;
    for (int i = 0; i < 20; ++i) {
        auto boat = RefPtr<ZozazTmxObject>::make();
        if (!boat->initWithShellMap(shell.get(), "boat.tmx", 0)) {
            state.SkipWithError("the boat cannot be built");
            return;
        }
        boat->onEnter();
        boats.push_back(boat);
    }
    VLActionManager* actions = VLDirector::sharedDirector()->actionManager();
    for (auto _ : state) {
        for (const RefPtr<ZozazTmxObject>& boat : boats)
            boat->explosion();
        for (int frame = 0; frame < 90; ++frame)
            actions->update(1.0f / 60);
        for (const RefPtr<ZozazTmxObject>& boat : boats)
            boat->reset(false, false);
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * 20);
    state.SetLabel(std::to_string(boats.front()->zozazOriginalCount()) + " pixels a boat");
    for (const RefPtr<ZozazTmxObject>& boat : boats) {
        boat->onExit();
        boat->cleanup();
    }
}
BENCHMARK(BM_TwentyBoatsExploding)->Unit(benchmark::kMillisecond);

} // namespace
