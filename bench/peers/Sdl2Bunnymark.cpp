// The sprite benchmark on SDL2's OpenGL ES 2 renderer, measured as engine-demo's bunnymark measures ours:
// a 1136 x 640 window, sprites of one texture at the sprite's size bouncing under gravity, each wholly
// inside the window (they bounce on their edges), drawn every frame with alpha blending and nearest
// filtering, time stepped by 1/60 s a frame, frames paced by the swap alone. From 1000 sprites, more are
// added in steps of a tenth (at least 250) while the median of 30 frames stays under 1/60 s.
//
//     sdl2-bunnymark [--sprite-px WxH]     (default 26x37)
//
// The first line names the GL path SDL took (EGL or GLX; SDL_VIDEO_X11_FORCE_EGL and SDL_OPENGL_ES_DRIVER
// choose), each step prints its median frame and 95th percentile, and the last line is "bunnymark: N
// sprites at 60 fps, median frame M ms, 95th percentile P ms" (M and P of the step that held N, or of the
// first step when none held). SDL queues every copy of a frame and sends them to GL in as few draws as its
// batching allows.
#include <EGL/egl.h>
#include <SDL.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr int kWidth = 1136, kHeight = 640;
constexpr int kTimedFrames = 30;
constexpr double kFrameBudgetMs = 1000.0 / 60.0;
// The engine's scene works in points of a 2x screen: its speeds and gravity doubled are these pixels.
constexpr float kGravity = -1200;
constexpr float kKick = 400;

struct Bunny {
    float x, y; // centre, pixels, y up
    float vx, vy;
};

// An opaque disc with a darker rim on transparent corners: something to sample and blend, like the buoy.
SDL_Texture* makeTexture(SDL_Renderer* renderer, int w, int h) {
    std::vector<Uint32> pixels(std::size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float dx = (x + 0.5f) / w * 2 - 1, dy = (y + 0.5f) / h * 2 - 1;
            const float d = dx * dx + dy * dy;
            Uint32 rgba = 0;
            if (d <= 1 || w <= 4 || h <= 4)
                rgba = d > 0.6f ? 0xC04020FFu : 0xF0E0D0FFu;
            pixels[std::size_t(y) * w + x] = rgba;
        }
    SDL_Texture* texture =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA8888, SDL_TEXTUREACCESS_STATIC, w, h);
    if (!texture)
        return nullptr;
    SDL_UpdateTexture(texture, nullptr, pixels.data(), w * 4);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    return texture;
}

bool parseSize(const char* text, int& w, int& h) {
    char tail = 0;
    return std::sscanf(text, "%dx%d%c", &w, &h, &tail) == 2 && w >= 1 && h >= 1 && w <= 512 && h <= 512;
}

} // namespace

int main(int argc, char** argv) {
    int spriteW = 26, spriteH = 37;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--sprite-px") == 0 && i + 1 < argc &&
            parseSize(argv[i + 1], spriteW, spriteH)) {
            ++i;
        } else {
            std::fprintf(stderr, "usage: sdl2-bunnymark [--sprite-px WxH]\n");
            return 2;
        }
    }
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengles2");
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "sdl2-bunnymark: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("sdl2-bunnymark", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    SDL_Texture* texture = renderer ? makeTexture(renderer, spriteW, spriteH) : nullptr;
    if (!texture) {
        std::fprintf(stderr, "sdl2-bunnymark: %s\n", SDL_GetError());
        return 1;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer, &info);
    // SDL made its context current: an EGL one, or else a GLX one.
    const char* path = eglGetCurrentContext() != EGL_NO_CONTEXT ? "EGL" : "GLX";
    std::printf("bunnymark: %dx%d-pixel sprites on %dx%d pixels, renderer %s, GL through %s\n", spriteW,
                spriteH, kWidth, kHeight, info.name, path);

    std::mt19937 random(1136);
    std::uniform_real_distribution<float> unit(0, 1);
    std::vector<Bunny> bunnies;
    // A sprite's centre stays this far from the window's edges.
    const float left = spriteW * 0.5f, right = kWidth - spriteW * 0.5f;
    const float bottom = spriteH * 0.5f, top = kHeight - spriteH * 0.5f;
    auto add = [&](int count) {
        for (int i = 0; i < count; ++i)
            bunnies.push_back({left + unit(random) * (right - left),
                               kHeight * 0.5f + unit(random) * (top - kHeight * 0.5f),
                               (unit(random) - 0.5f) * 800, (unit(random) - 0.5f) * 400});
    };
    add(1000);

    using Clock = std::chrono::steady_clock;
    std::array<double, kTimedFrames> frameMs{};
    int timed = 0, held = 0;
    double heldMedian = 0, heldP95 = 0;
    bool timing = false;
    Clock::time_point last;
    const float dt = 1.0f / 60;
    std::vector<SDL_FRect> rects;
    for (bool running = true; running;) {
        SDL_Event event;
        while (SDL_PollEvent(&event))
            if (event.type == SDL_QUIT)
                running = false;
        Clock::time_point start = Clock::now();
        if (timing) {
            frameMs[timed++] = std::chrono::duration<double, std::milli>(start - last).count();
            if (timed == kTimedFrames) {
                std::array<double, kTimedFrames> sorted = frameMs;
                std::sort(sorted.begin(), sorted.end());
                const double median = sorted[kTimedFrames / 2];
                const double p95 = sorted[(kTimedFrames * 95 + 99) / 100 - 1];
                const int count = int(bunnies.size());
                std::printf("bunnymark: %d sprites, median frame %.2f ms, 95th percentile %.2f ms\n", count,
                            median, p95);
                // Without a count that held, the result carries the frames of the first step, which did not.
                if (held == 0 || median <= kFrameBudgetMs) {
                    heldMedian = median;
                    heldP95 = p95;
                }
                if (median > kFrameBudgetMs)
                    break;
                held = count;
                timed = 0;
                add(std::max(250, count / 10));
                start = Clock::now();
            }
        }
        last = start;
        timing = true;

        for (Bunny& b : bunnies) {
            b.vy += kGravity * dt;
            b.x += b.vx * dt;
            b.y += b.vy * dt;
            if (b.x < left || b.x > right) {
                b.vx = -b.vx;
                b.x = std::clamp(b.x, left, right);
            }
            if (b.y > top) {
                b.vy = -b.vy;
                b.y = top;
            }
            if (b.y < bottom) {
                b.vy = -b.vy * 0.85f;
                if ((random() & 1) == 0)
                    b.vy += kKick;
                b.y = bottom;
            }
        }
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        for (const Bunny& b : bunnies) {
            const SDL_FRect dst{b.x - spriteW * 0.5f, kHeight - b.y - spriteH * 0.5f, float(spriteW),
                                float(spriteH)};
            SDL_RenderCopyF(renderer, texture, nullptr, &dst);
        }
        SDL_RenderPresent(renderer);
    }
    std::printf("bunnymark: %d sprites at 60 fps, median frame %.2f ms, 95th percentile %.2f ms\n", held,
                heldMedian, heldP95);
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
