// Reading and building TMX maps at the size of a long course layer (1000 x 40 cells, a third of them
// tiles): the parse alone, with and without zlib, reported per byte of TMX text, and the whole load to a
// map node with its tile quads stamped, on the real GL driver. Then a square map read from its file: four
// zlib layers of 256 x 256 cells, a third of them tiles, reported per cell. No buffer on these paths is
// cleared before it is overwritten (the file's bytes, the decoded and the inflated tile data).
#include "bench/support/GLWindow.h"
#include "engine/core/render/VLGLStateCache.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/core/textures/VLTextureCache.h"
#include "engine/nodes/VLTMXMapInfo.h"
#include "engine/nodes/VLTMXTiledMap.h"
#include "platform/core/AutoreleasePool.h"
#include "platform/core/FrameLoop.h"
#include "platform/core/PngImage.h"
#include "platform/core/Window.h"
#include "tests/engine/nodes/VLTMXTestSupport.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>
#include <zlib.h>

namespace {

constexpr int kWidth = 1000, kHeight = 40;

// One layer over a 16 x 16 sheet of 32-pixel tiles; every third cell holds a tile, some of them flipped.
std::string courseXML(bool compressed) {
    std::vector<std::uint8_t> bytes;
    std::uint32_t seed = 12345;
    for (int i = 0; i < kWidth * kHeight; ++i) {
        seed = seed * 1664525u + 1013904223u;
        std::uint32_t gid = (i % 3 == 0) ? 1 + (seed >> 8) % 256 : 0;
        if (gid && (seed & 0x30) == 0)
            gid |= 0x80000000u;
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(std::uint8_t(gid >> shift));
    }
    if (compressed) {
        uLongf size = compressBound(uLong(bytes.size()));
        std::vector<std::uint8_t> packed(size);
        compress2(packed.data(), &size, bytes.data(), uLong(bytes.size()), 6);
        packed.resize(size);
        bytes = std::move(packed);
    }
    return "<?xml version=\"1.0\"?><map orientation=\"orthogonal\" width=\"1000\" height=\"40\" "
           "tilewidth=\"32\" "
           "tileheight=\"32\"><tileset firstgid=\"1\" name=\"t\" tilewidth=\"32\" tileheight=\"32\">"
           "<image source=\"sheet.png\"/></tileset><layer name=\"layer\" width=\"1000\" height=\"40\">"
           "<data encoding=\"base64\"" +
           std::string(compressed ? " compression=\"zlib\"" : "") + ">" + tmxtest::base64(bytes) +
           "</data></layer></map>";
}

void BM_TMXParse(benchmark::State& state) {
    const std::string xml = courseXML(state.range(0) != 0);
    for (auto _ : state) {
        AutoreleasePool pool;
        benchmark::DoNotOptimize(VLTMXMapInfo::formatWithXML(xml, ""));
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(xml.size()));
    state.SetLabel(state.range(0) ? "zlib" : "plain");
}
BENCHMARK(BM_TMXParse)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_TMXMapLoad(benchmark::State& state) {
    auto window = bench::openGLWindow(state, 64, 64);
    if (!window)
        return;
    std::string folder = (std::filesystem::temp_directory_path() / "wakeloop-bench-XXXXXX").string();
    if (!::mkdtemp(folder.data())) {
        state.SkipWithError("no temporary folder");
        return;
    }
    platform::PngImage sheet(512, 512);
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x) {
            std::uint8_t* p = sheet.pixel(x, y);
            p[0] = std::uint8_t(x), p[1] = std::uint8_t(y), p[2] = 128, p[3] = 255;
        }
    sheet.write(folder + "/sheet.png");
    const std::string xml = courseXML(true);
    {
        AutoreleasePool pool;
        for (auto _ : state) {
            AutoreleasePool frame;
            benchmark::DoNotOptimize(VLTMXTiledMap::tiledMapWithXML(xml, folder));
        }
        VLTextureCache::purgeSharedTextureCache();
    }
    VLDirector::purgeSharedDirector();
    std::filesystem::remove_all(folder);
    state.SetItemsProcessed(std::int64_t(state.iterations()) * kWidth * kHeight);
}
BENCHMARK(BM_TMXMapLoad)->Unit(benchmark::kMillisecond);

void BM_TMXFileParse(benchmark::State& state) {
    constexpr int kSide = 256, kLayers = 4;
    std::string folder = (std::filesystem::temp_directory_path() / "wakeloop-bench-XXXXXX").string();
    if (!::mkdtemp(folder.data())) {
        state.SkipWithError("no temporary folder");
        return;
    }
    std::string xml =
        "<?xml version=\"1.0\"?><map orientation=\"orthogonal\" width=\"256\" height=\"256\" "
        "tilewidth=\"16\" tileheight=\"16\"><tileset firstgid=\"1\" name=\"t\" tilewidth=\"16\" "
        "tileheight=\"16\"><image source=\"sheet.png\"/></tileset>";
    std::uint32_t seed = 256;
    for (int layer = 0; layer < kLayers; ++layer) {
        std::vector<std::uint8_t> bytes;
        for (int i = 0; i < kSide * kSide; ++i) {
            seed = seed * 1664525u + 1013904223u;
            const std::uint32_t gid = i % 3 == 0 ? 1 + (seed >> 8) % 64 : 0;
            for (int shift = 0; shift < 32; shift += 8)
                bytes.push_back(std::uint8_t(gid >> shift));
        }
        uLongf size = compressBound(uLong(bytes.size()));
        std::vector<std::uint8_t> packed(size);
        compress2(packed.data(), &size, bytes.data(), uLong(bytes.size()), 6);
        packed.resize(size);
        xml += "<layer name=\"l" + std::to_string(layer) +
               "\" width=\"256\" height=\"256\"><data encoding=\"base64\" compression=\"zlib\">" +
               tmxtest::base64(packed) + "</data></layer>";
    }
    xml += "</map>";
    const std::string file = folder + "/square.tmx";
    if (std::FILE* out = std::fopen(file.c_str(), "wb")) {
        std::fwrite(xml.data(), 1, xml.size(), out);
        std::fclose(out);
    }
    // Maps load while the frame loop runs, which keeps freed memory for the next allocations.
    platform::FrameLoop::keepFreedMemory();
    for (auto _ : state) {
        AutoreleasePool pool;
        benchmark::DoNotOptimize(VLTMXMapInfo::formatWithTMXFile(file));
    }
    std::filesystem::remove_all(folder);
    state.SetItemsProcessed(std::int64_t(state.iterations()) * kSide * kSide * kLayers);
}
BENCHMARK(BM_TMXFileParse)->Unit(benchmark::kMillisecond);

} // namespace
