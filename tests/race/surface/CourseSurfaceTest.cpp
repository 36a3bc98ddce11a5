/*
 * Lays courses out as key points and checks the water height read back at any x. A TrackData
 * builds a course by type, generateHillKeyPoints turns it into key points, and getHeightAtX joins
 * these with half cosines, repeating the lap past its end and giving still water before the start.
 * Layout uses up the track's bumps, so each surface needs a freshly built track. The fast lookup
 * is held bit for bit to referenceHeightAtX, a plain walk over the same key points.
 */
#include "race/surface/CourseSurface.h"

#include "race/course/HeightReference.h"
#include "race/surface/TrackData.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

using Point = CourseSurface::Point;

// The screen width sets the run-up: key point 0 lies two screens before the start line, at -960 on
// the phone.
constexpr int kPhoneScreen = 480;
constexpr int kTabletScreen = 1024;

// Builds a new track on each call, since a layout consumes the bumps and a second one from the
// same track would come out flat.
CourseSurface surfaceOf(int type, bool tablet = false) {
    TrackData track;
    track.reset();
    track.buildTrack(type);
    CourseSurface surface(tablet);
    surface.generateHillKeyPoints(track, tablet ? kTabletScreen : kPhoneScreen);
    return surface;
}

// Compares bytes because == would accept 0 and -0 as equal and would reject two identical NaNs.
bool sameBits(float a, float b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(CourseSurfaceTest, LapLengthsOfEveryTrackOnPhoneAndDoubledOnTablet) {
    constexpr std::array<float, TrackData::kTrackTypeCount> kLengths{
        13040, 13120, 11430, 24430, 16120, 12120, 17920, 19640, 18740, 16400, 16360, 18760, 16880,
        18880, 18200, 17080, 16120, 16120, 16600, 16600, 16680, 16920, 16300, 11750, 11790};
    for (int type = 0; type < TrackData::kTrackTypeCount; ++type) {
        EXPECT_EQ(surfaceOf(type).lenght(), kLengths[std::size_t(type)]) << "track " << type;
        EXPECT_EQ(surfaceOf(type, true).lenght(), 2 * kLengths[std::size_t(type)]) << "track " << type;
    }
    // A type with no course of its own is flat over 101 key points.
    EXPECT_EQ(surfaceOf(25).lenght(), 99 * 160.0f + 280);
    EXPECT_EQ(surfaceOf(-1).keyPointCount(), 101);
}

TEST(CourseSurfaceTest, KeyPointsStartWithTheRunUpAndEndOnTheLapLength) {
    const CourseSurface surface = surfaceOf(3);
    ASSERT_EQ(surface.keyPointCount(), 101);
    EXPECT_EQ(surface.keyPoint(0), (Point{-2.0f * kPhoneScreen, 146}));
    EXPECT_EQ(surface.keyPoint(1), (Point{0, 146}));
    EXPECT_EQ(surface.keyPoint(100), (Point{surface.lenght(), 146}));
    // The bump at key index 22 rises 600 points further on to 440.
    EXPECT_EQ(surface.keyPoint(22).y, 440);
    EXPECT_EQ(surface.keyPoint(22).x - surface.keyPoint(21).x, 600);
}

// Track 0 measures 13040 on the first layout and 78 x 160 + 280 = 12760 on the second, so its
// bumps account for 280 of the lap.
TEST(CourseSurfaceTest, ASecondSurfaceOnAnUnresetTrackFindsTheBumpsUsedUp) {
    TrackData track;
    track.buildTrack(0);
    CourseSurface first, second;
    first.generateHillKeyPoints(track, kPhoneScreen);
    second.generateHillKeyPoints(track, kPhoneScreen);
    EXPECT_EQ(first.lenght(), 13040);
    EXPECT_EQ(second.lenght(), 78 * 160.0f + 280) << "flat";
}

TEST(CourseSurfaceTest, StillWaterAtTheStartLineTheLapEndAndBeforeTheStart) {
    for (int type = 0; type < TrackData::kTrackTypeCount; ++type)
        for (bool tablet : {false, true}) {
            const CourseSurface surface = surfaceOf(type, tablet);
            // Heights double on the tablet just as lengths do. The x values below include three
            // whole laps, which must wrap back to the start line, and negative ones, which do not
            // wrap into the course.
            const float h0 = tablet ? 292 : 146;
            for (float x :
                 {0.0f, surface.lenght(), 3 * surface.lenght(), -1.0f, -500.0f, -surface.lenght(), -1e6f})
                EXPECT_EQ(surface.getHeightAtX(x), h0) << "track " << type << " at " << x;
        }
}

TEST(CourseSurfaceTest, TrackSixteenIsFlatEverywhere) {
    const CourseSurface surface = surfaceOf(16);
    EXPECT_EQ(surface.lenght(), 16120);
    for (float x = -2000; x < 2 * 16120; x += 37.5f)
        ASSERT_EQ(surface.getHeightAtX(x), 146) << x;
    EXPECT_EQ(surface.getHeightAtX(16120.0f * 3 + 5), 146);
}

TEST(CourseSurfaceTest, AHalfCosineJoinsTwoKeyPoints) {
    // Track 0's bump at key index 70: 300 points from still water up to 240.
    const CourseSurface surface = surfaceOf(0);
    const Point from = surface.keyPoint(69);
    const Point to = surface.keyPoint(70);
    ASSERT_EQ(from.y, 146);
    ASSERT_EQ(to, (Point{from.x + 300, 240}));
    // 300 points at 12 each make 25 sub-segments. Halfway along, the half cosine stands at the
    // mean of both ends, (146 + 240) / 2 = 193.
    EXPECT_EQ(CourseSurface::subSegmentsBetween(from.x, to.x, 12), 25);
    EXPECT_FLOAT_EQ(surface.getHeightAtX(from.x + 150), 193);
    EXPECT_FLOAT_EQ(surface.getHeightAtX(to.x), 240);
    // Sub-point 0 is the key point itself; the last is the next key point.
    const CourseSurface::HalfCosine curve(from, to, 25);
    EXPECT_EQ(curve.at(0), from);
    EXPECT_NEAR(curve.at(25).y, 240, 1e-4);
}

TEST(CourseSurfaceTest, ASegmentNarrowerThanASubSegmentKeepsItsStartHeight) {
    TrackData track;
    track.buildTrack(16);
    // The point has to be added after buildTrack and before the layout that reads it. Track 16 is
    // otherwise flat, so key point 9 is still water and the step up to 300 is the one change.
    track.addPoint(10, 5, 300); // five points wide, up to 300
    CourseSurface surface;
    surface.generateHillKeyPoints(track, kPhoneScreen);
    const Point from = surface.keyPoint(9);
    ASSERT_EQ(surface.keyPoint(10), (Point{from.x + 5, 300}));
    for (float dx : {0.5f, 2.5f, 4.99f})
        EXPECT_EQ(surface.getHeightAtX(from.x + dx), from.y) << dx;
    // The count is cut down to whole sub-segments and never goes below 0, even when the end lies
    // before the start. At 0 there is no curve to divide, which is why the height stays at the
    // segment's start.
    EXPECT_EQ(CourseSurface::subSegmentsBetween(0, 11.99f, 12), 0);
    EXPECT_EQ(CourseSurface::subSegmentsBetween(0, -50, 12), 0);
}

// Every key point, every sub-point, points between them and far outside the lap: the same bits as the walk.
TEST(CourseSurfaceTest, HeightsMatchThePlainWalkToTheBit) {
    for (int type = 0; type < TrackData::kTrackTypeCount; ++type)
        for (bool tablet : {false, true}) {
            const CourseSurface surface = surfaceOf(type, tablet);
            const int sub = surface.subSegmentWidth();
            std::vector<float> xs;
            for (int i = 0; i + 1 < surface.keyPointCount(); ++i) {
                const Point p0 = surface.keyPoint(i), p1 = surface.keyPoint(i + 1);
                const int n = CourseSurface::subSegmentsBetween(p0.x, p1.x, sub);
                // Key points go in before this check, so segments too narrow for a curve are still
                // compared at their start.
                xs.push_back(p0.x);
                if (n < 1)
                    continue;
                const CourseSurface::HalfCosine curve(p0, p1, n);
                // Each sub-point is tried with the nearest float on either side, where a lookup
                // that picks its sub-segment by division could land one off from the walk, and
                // with a point 0.37 of a step back, inside the sub-segment.
                for (int j = 1; j <= n; ++j)
                    for (float x : {curve.xAt(j), std::nextafter(curve.xAt(j), -1e9f),
                                    std::nextafter(curve.xAt(j), 1e9f), curve.xAt(j) - 0.37f * curve.dx()})
                        xs.push_back(x);
            }
            for (float x = -3 * surface.lenght(); x < 4 * surface.lenght(); x += 97.3f)
                xs.push_back(x);
            for (float x : xs) {
                const float fast = surface.getHeightAtX(x);
                const float walk = referenceHeightAtX(surface, x);
                ASSERT_TRUE(sameBits(fast, walk)) << "track " << type << (tablet ? " tablet" : " phone")
                                                  << " x " << x << ": " << fast << " vs " << walk;
            }
        }
}

TEST(CourseSurfaceTest, AnyXAnswersAHeightWithoutLeavingTheKeyPoints) {
    const CourseSurface surface = surfaceOf(3);
    const float inf = std::numeric_limits<float>::infinity();
    // These values have no usable place on the lap or lose all precision when wrapped, so only the
    // range is checked: 70 to 440, with 440 the top of the bump at key index 22.
    for (float x : {std::numeric_limits<float>::quiet_NaN(), inf, -inf, 1e30f, -1e30f,
                    std::numeric_limits<float>::max(), std::numeric_limits<float>::lowest(),
                    std::numeric_limits<float>::denorm_min()}) {
        const float h = surface.getHeightAtX(x);
        EXPECT_TRUE(std::isfinite(h)) << x;
        EXPECT_GE(h, 70) << x;
        EXPECT_LE(h, 440) << x;
    }
    EXPECT_EQ(surface.getHeightAtX(std::numeric_limits<float>::quiet_NaN()), 146);
    // A surface never laid out is still water.
    EXPECT_EQ(CourseSurface(true).getHeightAtX(100), 292);
}

TEST(CourseSurfaceTest, TheOutlineRunsThroughEveryKeyPointTwice) {
    const CourseSurface surface = surfaceOf(3);
    std::vector<Point> outline(5000);
    // The run-up and lap cover 960 + 24430 points, about 2116 steps of 12, plus a repeated point
    // at each join; that fits the bounds below and leaves the 5000 buffer unfilled.
    const int count = surface.generateBorderVertices(outline);
    EXPECT_GT(count, 2000);
    EXPECT_LT(count, 2300);
    EXPECT_EQ(outline[0], surface.keyPoint(0));
    EXPECT_EQ(outline[std::size_t(count - 1)].x, surface.lenght());
    // Each key point from 1 to 99 ends one segment (as its last sub-point, up to rounding) and starts the
    // next.
    int repeated = 0;
    // Neighbouring sub-points lie about 12 apart, so a gap under 0.01 in both x and y marks a join
    // between segments. The 101 key points have 99 inner ones, hence 99 repeats.
    for (int i = 1; i < count; ++i)
        repeated += std::abs(outline[std::size_t(i)].x - outline[std::size_t(i - 1)].x) < 0.01f &&
                    std::abs(outline[std::size_t(i)].y - outline[std::size_t(i - 1)].y) < 0.01f;
    EXPECT_EQ(repeated, 99);
    // A short buffer is filled and no further.
    std::array<Point, 10> few{};
    EXPECT_EQ(surface.generateBorderVertices(few), 10);
}

} // namespace
