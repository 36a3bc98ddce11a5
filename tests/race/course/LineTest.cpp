#include "race/course/Line.h"

#include "CourseTestSupport.h"
#include "engine/nodes/VLSpriteBatchNode.h"
#include "engine/nodes/VLSpriteFrame.h"
#include "engine/nodes/VLSpriteFrameCache.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Random.h"
#include "race/course/SpriteDeco.h"

#include <cmath>

namespace {

class LineTest : public CourseTest {
protected:
    void SetUp() override {
        CourseTest::SetUp();
        SpriteDeco::preloadTextures();
    }
    void TearDown() override {
        Line::ClearBatchNode();
        CourseTest::TearDown();
    }

    // How far a point lies from the straight line through a and b.
    static float offLine(CGPoint p, CGPoint a, CGPoint b) {
        const float dx = b.x - a.x, dy = b.y - a.y;
        return std::abs(dy * (p.x - a.x) - dx * (p.y - a.y)) / std::hypot(dx, dy);
    }
};

// A bolt bends once every 6 points of its length: 6 points or less is one bend, one segment; coinciding ends
// make no bolt at all; and over its last 5 per cent the bends are pulled back onto the straight line.
TEST_F(LineTest, BoltsBendEverySixPointsAndEndNearTheirLine) {
    platform::Random random(11);
    for (const CGPoint dest : {CGPoint{6, 0}, CGPoint{3, 4}, CGPoint{0, -1}}) {
        const Line::Bolt bolt = Line::boltPoints({0, 0}, dest, random);
        ASSERT_EQ(bolt.size(), 1u) << dest.x << ", " << dest.y;
        EXPECT_EQ(bolt[0].a, (CGPoint{0, 0}));
    }
    EXPECT_EQ(Line::boltPoints({0, 0}, {7, 0}, random).size(), 2u);
    EXPECT_TRUE(Line::boltPoints({50, 60}, {50, 60}, random).empty());

    const CGPoint a{200, 320}, b{230, 70};
    for (int run = 0; run < 20; ++run) {
        const Line::Bolt bolt = Line::boltPoints(a, b, random);
        ASSERT_GE(bolt.size(), 30u);
        // How far along the line the last bend is: past 0.95 its sway is cut to 20 x what is left of it.
        const CGPoint last = bolt.back().b;
        const float along = ((last.x - a.x) * (b.x - a.x) + (last.y - a.y) * (b.y - a.y)) /
                            ((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y));
        EXPECT_LE(offLine(last, a, b), Line::kSway * 20 * std::max(0.0f, 1 - along) + 0.5f) << "run " << run;
        for (std::size_t i = 1; i < bolt.size(); ++i)
            ASSERT_EQ(bolt[i].a, bolt[i - 1].b) << "the segments join";
    }
}

// Two bends at one place give no segment (its caps would have no direction), and the bolt goes on from there.
TEST_F(LineTest, RepeatedBendsLeaveNoEmptySegment) {
    const float positions[] = {0, 0.5f, 0.5f, 1};
    const float sways[] = {10, 40, -30};
    const Line::Bolt bolt = Line::boltThrough({0, 0}, {0, -100}, positions, sways);
    ASSERT_EQ(bolt.size(), 2u);
    EXPECT_EQ(bolt[1].a, bolt[0].b);
    for (const Line::Segment& segment : bolt)
        EXPECT_NE(segment.a, segment.b);
    EXPECT_EQ(Line::lineWith({4, 4}, {4, 4}, 0.08f), nullptr);
}

// Branches leave from the starts of main segments towards 30 degrees either side of the end; a main bolt
// without segments has none, whatever the count asked.
TEST_F(LineTest, BranchesLeaveTheMainBoltOnlyWhenItHasSegments) {
    platform::Random random(5);
    const CGPoint source{200, 320}, dest{210, 80};
    const std::vector<Line::Bolt> bolts = Line::lightningBoltPoints(source, dest, 3, random);
    ASSERT_EQ(bolts.size(), 4u);
    const Line::Bolt& main = bolts[0];
    for (std::size_t i = 1; i < bolts.size(); ++i) {
        ASSERT_FALSE(bolts[i].empty());
        const CGPoint start = bolts[i].front().a;
        EXPECT_TRUE(
            std::any_of(main.begin(), main.end(), [&](const Line::Segment& s) { return s.a == start; }));
    }
    EXPECT_EQ(Line::lightningBoltPoints(source, source, 3, random).size(), 1u);
    EXPECT_TRUE(Line::lightningBoltPoints(source, source, 3, random)[0].empty());
    EXPECT_EQ(Line::lightningBoltPoints(source, dest, 0, random).size(), 1u);
}

// A segment: the body stretched from a to b, a cap centred on each end facing out, colour and opacity passed
// on to all three; the segment's own sprite shows the fog frame at (0, 0), its own look untouched by them.
TEST_F(LineTest, ASegmentIsABodyBetweenTwoCaps) {
    RefPtr<Line> line = Line::lineWith({10, 20}, {10, 120}, 0.08f);
    ASSERT_TRUE(line && line->body() && line->side1() && line->side2());
    VLSpriteFrame* fog = VLSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(Line::kFogFrame);
    ASSERT_TRUE(fog);
    EXPECT_EQ(line->texture(), line->body()->texture()) << "one sheet: the segment goes in the bolts' batch";
    EXPECT_EQ(line->textureRect(), fog->rect());
    EXPECT_EQ(line->position(), (CGPoint{0, 0}));
    const VLSprite& body = *line->body();
    EXPECT_EQ(body.position(), (CGPoint{10, 20}));
    EXPECT_FLOAT_EQ(body.rotation(), -90);
    EXPECT_FLOAT_EQ(body.scaleX() * body.contentSize().width, 100);
    EXPECT_FLOAT_EQ(body.scaleY(), 0.08f);
    const float reach = line->side1()->contentSize().width / 2 * 0.08f;
    EXPECT_NEAR(line->side1()->position().y, 20 + reach, 1e-4);
    EXPECT_NEAR(line->side2()->position().y, 120 - reach, 1e-4);
    EXPECT_FLOAT_EQ(line->side2()->rotation(), 180 - 90);
    const std::uint8_t fogOpacity = line->opacity();
    const vlColor3B fogColor = line->color();
    line->setOpacity(77);
    line->setColor({1, 2, 3});
    for (VLSprite* part : {line->body(), line->side1(), line->side2()}) {
        EXPECT_EQ(part->opacity(), 77);
        EXPECT_EQ(part->color(), (vlColor3B{1, 2, 3}));
    }
    EXPECT_EQ(line->opacity(), fogOpacity) << "the fog";
    EXPECT_EQ(line->color(), fogColor) << "the fog";

    VLSpriteBatchNode* batch = Line::GetThunderBatchNode();
    ASSERT_TRUE(batch);
    line->addToBatchNode(batch);
    line->addToBatchNode(batch);
    EXPECT_EQ(batch->children().size(), 3u) << "added once";
    batch->addChild(line.get());
    line->removeFromParent();
    EXPECT_TRUE(batch->children().empty());
}

// A missing frame leaves that part (or the fog) out, with a log line; a segment made off the main thread is
// refused.
TEST_F(LineTest, MissingFramesAndWorkerThreadsMakeNoSprites) {
    VLSpriteFrameCache::sharedSpriteFrameCache()->removeSpriteFrameByName(Line::kSideFrame);
    VLSpriteFrameCache::sharedSpriteFrameCache()->removeSpriteFrameByName(Line::kFogFrame);
    testing::internal::CaptureStderr();
    RefPtr<Line> capless = Line::lineWith({0, 0}, {50, 0}, 0.08f);
    std::string log = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(capless);
    EXPECT_TRUE(capless->body());
    EXPECT_EQ(capless->side1(), nullptr);
    EXPECT_EQ(capless->textureRect().size, (CGSize{0, 0}));
    EXPECT_NE(log.find(Line::kSideFrame), std::string::npos) << log;
    EXPECT_NE(log.find(Line::kFogFrame), std::string::npos) << log;

    Line* offMain = reinterpret_cast<Line*>(1);
    testing::internal::CaptureStderr();
    platform::DispatchQueue::serial("lineTest")->sync([&] {
        offMain = Line::lineWith({0, 0}, {50, 0}, 0.08f);
    });
    log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(offMain, nullptr);
    EXPECT_NE(log.find("off the main thread"), std::string::npos) << log;
}

} // namespace
