// Text that changes every frame: a race timer in a bitmap font (letters laid out again, one sprite each),
// the statistics' character-map label (quads rewritten), and for scale the cost of one system-font render
// (rasterise and upload), which is why such labels are not for per-frame text. A GL context is needed to
// make the textures.
#include "bench/support/GLWindow.h"
#include "engine/core/render/VLGLStateCache.h"
#include "engine/core/render/VLShaderCache.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/core/textures/VLTexture2D.h"
#include "engine/core/textures/VLTextureCache.h"
#include "engine/nodes/VLLabelAtlas.h"
#include "engine/nodes/VLLabelBMFont.h"
#include "engine/nodes/VLLabelTTF.h"
#include "platform/core/AutoreleasePool.h"
#include "platform/core/PngImage.h"
#include "platform/core/Window.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// A font of printable ASCII, 8 x 10 pixel cells in rows of 16, in a fresh folder.
std::string writeFont() {
    // The folder's name is fixed, so a later run finds the same folder and writes the same two
    // files again.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "wakeloop-bench-font";
    std::filesystem::create_directories(folder);
    platform::PngImage(128, 60).write((folder / "bench.png").string());
    std::ofstream fnt(folder / "bench.fnt");
    fnt << "common lineHeight=12 base=10 scaleW=128 scaleH=60 pages=1 packed=0\npage id=0 "
           "file=\"bench.png\"\n";
    // The 95 codes from 32 to 126 fill six rows of 16, which is why the sheet is 128 x 60. For
    // 'A', code 65, the index is 33, so x = 33 % 16 * 8 = 8 and y = 33 / 16 * 10 = 20.
    for (int c = 32; c < 127; ++c)
        fnt << "char id=" << c << " x=" << (c - 32) % 16 * 8 << " y=" << (c - 32) / 16 * 10
            << " width=8 height=10 xoffset=0 yoffset=0 xadvance=9 page=0 chnl=15\n";
    // The stream closes as the function returns, so the description is flushed to disk before the
    // caller can load it.
    return (folder / "bench.fnt").string();
}

// Runs the body with a GL window open, then tears down the shared engine state so that the next
// benchmark starts without it. The window is declared outside the pool's scope and so outlives it:
// textures and shaders are released while their context still exists.
template <class Body>
void withContext(benchmark::State& state, Body body) {
    auto window = bench::openGLWindow(state, 64, 64);
    if (!window)
        return;
    {
        AutoreleasePool pool;
        body(pool);
        pool.drain();
        VLLabelBMFont::purgeCachedData();
        VLTextureCache::purgeSharedTextureCache();
        VLShaderCache::purgeSharedShaderCache();
        VLDirector::purgeSharedDirector();
        // A second drain, for whatever the purges themselves put in the pool.
        pool.drain();
    }
}

void BM_BitmapFontTimerEveryFrame(benchmark::State& state) {
    const std::string file = writeFont();
    withContext(state, [&](AutoreleasePool& pool) {
        RefPtr<VLLabelBMFont> label = VLLabelBMFont::labelWithString("", file);
        char text[48];
        int frame = 0;
        for (auto _ : state) {
            ++frame;
            // The frame number is read as hundredths of a second: frame 6125 prints 01:01.25.
            // Consecutive frames differ in their last digits, so no round sets the text already
            // shown, and the length stays at 36 characters.
            std::snprintf(text, sizeof text, "LAP 2/3  %02d:%02d.%02d  BEST 01:02.03  P1", frame / 6000 % 60,
                          frame / 100 % 60, frame % 100);
            label->setString(text);
            benchmark::DoNotOptimize(label->contentSize());
        }
        state.SetItemsProcessed(state.iterations());
        // The label's own reference goes first, so that the drain can let go of the rest before
        // withContext purges the caches.
        label.reset();
        pool.drain();
    });
}
BENCHMARK(BM_BitmapFontTimerEveryFrame);

void BM_CharacterMapStatistics(benchmark::State& state) {
    withContext(state, [&](AutoreleasePool& pool) {
        auto texture = RefPtr<VLTexture2D>::make();
        // 16 x 4 pixels of four bytes each, all zero.
        const std::uint8_t pixels[4 * 16 * 4] = {};
        if (!texture->initWithData(pixels, kVLTexture2DZozazFormat_RGBA8888, 16, 4, {16, 4})) {
            state.SkipWithError("the texture cannot be made");
            // Leaves only the lambda; withContext still drains and purges.
            return;
        }
        RefPtr<VLLabelAtlas> label = VLLabelAtlas::labelWithString("00.0", texture.get(), 12, 32, '.');
        char text[16];
        int frame = 0;
        for (auto _ : state) {
            // The value runs from 50.0 to 59.9 and wraps every 100 frames (frame 37 gives 53.7),
            // so the text keeps the four characters of the initial "00.0".
            std::snprintf(text, sizeof text, "%.1f", 50 + (++frame % 100) / 10.0);
            label->setString(text);
            benchmark::DoNotOptimize(label->quadsToDraw());
        }
        state.SetItemsProcessed(state.iterations());
        label.reset();
        texture.reset();
        pool.drain();
    });
}
BENCHMARK(BM_CharacterMapStatistics);

void BM_SystemFontRender(benchmark::State& state) {
    withContext(state, [&](AutoreleasePool& pool) {
        RefPtr<VLLabelTTF> label = VLLabelTTF::labelWithString("", "arial", 16);
        int n = 0;
        for (auto _ : state) {
            // The growing number makes each round's string new.
            label->setString("Gold " + std::to_string(++n));
            // Draining inside the loop counts the release of a round's autoreleased objects in its
            // time and keeps them from piling up.
            pool.drain();
        }
        state.SetItemsProcessed(state.iterations());
        label.reset();
        pool.drain();
    });
}
BENCHMARK(BM_SystemFontRender);

} // namespace
