#include "engine/core/base/VLPointMath.h"

#include <gtest/gtest.h>
#include <numbers>
#include <vector>

namespace {

TEST(VLPointMathTest, NextPOTRoundsUpToAPowerOfTwo) {
    const std::pair<std::uint32_t, std::uint32_t> cases[] = {{0, 0}, {1, 1},       {2, 2},      {3, 4},
                                                             {5, 8}, {1024, 1024}, {1025, 2048}};
    for (auto [in, out] : cases)
        EXPECT_EQ(vlNextPOT(in), out) << in;
}

TEST(VLPointMathTest, ClampfTakesItsBoundsInEitherOrder) {
    struct Case {
        float value, a, b, expected;
    };
    for (const Case& c : {Case{5, 10, 0, 5}, Case{-1, 10, 0, 0}, Case{11, 10, 0, 10}, Case{10, 0, 10, 10}})
        EXPECT_EQ(vlClampf(c.value, c.a, c.b), c.expected) << c.value << " in " << c.a << ".." << c.b;
}

TEST(VLPointMathTest, RotationAndInterpolation) {
    const CGPoint rotated = vlPointRotateByAngle({1, 0}, {0, 0}, std::numbers::pi_v<float> / 2);
    EXPECT_NEAR(rotated.x, 0, 1e-6);
    EXPECT_NEAR(rotated.y, 1, 1e-6);
    const CGPoint aroundPivot = vlPointRotateByAngle({2, 1}, {1, 1}, std::numbers::pi_v<float>);
    EXPECT_NEAR(aroundPivot.x, 0, 1e-6);
    EXPECT_NEAR(aroundPivot.y, 1, 1e-6);
    EXPECT_EQ(vlPointLerp({0, 0}, {10, 20}, 0.25f), (CGPoint{2.5f, 5}));
    EXPECT_FLOAT_EQ(vlPointDistance({1, 1}, {4, 5}), 5);
}

TEST(VLPointMathTest, LineIntersection) {
    float s = 0, t = 0;
    ASSERT_TRUE(vlPointLineIntersect({0, 0}, {2, 2}, {0, 2}, {2, 0}, &s, &t));
    EXPECT_FLOAT_EQ(s, 0.5f);
    EXPECT_FLOAT_EQ(t, 0.5f);
    EXPECT_FALSE(vlPointLineIntersect({0, 0}, {1, 0}, {0, 1}, {1, 1}, &s, &t)) << "parallel";
    EXPECT_TRUE(vlPointLineIntersect({0, 0}, {1, 0}, {2, 0}, {3, 0}, &s, &t)) << "coinciding";
    EXPECT_FALSE(vlPointLineIntersect({1, 1}, {1, 1}, {0, 2}, {2, 0}, &s, &t)) << "degenerate";

    ASSERT_TRUE(vlVertexLineIntersect(0, 0, 4, 0, 1, -1, 1, 1, &t));
    EXPECT_FLOAT_EQ(t, 0.25f);
    EXPECT_FALSE(vlVertexLineIntersect(0, 0, 4, 0, 0, 1, 4, 1, &t));
}

TEST(VLPointMathTest, LineToPolygonGivesAnUntwistedBand) {
    const std::vector<CGPoint> points = {{0, 0}, {10, 0}, {20, 0}};
    std::vector<vlVertex2F> vertices(6);
    vlVertexLineToPolygon(points, 2, vertices, 0, 3);
    const float expected[6][2] = {{0, -1}, {0, 1}, {10, -1}, {10, 1}, {20, -1}, {20, 1}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(vertices[i].x, expected[i][0], 1e-5) << i;
        EXPECT_NEAR(vertices[i].y, expected[i][1], 1e-5) << i;
    }
    std::vector<vlVertex2F> tooFew(4);
    vlVertexLineToPolygon(points, 2, tooFew, 0, 3);
    EXPECT_EQ(tooFew[0].x, 0) << "nothing is written past a short buffer";
}

TEST(VLPointMathTest, AffineToGLMatrixPlacesTheSixValues) {
    float m[16];
    vlAffineToGLMatrix({2, 3, 4, 5, 6, 7}, m);
    const float expected[16] = {2, 3, 0, 0, 4, 5, 0, 0, 0, 0, 1, 0, 6, 7, 0, 1};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(m[i], expected[i]) << i;
}

} // namespace
