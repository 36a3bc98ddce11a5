#include "race/course/TerrainStrip.h"

#include <algorithm>
#include <cmath>

using Point = CourseSurface::Point;

namespace {

// The lower edge of the strip stands three texture sides below the surface, and the stripes repeat every
// six texture sides along x.
constexpr int kDepthInTextures = 3;
constexpr int kRepeatInTextures = 6;
// No race gets near a million laps; a window beyond is not drawn rather than walked to lap by lap.
constexpr float kMaxLaps = 1e6f;
// A window walk steps through at most a few laps of key points.
constexpr int kMaxWalkSteps = 8 * CourseSurface::kMaxKeyPoints;
// The dip of a bounce, in tenths of its strength, by distance from the impact in sub-segments: the dip
// itself, then the rim that rises around it.
constexpr std::array<double, 7> kBounceShape{1.0, 0.7, 0.1, -0.3, -0.4, -0.3, -0.1};

} // namespace

void TerrainStrip::attach(const CourseSurface* surface, int textureSize) {
    mSurface = surface;
    mTextureSize = textureSize;
    mBounceForces.fill({});
    mNbHillVertices = 0;
    mFromKeyPointI = mToKeyPointI = 0;
    mLapsFrom = mLapsTo = 0;
    mPrevFromKeyPointI = mPrevToKeyPointI = -1;
}

bool TerrainStrip::appendSegment(Point from, Point to) {
    const int n = CourseSurface::subSegmentsBetween(from.x, to.x, mSurface->subSegmentWidth());
    if (n < 1)
        return true;
    const CourseSurface::HalfCosine curve(from, to, n);
    const auto depth = static_cast<float>(kDepthInTextures * mTextureSize);
    const auto repeat = static_cast<float>(kRepeatInTextures * mTextureSize);
    Point previous = from;
    for (int j = 1; j <= n; ++j) {
        if (mNbHillVertices + 4 > kMaxHillVertices)
            return false;
        const Point next = curve.at(j);
        // Surface pair, then lower pair: one strip of quads.
        for (int k = 0; k < 2; ++k) {
            const float drop = depth * static_cast<float>(k);
            for (const Point p : {previous, next}) {
                const auto i = std::size_t(mNbHillVertices++);
                mHillVertices[i] = {p.x, p.y - drop};
                mHillTexCoords[i] = {p.x / repeat, static_cast<float>(k)};
            }
        }
        previous = next;
    }
    return true;
}

bool TerrainStrip::resetHillVertices(float left, float right) {
    if (!mSurface)
        return false;
    const CourseSurface& surface = *mSurface;
    const float lenght = surface.lenght();
    const int count = surface.keyPointCount();
    const float lapsLeft = std::floor(left / lenght);
    const float lapsRight = std::floor(right / lenght);
    if (count < 3 || !(lenght > 0) || !(std::abs(lapsLeft) < kMaxLaps) || !(std::abs(lapsRight) < kMaxLaps)) {
        mNbHillVertices = 0;
        return false;
    }
    auto lapX = [&](int i, int lap) { return surface.keyPoint(i).x + static_cast<float>(lap) * lenght; };

    // A window that jumped laps ahead starts its walk at the lap before, which the walk would pass anyway.
    if (static_cast<int>(lapsLeft) - 1 > mLapsFrom) {
        mLapsFrom = static_cast<int>(lapsLeft) - 1;
        mFromKeyPointI = 0;
    }
    if (static_cast<int>(lapsRight) - 1 > mLapsTo) {
        mLapsTo = static_cast<int>(lapsRight) - 1;
        mToKeyPointI = 0;
    }
    // The start never rests on the last key point: the one after it is key point 0 of the next lap.
    for (int step = 0; step < kMaxWalkSteps && lapX(mFromKeyPointI + 1, mLapsFrom) < left; ++step) {
        if (++mFromKeyPointI >= count - 1) {
            mFromKeyPointI = 0;
            ++mLapsFrom;
        }
    }
    for (int step = 0; step < kMaxWalkSteps && lapX(mToKeyPointI, mLapsTo) < right; ++step) {
        if (++mToKeyPointI >= count) {
            mToKeyPointI = 0;
            ++mLapsTo;
        }
    }
    if (mFromKeyPointI == mPrevFromKeyPointI && mToKeyPointI == mPrevToKeyPointI &&
        mLapsFrom == mPrevLapsFrom && mLapsTo == mPrevLapsTo)
        return false;

    mNbHillVertices = 0;
    int i = mFromKeyPointI;
    int lap = mLapsFrom;
    // Segment by segment to the end of the window. The step from the last key point back to key point 0
    // of the next lap runs backwards and adds nothing; the run-up is then drawn again over the lap's end.
    for (int step = 0; step < kMaxWalkSteps && (lap < mLapsTo || (lap == mLapsTo && i < mToKeyPointI));
         ++step) {
        int next = i + 1;
        int nextLap = lap;
        if (next >= count) {
            next = 0;
            ++nextLap;
        }
        if (!appendSegment({lapX(i, lap), surface.keyPoint(i).y},
                           {lapX(next, nextLap), surface.keyPoint(next).y}))
            break;
        i = next;
        lap = nextLap;
    }

    // How far the start moved, in sub-segments of the key points' own x (a wrap moves it back).
    int shift = 0;
    if (mPrevFromKeyPointI >= 0 && mPrevFromKeyPointI < count) {
        const float moved = (surface.keyPoint(mFromKeyPointI).x - surface.keyPoint(mPrevFromKeyPointI).x) /
                            static_cast<float>(surface.subSegmentWidth());
        shift = static_cast<int>(std::clamp(std::floor(moved), -static_cast<float>(kMaxHillVertices),
                                            static_cast<float>(kMaxHillVertices)));
    }
    offsetForces(shift);
    mPrevFromKeyPointI = mFromKeyPointI;
    mPrevToKeyPointI = mToKeyPointI;
    mPrevLapsFrom = mLapsFrom;
    mPrevLapsTo = mLapsTo;
    return true;
}

void TerrainStrip::offsetForces(int shift) {
    if (shift < 0)
        return;
    const int moved = std::min(4 * shift, kMaxHillVertices);
    std::copy(mBounceForces.begin() + moved, mBounceForces.end(), mBounceForces.begin());
    // The entries left behind at the end, and those past the rebuilt strip, carry no bounce of a vertex of
    // theirs: kept, their old displacements would dip whatever vertex comes to stand there.
    std::fill(mBounceForces.end() - moved, mBounceForces.end(), vlVertex2F{});
    std::fill(mBounceForces.begin() + mNbHillVertices, mBounceForces.end(), vlVertex2F{});
    for (int i = 0; i < mNbHillVertices; ++i)
        mHillVertices[std::size_t(i)].y -= mBounceForces[std::size_t(i)].y;
}

void TerrainStrip::bounceAtX(float x, float strength) {
    if (!std::isfinite(x) || !std::isfinite(strength))
        return;
    const float amplitude = std::clamp(strength, kMinBounce, kMaxBounce);
    const auto w = static_cast<float>(mSurface ? mSurface->subSegmentWidth() : 0);
    for (int i = 0; i < mNbHillVertices; ++i) {
        vlVertex2F& force = mBounceForces[std::size_t(i)];
        if (force.y != 0)
            continue;
        const float d = std::abs(mHillVertices[std::size_t(i)].x - x);
        for (std::size_t band = 0; band < kBounceShape.size(); ++band) {
            if (d <= static_cast<float>(band + 1) * w) {
                const auto displacement = static_cast<float>(kBounceShape[band] * amplitude / 10);
                force = {0, displacement};
                mHillVertices[std::size_t(i)].y -= displacement;
                break;
            }
        }
    }
}

void TerrainStrip::updateForces() {
    // A vertex always stands its displacement f below its rest height. It sinks by the start displacement
    // a frame for ten frames, rises over the next eleven to half of it above rest, keeps rising for six
    // more to 3.5 times it above, and then settles by 1.5 points a frame.
    for (int i = 0; i < mNbHillVertices; ++i) {
        vlVertex2F& force = mBounceForces[std::size_t(i)];
        float& f = force.y;
        if (f == 0)
            continue;
        float& y = mHillVertices[std::size_t(i)].y;
        const float t = force.x;
        if (t < 10) {
            const float q = f / (t + 1);
            f += q;
            y -= q;
            force.x += 1;
        } else if (t < 21) {
            float q = f / (21 - t);
            if (t == 20)
                q *= 1.5f;
            f -= q;
            y += q;
            force.x += 1;
        } else if (t < 27) {
            const float q = f / (t - 20);
            f += q;
            y -= q;
            force.x += 1;
        } else if (std::abs(f) < 1.5f) {
            y += f;
            f = 0;
        } else {
            const double step = 1.5 * f / std::abs(static_cast<double>(f));
            y = static_cast<float>(y + step);
            f = static_cast<float>(f - step);
        }
    }
}

void TerrainStrip::reset() {
    for (int i = 0; i < mNbHillVertices; ++i)
        mHillVertices[std::size_t(i)].y += mBounceForces[std::size_t(i)].y;
    mBounceForces.fill({});
    mFromKeyPointI = mToKeyPointI = 0;
    mLapsFrom = mLapsTo = 0;
    // The next window rebuilds whatever it finds.
    mPrevFromKeyPointI = mPrevToKeyPointI = -1;
}
