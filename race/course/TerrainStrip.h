#pragma once

#include "engine/core/base/VLTypes.h"
#include "race/surface/CourseSurface.h"

#include <array>
#include <span>

// The drawn stretch of the water: the key segments that a window of course x covers, sampled into one
// triangle strip (a surface row and a lower edge three texture sides deeper), shifted lap by lap so that
// it wraps from the end of the course to its start, and the bounces running on its vertices. The strip is
// rebuilt only when a key point enters or leaves the window; everything is a fixed array, so nothing is
// allocated per frame. No GL: the terrain draws these arrays.
class TerrainStrip {
public:
    static constexpr int kMaxHillVertices = 1000;
    // The strength of a bounce is held to this range.
    static constexpr float kMinBounce = 20;
    static constexpr float kMaxBounce = 70;

    // The surface is not owned and must outlive the strip's use of it; the texture side sets the depth of
    // the lower edge and the repeat of the texture along x.
    void attach(const CourseSurface* surface, int textureSize);

    // Moves the window to [left, right] in course x. Rebuilds the strip when its first or last key point
    // (or their laps) changed, carrying running bounces along with their water; answers whether it did.
    // A window that is not finite, or beyond a million laps, empties the strip.
    bool resetHillVertices(float left, float right);
    // Moves the bounce entries 4 x shift places to the front, ends those left behind, and lowers the
    // rebuilt vertices by their running displacements. A negative shift does nothing.
    void offsetForces(int shift);
    // Advances every running bounce one frame.
    void updateForces();
    // Starts a dip around x on every vertex not already bouncing; the strength is held to 20..70.
    void bounceAtX(float x, float strength);
    // Ends every bounce (the vertices go back to rest) and starts the stretch and laps afresh.
    void reset();

    std::span<const vlVertex2F> hillVertices() const {
        return {mHillVertices.data(), std::size_t(mNbHillVertices)};
    }
    std::span<const vlTex2F> hillTexCoords() const {
        return {mHillTexCoords.data(), std::size_t(mNbHillVertices)};
    }
    // Every entry, also those past the strip: x is a bounce's age in frames, y its displacement.
    std::span<const vlVertex2F, kMaxHillVertices> bounceForces() const { return mBounceForces; }
    int nbHillVertices() const { return mNbHillVertices; }
    int fromKeyPointI() const { return mFromKeyPointI; }
    int toKeyPointI() const { return mToKeyPointI; }
    int lapsFrom() const { return mLapsFrom; }
    int lapsTo() const { return mLapsTo; }

private:
    // Appends the sub-segments of one key segment; false once the strip is full.
    bool appendSegment(CourseSurface::Point from, CourseSurface::Point to);

    const CourseSurface* mSurface = nullptr;
    int mTextureSize = 256;
    int mFromKeyPointI = 0;
    int mToKeyPointI = 0;
    int mPrevFromKeyPointI = -1;
    int mPrevToKeyPointI = -1;
    int mLapsFrom = 0;
    int mLapsTo = 0;
    // The laps of the last rebuild: a window that moved by whole laps shows other water at the same indices.
    int mPrevLapsFrom = 0;
    int mPrevLapsTo = 0;
    std::array<vlVertex2F, kMaxHillVertices> mHillVertices{};
    std::array<vlVertex2F, kMaxHillVertices> mBounceForces{};
    std::array<vlTex2F, kMaxHillVertices> mHillTexCoords{};
    int mNbHillVertices = 0;
};
