/*
 * Checks the vertices a draw node builds for dots, segments and polygons, how its buffer grows,
 * and what reaches the screen. Shapes are appended to one buffer, so a vertex's index depends on
 * what was drawn before it. Appended shapes show at the next visit, while vertices edited in place
 * through QVbuffer show only after QVdirty. Calling clear drops the vertices but keeps the
 * capacity.
 */
#include "engine/nodes/VLDrawNode.h"

#include "OnScreenTestSupport.h"

#include <cmath>

namespace {

using VLDrawNodeTest = OnScreenTest;

constexpr vlColor4F kRed{1, 0, 0, 1};
constexpr vlColor4F kWhite{1, 1, 1, 1};
constexpr vlColor4F kNone{0, 0, 0, 0};

// Dividing by the length of a zero-length edge would leave an infinity or a NaN in one of these
// four values.
bool finite(const VLDrawNode::Vertex& v) {
    return std::isfinite(v.vertices.x) && std::isfinite(v.vertices.y) && std::isfinite(v.texCoords.u) &&
           std::isfinite(v.texCoords.v);
}

TEST_F(VLDrawNodeTest, ShapesAppendTheirFixedVertexCounts) {
    const CGPoint square[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    // A dot is two triangles, 6 vertices; a segment is a cap, a body and a cap of 6 each. A
    // polygon of n points takes 3 x (n - 2) for the fill and 6 x n for the ring: 6 + 24 = 30 for
    // the square, 0 + 12 for two points. The ring is counted even with a border width of 0.
    struct Case {
        const char* shape;
        void (*append)(VLDrawNode*, const CGPoint*);
        int vertices;
    } cases[] = {
        {"dot",
         [](VLDrawNode* n, const CGPoint*) {
             n->drawDot({5, 5}, 2, kRed);
         },
         6},
        {"segment",
         [](VLDrawNode* n, const CGPoint*) {
             n->drawSegmentFrom({0, 0}, {10, 0}, 2, kRed);
         },
         18},
        {"filled square", [](VLDrawNode* n, const CGPoint* s) { n->drawPolyWithVerts(s, 4, kRed, 0, kNone); },
         30},
        {"bordered square",
         [](VLDrawNode* n, const CGPoint* s) { n->drawPolyWithVerts(s, 4, kRed, 1, kWhite); }, 30},
        {"two-point polygon: only its ring",
         [](VLDrawNode* n, const CGPoint* s) { n->drawPolyWithVerts(s, 2, kRed, 1, kWhite); }, 12},
        {"one-point polygon: refused",
         [](VLDrawNode* n, const CGPoint* s) { n->drawPolyWithVerts(s, 1, kRed, 0, kNone); }, 0},
        {"no vertices: refused",
         [](VLDrawNode* n, const CGPoint*) { n->drawPolyWithVerts(nullptr, 4, kRed, 0, kNone); }, 0},
    };
    for (const Case& c : cases) {
        // A new node for each case, so the count starts at 0.
        VLDrawNode* node = VLDrawNode::node();
        ASSERT_NE(node, nullptr);
        c.append(node, square);
        EXPECT_EQ(node->bufferCount(), c.vertices) << c.shape;
        // The span covers the vertices in use, not the whole capacity.
        EXPECT_EQ(node->QVbuffer().size(), std::size_t(c.vertices)) << c.shape;
    }
}

TEST_F(VLDrawNodeTest, DotAndSegmentVerticesCarryTheirDistanceVectors) {
    VLDrawNode* node = VLDrawNode::node();
    ASSERT_NE(node, nullptr);
    // Radius 3 around (10, 20) gives the square 7..13 by 17..23. It takes indices 0 to 5, so the
    // segment starts at 6.
    node->drawDot({10, 20}, 3, {1, 0.5f, 0, 1});
    node->drawSegmentFrom({0, 0}, {10, 0}, 2, kRed);
    std::span<const VLDrawNode::Vertex> v = std::as_const(*node).QVbuffer();
    // u and w are the expected texture coordinates, the offset from the shape's centre or axis in
    // units of the radius. A corner at (1, 1) lies outside the unit circle, which is how a square
    // comes out round. Along the segment's body u is 0, so only the distance across it counts.
    struct Expect {
        int index;
        float x, y, u, w;
    } expected[] = {
        {0, 7, 17, -1, -1},   {1, 7, 23, -1, 1},  {2, 13, 23, 1, 1},  {5, 13, 17, 1, -1}, // the dot's square
        {6, 12, -2, 1, -1},   {7, 12, 2, 1, 1},   {8, 10, -2, 0, -1}, // the cap reaching past (10, 0)
        {12, 10, 2, 0, 1},    {13, 0, -2, 0, -1}, {17, 0, 2, 0, 1},   // the body
        {18, -2, -2, -1, -1}, {22, -2, 2, -1, 1},                     // the cap reaching past (0, 0)
    };
    for (const Expect& e : expected) {
        SCOPED_TRACE(e.index);
        EXPECT_FLOAT_EQ(v[e.index].vertices.x, e.x);
        EXPECT_FLOAT_EQ(v[e.index].vertices.y, e.y);
        EXPECT_FLOAT_EQ(v[e.index].texCoords.u, e.u);
        EXPECT_FLOAT_EQ(v[e.index].texCoords.v, e.w);
    }
    // 0.5 x 255 is 127.5, stored as 127.
    EXPECT_EQ(v[0].colors.g, 127) << "components are truncated";
}

TEST_F(VLDrawNodeTest, DegenerateShapesStayFinite) {
    VLDrawNode* node = VLDrawNode::node();
    ASSERT_NE(node, nullptr);
    // Both ends are the same point, so the segment has no direction to take a normal from.
    node->drawSegmentFrom({5, 5}, {5, 5}, 2, kRed);
    const CGPoint repeated[] = {{0, 0}, {0, 0}, {10, 0}, {10, 10}};
    node->drawPolyWithVerts(repeated, 4, kRed, 1, kWhite);
    // The outline turns straight back on itself, where a mitred corner would reach out without
    // limit.
    const CGPoint backAndForth[] = {{0, 0}, {10, 0}, {0, 0}};
    node->drawPolyWithVerts(backAndForth, 3, kRed, 0, kNone);
    // Degenerate shapes still take their full count: 18 for the segment, 30 for four points and 6
    // x 3 + 3 = 21 for three.
    EXPECT_EQ(node->bufferCount(), 18 + 30 + 21);
    for (const VLDrawNode::Vertex& v : std::as_const(*node).QVbuffer())
        ASSERT_TRUE(finite(v));
}

TEST_F(VLDrawNodeTest, CapacityGrowsByItselfOrByTheAppendAndSurvivesClear) {
    VLDrawNode* node = VLDrawNode::node();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->bufferCapacity(), 512u);
    for (int i = 0; i < 86; ++i) // 516 vertices
        node->drawDot({1, 1}, 1, kRed);
    // The buffer grows by its own size or by the size of the append, whichever is larger. 86 dots
    // need 516 vertices, more than 512, and a dot is small, so the capacity doubles.
    EXPECT_EQ(node->bufferCapacity(), 1024u);
    for (int i = 0; i < 86; ++i)
        node->drawDot({1, 1}, 1, kRed);
    // 172 dots need 1032 vertices, just past 1024, so it doubles again.
    EXPECT_EQ(node->bufferCapacity(), 2048u);

    node->clear();
    EXPECT_EQ(node->bufferCount(), 0);
    EXPECT_EQ(node->bufferCapacity(), 2048u);
    node->drawDot({1, 1}, 1, kWhite);
    EXPECT_EQ(node->QVbuffer()[0].colors.g, 255) << "the next append starts at vertex 0";

    VLDrawNode* fresh = VLDrawNode::node();
    ASSERT_NE(fresh, nullptr);
    std::vector<CGPoint> ring(100);
    // 0.0628 is about a hundredth of a full turn, so the 100 points go once round a circle of
    // radius 20.
    for (std::size_t i = 0; i < ring.size(); ++i)
        ring[i] = {std::cos(float(i) * 0.0628f) * 20, std::sin(float(i) * 0.0628f) * 20};
    fresh->drawPolyWithVerts(ring.data(), ring.size(), kRed, 0, kNone); // 894 vertices at once
    // 9 x 100 - 6 = 894 is more than the current 512, so this time the append's size is what is
    // added.
    EXPECT_EQ(fresh->bufferCapacity(), 512u + 894u);
    EXPECT_FALSE(fresh->ensureCapacity(VLDrawNode::kMaxVertices)) << "beyond the limit: refused";
    // A refused request leaves the capacity as it was.
    EXPECT_EQ(fresh->bufferCapacity(), 512u + 894u);
}

TEST_F(VLDrawNodeTest, DrawsFilledShapesAndShowsInPlaceEditsOnlyWhenDirty) {
    VLDrawNode* node = VLDrawNode::node();
    ASSERT_NE(node, nullptr);
    const CGPoint bar[] = {{8, 8}, {24, 8}, {24, 16}, {8, 16}};
    // The bar is drawn first, so its 30 vertices open the buffer; the in-place edit further down
    // counts on that.
    node->drawPolyWithVerts(bar, 4, kRed, 0, kNone);
    node->drawSegmentFrom({8, 40}, {40, 40}, 4, kWhite);
    node->visit();
    std::vector<std::uint8_t> screen = readScreen();
    EXPECT_PRED3(near, at(screen, 16, 12), (Pixel{255, 0, 0, 255}), 2) << "inside the bar";
    EXPECT_PRED3(near, at(screen, 30, 12), (Pixel{0, 0, 0, 255}), 2) << "past its end";
    EXPECT_PRED3(near, at(screen, 24, 40), (Pixel{255, 255, 255, 255}), 2) << "on the segment";
    // The segment ends at x = 40 with radius 4. (42, 40) is 2 away from the end and inside the
    // cap; (43, 43) is about 4.2 away, inside the cap's square but outside its circle.
    EXPECT_PRED3(near, at(screen, 42, 40), (Pixel{255, 255, 255, 255}), 8) << "inside the round cap";
    EXPECT_PRED3(near, at(screen, 43, 43), (Pixel{0, 0, 0, 255}), 8) << "the cap's square corner is cut";

    // Lengthen the bar in place, the way a statistics bar grows: move every vertex right of x = 20.
    for (VLDrawNode::Vertex& v : node->QVbuffer().subspan(0, 30))
        if (v.vertices.x > 20)
            v.vertices.x += 16;
    clearScreen();
    node->visit();
    screen = readScreen();
    // The edit moves the bar's right end from 24 to 40, so (30, 12) lies in the part that only the
    // new vertices cover.
    EXPECT_PRED3(near, at(screen, 30, 12), (Pixel{0, 0, 0, 255}), 2) << "not uploaded without QVdirty";

    node->QVdirty();
    clearScreen();
    node->visit();
    screen = readScreen();
    EXPECT_PRED3(near, at(screen, 30, 12), (Pixel{255, 0, 0, 255}), 2) << "uploaded after QVdirty";

    // No QVdirty is needed here: the count is 0, so the next visit has nothing to draw.
    node->clear();
    clearScreen();
    node->visit();
    screen = readScreen();
    EXPECT_PRED3(near, at(screen, 16, 12), (Pixel{0, 0, 0, 255}), 2) << "old vertices are not drawn";
}

} // namespace
