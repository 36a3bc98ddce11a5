// Courses of any track type with extra bumps and orders of any size, laid out on any screen: the height at
// any x must be the plain walk's to the bit and never leave the key points, the outline must stay in its
// buffer, and the drawn strip must keep its indices and vertex count in range through any sequence of
// windows, bounces, frames, shifts and resets.
#include "race/course/TerrainStrip.h"
#include "race/surface/CourseSurface.h"
#include "race/surface/TrackData.h"
#include "tests/race/course/HeightReference.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Mostly course-sized values, sometimes any float at all.
float anyFloat(FuzzedDataProvider& in, float range) {
    if (in.ConsumeBool())
        return in.ConsumeFloatingPointInRange(-range, range);
    return in.ConsumeFloatingPoint<float>();
}

CourseColor anyColor(FuzzedDataProvider& in) {
    return {in.ConsumeProbability<float>(), in.ConsumeProbability<float>(), in.ConsumeProbability<float>(),
            1};
}

void check(bool condition) {
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    TrackData track;
    track.buildTrack(in.ConsumeBool() ? in.ConsumeIntegralInRange(-2, 26) : in.ConsumeIntegral<int>());
    // Bumps of sane sizes keep the comparison with the plain walk meaningful; wild ones only must not crash.
    const bool wild = in.ConsumeBool();
    for (int i = in.ConsumeIntegralInRange(0, 60); i > 0; --i) {
        const int key = in.ConsumeIntegralInRange(-5, 110);
        const float width = wild ? anyFloat(in, 5000) : in.ConsumeFloatingPointInRange(-50.0f, 3000.0f);
        const float height = wild ? anyFloat(in, 5000) : in.ConsumeFloatingPointInRange(-500.0f, 1000.0f);
        track.addPoint(key, width, height);
    }
    for (int i = in.ConsumeIntegralInRange(0, 30); i > 0; --i)
        track.addWaveOrder(anyColor(in), anyColor(in), in.ConsumeIntegral<int>(), in.ConsumeIntegral<int>(),
                           in.ConsumeIntegral<int>());
    const CourseColor band = track.getWaveOrderColor(in.ConsumeIntegral<int>(), in.ConsumeIntegral<int>());
    check(band.a == 1);
    (void)track.getWaveColor(in.ConsumeIntegral<int>());
    (void)track.getTotalWaveLines();

    const bool tablet = in.ConsumeBool();
    CourseSurface surface(tablet);
    surface.generateHillKeyPoints(track, in.ConsumeIntegralInRange(0, 4096));

    for (int i = in.ConsumeIntegralInRange(0, 40); i > 0; --i) {
        const float x = anyFloat(in, 100000);
        const float height = surface.getHeightAtX(x);
        const auto xm = std::fmod(static_cast<double>(x), static_cast<double>(surface.lenght()));
        if (!wild && std::isfinite(xm)) {
            const float walk = referenceHeightAtX(surface, x);
            check(std::memcmp(&height, &walk, sizeof height) == 0);
        }
    }

    std::array<CourseSurface::Point, 5000> outline;
    const int count = surface.generateBorderVertices(outline);
    check(count >= 0 && count <= static_cast<int>(outline.size()));

    TerrainStrip strip;
    strip.attach(&surface, in.ConsumeBool() ? 256 : 128);
    while (in.remaining_bytes() > 0) {
        switch (in.ConsumeIntegralInRange(0, 5)) {
        case 0: {
            const float left = anyFloat(in, 200000);
            strip.resetHillVertices(left, left + in.ConsumeFloatingPointInRange(-100.0f, 5000.0f));
            break;
        }
        case 1:
            strip.bounceAtX(anyFloat(in, 200000), anyFloat(in, 200));
            break;
        case 2:
            for (int frames = in.ConsumeIntegralInRange(1, 40); frames > 0; --frames)
                strip.updateForces();
            break;
        case 3:
            strip.offsetForces(in.ConsumeIntegralInRange(-20, 400));
            break;
        case 4:
            strip.reset();
            break;
        default:
            strip.resetHillVertices(anyFloat(in, 1e9f), anyFloat(in, 1e9f));
            break;
        }
        check(strip.nbHillVertices() >= 0 && strip.nbHillVertices() <= TerrainStrip::kMaxHillVertices);
        check(strip.nbHillVertices() % 4 == 0);
        check(strip.fromKeyPointI() >= 0 && strip.fromKeyPointI() < surface.keyPointCount());
        check(strip.toKeyPointI() >= 0 && strip.toKeyPointI() < surface.keyPointCount());
    }
    return 0;
}
