#include "race/course/TerrainStrip.h"

#include "race/surface/TrackData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// A surface of a track on a phone and its strip, the window set by hand.
class TerrainStripTest : public ::testing::Test {
protected:
    void build(int type) {
        TrackData track;
        track.buildTrack(type);
        build(track);
    }

    // Still water whose first twenty segments are 120 points wide: sub-points every 12 points from x = 0.
    void buildGrid() {
        TrackData track;
        track.buildTrack(16);
        for (int key = 2; key <= 20; ++key)
            track.addPoint(key, 120, 146);
        build(track);
    }

    void build(TrackData& track) {
        _surface.generateHillKeyPoints(track, 480);
        _strip.attach(&_surface, 256);
    }

    // The first surface vertex standing at x; -1 when none does.
    int vertexAt(float x) const {
        const auto vertices = _strip.hillVertices();
        for (std::size_t i = 0; i < vertices.size(); i += 4)
            if (vertices[i].x == x)
                return static_cast<int>(i);
        return -1;
    }

    float rest(int i) const { return _surface.getHeightAtX(_strip.hillVertices()[std::size_t(i)].x); }

    CourseSurface _surface;
    TerrainStrip _strip;
};

TEST_F(TerrainStripTest, TheStripCoversTheWindowWithTheSurfaceAndAnEdgeBelow) {
    build(0);
    ASSERT_TRUE(_strip.resetHillVertices(-140, 600));
    const auto vertices = _strip.hillVertices();
    const auto coords = _strip.hillTexCoords();
    ASSERT_GE(vertices.size(), 8u);
    ASSERT_EQ(vertices.size() % 4, 0u);
    EXPECT_LE(vertices.front().x, -140);
    EXPECT_GE(vertices.back().x, 600);
    for (std::size_t i = 0; i < vertices.size(); i += 4) {
        // Surface pair, then the same x 768 points lower; texture rows 0 and 1, repeating every 1536 points.
        EXPECT_EQ(vertices[i + 2].x, vertices[i].x);
        EXPECT_EQ(vertices[i + 2].y, vertices[i].y - 768);
        EXPECT_EQ(vertices[i + 3].y, vertices[i + 1].y - 768);
        EXPECT_EQ(coords[i].v, 0);
        EXPECT_EQ(coords[i + 2].v, 1);
        EXPECT_EQ(coords[i + 1].u, vertices[i + 1].x / 1536);
        // Each quad starts where the last one ended.
        if (i >= 4) {
            EXPECT_EQ(vertices[i].x, vertices[i - 3].x);
        }
    }
    EXPECT_EQ(_strip.fromKeyPointI(), 0);
    // Nothing moved: no rebuild.
    EXPECT_FALSE(_strip.resetHillVertices(-140, 600));
    EXPECT_FALSE(_strip.resetHillVertices(-139, 601));
}

TEST_F(TerrainStripTest, LapAfterLapTheStripStandsOnTheWaterHeights) {
    build(3);
    const float lenght = _surface.lenght();
    for (float camera = 0; camera < 2.5f * lenght; camera += 173) {
        _strip.resetHillVertices(camera - 150, camera + 500);
        const auto vertices = _strip.hillVertices();
        ASSERT_FALSE(vertices.empty()) << camera;
        EXPECT_LE(vertices.front().x, camera - 150);
        EXPECT_GE(vertices.back().x, camera + 500);
        for (std::size_t i = 0; i < vertices.size(); i += 4)
            ASSERT_NEAR(vertices[i + 1].y, _surface.getHeightAtX(vertices[i + 1].x), 0.05) << camera;
    }
    EXPECT_EQ(_strip.lapsFrom(), 2);
}

// A window a whole lap further on has the same key points at its ends: the strip must still move there.
TEST_F(TerrainStripTest, AWindowWholeLapsOnIsRebuiltThere) {
    build(0);
    const float lenght = _surface.lenght();
    ASSERT_TRUE(_strip.resetHillVertices(1000, 1600));
    const int from = _strip.fromKeyPointI(), to = _strip.toKeyPointI();
    const float first = _strip.hillVertices().front().x;
    ASSERT_TRUE(_strip.resetHillVertices(1000 + lenght, 1600 + lenght));
    EXPECT_EQ(_strip.fromKeyPointI(), from);
    EXPECT_EQ(_strip.toKeyPointI(), to);
    EXPECT_EQ(_strip.lapsFrom(), 1);
    EXPECT_FLOAT_EQ(_strip.hillVertices().front().x, first + lenght);
}

TEST_F(TerrainStripTest, TheStripStopsAtItsCap) {
    build(3);
    // Three thousand points of window: more sub-segments than the strip holds.
    ASSERT_TRUE(_strip.resetHillVertices(0, 3000));
    EXPECT_EQ(_strip.nbHillVertices(), TerrainStrip::kMaxHillVertices);
}

TEST_F(TerrainStripTest, StrengthIsHeldBetweenTwentyAndSeventy) {
    buildGrid();
    _strip.resetHillVertices(0, 400);
    struct Case {
        float strength;
        float dip;
    };
    for (const Case c : {Case{5, 2}, Case{20, 2}, Case{40, 4}, Case{70, 7}, Case{100, 7}}) {
        _strip.reset();
        _strip.resetHillVertices(0, 400);
        const int i = vertexAt(120);
        ASSERT_GE(i, 0);
        _strip.bounceAtX(120, c.strength);
        EXPECT_EQ(_strip.bounceForces()[std::size_t(i)].y, c.dip) << c.strength;
        EXPECT_EQ(_strip.hillVertices()[std::size_t(i)].y, 146 - c.dip) << c.strength;
        // The lower edge at that x dips with it.
        EXPECT_EQ(_strip.hillVertices()[std::size_t(i + 2)].y, 146 - 768 - c.dip) << c.strength;
    }
}

TEST_F(TerrainStripTest, ABounceDipsAroundItsXAndRaisesARim) {
    buildGrid();
    _strip.resetHillVertices(0, 400);
    _strip.bounceAtX(120, 40);
    struct Case {
        float x;
        float dip;
    };
    // Sub-segments of 12 points: the dip, then the rim, band by band.
    for (const Case c : {Case{120, 4}, Case{108, 4}, Case{96, 2.8f}, Case{84, 0.4f}, Case{72, -1.2f},
                         Case{60, -1.6f}, Case{48, -1.2f}, Case{36, -0.4f}, Case{24, 0}, Case{216, 0}}) {
        const int i = vertexAt(c.x);
        ASSERT_GE(i, 0) << c.x;
        EXPECT_FLOAT_EQ(_strip.bounceForces()[std::size_t(i)].y, c.dip) << c.x;
    }
    // A vertex still bouncing is left alone by a second bounce.
    const int i = vertexAt(120);
    _strip.bounceAtX(120, 70);
    EXPECT_EQ(_strip.bounceForces()[std::size_t(i)].y, 4);
}

TEST_F(TerrainStripTest, ABounceOfTwoSinksRisesAndSettles) {
    buildGrid();
    _strip.resetHillVertices(0, 400);
    const int i = vertexAt(120);
    _strip.bounceAtX(120, 20); // a start displacement of 2
    auto below = [&] { return rest(i) - _strip.hillVertices()[std::size_t(i)].y; };
    struct Stop {
        int frames;
        float below;
    };
    int frame = 0;
    for (const Stop stop : {Stop{10, 22}, Stop{21, -1}, Stop{27, -7}, Stop{31, -1}, Stop{32, 0}}) {
        while (frame < stop.frames) {
            _strip.updateForces();
            ++frame;
        }
        EXPECT_NEAR(below(), stop.below, 1e-4) << "after " << stop.frames << " frames";
    }
    EXPECT_EQ(_strip.bounceForces()[std::size_t(i)].y, 0) << "over";
    EXPECT_EQ(_strip.hillVertices()[std::size_t(i)].y, 146);
}

TEST_F(TerrainStripTest, RunningBouncesStayWithTheirWaterWhenTheStripMoves) {
    buildGrid();
    _strip.resetHillVertices(-100, 1000);
    _strip.bounceAtX(504, 40);
    _strip.updateForces();
    const float dip = _strip.bounceForces()[std::size_t(vertexAt(504))].y;
    ASSERT_GT(dip, 4);
    // Two key points leave the window on the left.
    ASSERT_TRUE(_strip.resetHillVertices(200, 1000));
    ASSERT_EQ(_strip.fromKeyPointI(), 2);
    const int i = vertexAt(504);
    ASSERT_GE(i, 0);
    EXPECT_EQ(_strip.bounceForces()[std::size_t(i)].y, dip);
    EXPECT_FLOAT_EQ(_strip.hillVertices()[std::size_t(i)].y, 146 - dip);
}

// The entries left behind by a shift carry nothing: a bounce at the very end of a full strip must not
// reappear on the vertices that come to stand there.
TEST_F(TerrainStripTest, AShiftLeavesNoStaleBouncesBehind) {
    build(3);
    ASSERT_TRUE(_strip.resetHillVertices(0, 3000));
    ASSERT_EQ(_strip.nbHillVertices(), TerrainStrip::kMaxHillVertices);
    _strip.bounceAtX(_strip.hillVertices().back().x, 70);
    const auto forces = _strip.bounceForces();
    ASSERT_NE(forces[999].y, 0);
    const float last = forces[999].y;
    _strip.offsetForces(2);
    for (std::size_t i = 992; i < 1000; ++i)
        EXPECT_EQ(forces[i].y, 0) << i;
    EXPECT_EQ(forces[991].y, last) << "moved eight places to the front";
    // A negative shift changes nothing.
    const auto before = std::vector<vlVertex2F>(forces.begin(), forces.end());
    _strip.offsetForces(-3);
    for (std::size_t i = 0; i < 1000; ++i)
        EXPECT_EQ(forces[i].y, before[i].y);
}

TEST_F(TerrainStripTest, WindowsOfAnyValueNeverLeaveTheArrays) {
    build(3);
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float left, right;
    };
    for (const Case c : {Case{nan, 100}, Case{0, inf}, Case{-inf, 0}, Case{1e30f, 2e30f}, Case{-1e30f, 0},
                         Case{5e9f, 5e9f + 900}, Case{100, -100}}) {
        _strip.resetHillVertices(c.left, c.right);
        EXPECT_LE(_strip.nbHillVertices(), TerrainStrip::kMaxHillVertices);
        EXPECT_GE(_strip.fromKeyPointI(), 0);
        EXPECT_LT(_strip.fromKeyPointI(), _surface.keyPointCount());
        EXPECT_LT(_strip.toKeyPointI(), _surface.keyPointCount());
        _strip.bounceAtX(nan, 40);
        _strip.bounceAtX(c.left, nan);
        _strip.updateForces();
    }
    // A window far into a race is found without walking every lap before it.
    _strip.reset();
    const float far = 4000 * _surface.lenght() + 300;
    ASSERT_TRUE(_strip.resetHillVertices(far, far + 800));
    EXPECT_EQ(_strip.lapsFrom(), 4000);
    EXPECT_NEAR(_strip.hillVertices()[1].y, _surface.getHeightAtX(300), 0.5);
}

} // namespace
