#pragma once

#include <array>
#include <string>

// A colour of the course data, four floats from 0 to 1; laid out as the engine's vlColor4F.
struct CourseColor {
    float r = 0, g = 0, b = 0, a = 0;
    friend constexpr bool operator==(CourseColor x, CourseColor y) {
        return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
    }
};

// The two tile maps of a course, laid end to end along it.
struct TrackTileMaps {
    const char* first;
    const char* second;
};

// Everything the game knows about one course besides its tile maps and decoration, as plain data: the
// bumps of its water surface and the key-point count, its wave colours and the colour orders of its
// water stripes and its sky, and the bump cursor that the surface consumes while it lays out its key
// points. Track types 0-15 are the racing tracks (four per boat class), 16 a track of no class, 17-22 the
// licence-test courses, 23 the intro race and 24 the practice race; every other type gets the fallbacks
// (101 key points, no bumps, no orders, zero colours).
//
// The arrays are fixed. Adds past their end are refused and reads outside them answer nothing (key index
// -1, zero sizes, zero colours); each such call answers false or reports through `inRange` so that the
// caller can say so. No dependency at all: the asset generator and the coin placement link it as well.
class TrackData {
public:
    static constexpr int kMaxBumps = 50;
    static constexpr int kWaveColorCount = 16;
    static constexpr int kMaxOrders = 25;
    static constexpr int kMaxKeyPoints = 101;
    static constexpr int kTrackTypeCount = 25;
    // The name of type 21, and of every type outside 0-24: it is shown unlocalised.
    static constexpr const char* kNoTrackName = "NO TRACKS";
    static constexpr const char* kDefaultMusic = "WKL_tune_1.m4a";
    // The course of the credits race: no bumps, and the tile maps of the fallbacks.
    static constexpr int kCreditsTrack = 25;
    // The course under the fallback tile maps, whose looks a course on them borrows.
    static constexpr int kFallbackMapsTrack = 4;

    // ---- Per-type lookups, without building a course

    // The display name's localisation key; "NO TRACKS" for type 21 and for types outside 0-24.
    static const char* nameKeyForType(int type);
    // 1 for types 0-3, 2 for 4-7, 4 for 8-11, 8 for 12-15, 0 for every other value.
    static int rozaClassForTrack(int type);
    // The tune of the type; "WKL_tune_1.m4a" for every type without one of its own.
    static const char* getMusicForTrack(int type);
    // The course's pair of tile maps; "sunset1.tmx" and "sunset2.tmx" outside 0-24.
    static TrackTileMaps tileMapsForTrack(int type);
    // The course whose looks (wave colours and orders, sky orders, the sky's decorations) the type wears:
    // itself for 0-24; the credits course runs on Sunset Islands B's maps and wears that track's water and
    // sky, where nothing of its own would leave it black under black. -1 for every other type.
    static int lookOfTrack(int type);

    // ---- The course of one type

    // Sets the bump cursor to 0.
    void reset() { mCurrentPoint = 0; }
    void buildTrack(int type);
    void buildWaveColors(int type);
    void buildSkyColors(int type);

    // Appends a bump (key index, width, height); false, and nothing changes, once the list is full.
    bool addPoint(int keyIndex, float width, float height);
    // The bump under the cursor: its key index (-1 once the cursor has left the list) and its size.
    int getCurrentTrackBumpLocation() const;
    float getCurrentBumpWidth() const;
    float getCurrentBumpHeight() const;
    // Advances the cursor, at most to one past the list.
    void nextPoint();
    int currentPoint() const { return mCurrentPoint; }
    int getKeyPointsNumber() const { return mKeyPointsNumber; }
    float getBumpsNumber() const { return static_cast<float>(mBumbsNumber); }
    int getName() const { return mName; }

    // Wave colour n (0-15); zero outside.
    CourseColor getWaveColor(int n) const;
    static bool waveColorInRange(int n) { return n >= 0 && n < kWaveColorCount; }

    // Append an order; false, and nothing changes, once the list is full.
    bool addWaveOrder(CourseColor from, CourseColor to, int width, int lines, int increase);
    bool addSkyOrder(CourseColor from, CourseColor to, int width, int lines, int increase);
    int getWaveOrdersNumber() const { return mWaveOrdersNumber; }
    int getSkyOrdersNumber() const { return mSkyOrdersNumber; }
    // The order's field; 0 for an index that is not an order.
    int getWaveOrderWidth(int order) const;
    int getWaveOrderLines(int order) const;
    int getWaveOrderIncrease(int order) const;
    int getSkyOrderWidth(int order) const;
    int getSkyOrderLines(int order) const;
    int getSkyOrderIncrease(int order) const;
    // Band `line` of the order: its start colour moved line/lines of the way to its end colour, alpha 1.
    // Opaque black for an index that is not an order; the start colour for an order of no lines.
    CourseColor getWaveOrderColor(int order, int line) const;
    CourseColor getSkyOrderColor(int order, int line) const;
    // The band counts summed over the list; 0 for an empty list.
    int getTotalWaveLines() const;
    int getTotalSkyLines() const;

private:
    // One list of colour orders, index-parallel as the course keeps them: `mOrders.ColorFrom` is the sky's
    // start colours, `mWaveOrders.ColorFrom` the waves'.
    struct Orders {
        std::array<CourseColor, kMaxOrders> ColorFrom{};
        std::array<CourseColor, kMaxOrders> ColorTo{};
        std::array<int, kMaxOrders> LineWidth{};
        std::array<int, kMaxOrders> Lines{};
        std::array<int, kMaxOrders> Increase{};
    };
    static bool add(Orders& orders, int& count, CourseColor from, CourseColor to, int width, int lines,
                    int increase);
    static int field(const std::array<int, kMaxOrders>& values, int count, int order);
    static CourseColor color(const Orders& orders, int count, int order, int line);
    static int totalLines(const Orders& orders, int count);
    bool cursorInList() const { return mCurrentPoint >= 0 && mCurrentPoint < kMaxBumps; }

    int mName = 0;
    // Entry i: key index (stored as a float), width from the previous key point, height; phone points.
    std::array<std::array<float, 3>, kMaxBumps> mTrackPoints{};
    std::array<CourseColor, kWaveColorCount> mWaveColors{};
    int mCurrentPoint = 0;
    int mBumbsNumber = 0;
    int mKeyPointsNumber = 0;
    Orders mOrders;
    int mSkyOrdersNumber = 0;
    Orders mWaveOrders;
    int mWaveOrdersNumber = 0;
};
