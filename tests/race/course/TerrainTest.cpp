#include "race/course/Terrain.h"

#include "CourseTestSupport.h"
#include "engine/nodes/VLSprite.h"
#include "platform/core/Random.h"
#include "race/course/Box2DHelper.h"
#include "support/PixelProjection.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using Kind = platform::DeviceProfile::Kind;

class TerrainTest : public CourseTest {
protected:
    // The stripe texture's pixels, first row (t = 0) first.
    static std::vector<std::uint8_t> stripePixels(const Terrain& terrain, int* side) {
        VLTexture2D* texture = terrain.stripes()->texture();
        *side = static_cast<int>(texture->contentSizeInPixels().width);
        return readTexture(texture->name(), *side, *side);
    }
};

// Counts the strip's rebuilds and the bounce steps.
class CountingTerrain : public Terrain {
public:
    void resetHillVertices() override {
        ++rebuilds;
        Terrain::resetHillVertices();
    }
    void updateForces() override {
        ++steps;
        Terrain::updateForces();
    }
    int rebuilds = 0;
    int steps = 0;
};

TEST_F(TerrainTest, BuildsTheCourseOfItsTrackForTheDevice) {
    RefPtr<Terrain> phone = terrainFor(3);
    ASSERT_TRUE(phone);
    EXPECT_EQ(phone->lenght(), 24430);
    EXPECT_EQ(phone->getLenght(), 24430);
    EXPECT_EQ(phone->effectiveSegmentWidth(), 12);
    EXPECT_EQ(phone->textureSize(), 256);
    EXPECT_EQ(phone->cameraShiftX(), 120);
    EXPECT_EQ(phone->hillKeyPoints().front().x, -960);
    EXPECT_EQ(phone->getHeightAtX(0), 146);

    useCourseDevice(Kind::Tablet);
    RefPtr<Terrain> tablet = terrainFor(3);
    ASSERT_TRUE(tablet);
    EXPECT_EQ(tablet->lenght(), 2 * 24430);
    EXPECT_EQ(tablet->effectiveSegmentWidth(), 24);
    EXPECT_EQ(tablet->cameraShiftX(), 256);
    EXPECT_EQ(tablet->hillKeyPoints().front().x, -2048);
    EXPECT_EQ(tablet->getHeightAtX(-5), 292);

    // A type with no course of its own gets still water over 101 key points.
    RefPtr<Terrain> none = terrainFor(99);
    ASSERT_TRUE(none);
    EXPECT_EQ(none->lenght(), 2 * (99 * 160.0f + 280));

    // The preview's course: a smaller texture and no camera shift.
    useCourseDevice(Kind::Phone);
    RefPtr<Terrain> simple = Terrain::createSimpleTerrainFor(Track::trackWithName(5), world());
    ASSERT_TRUE(simple);
    EXPECT_EQ(simple->textureSize(), 128);
    EXPECT_EQ(simple->cameraShiftX(), 0);
    EXPECT_EQ(simple->lenght(), 12120);
    // Its tile worlds' animated layers are scheduled; a terrain that never ran is cleaned up by its maker.
    simple->cleanup();
    EXPECT_EQ(Terrain::terrainWithWorld(world(), nullptr, nullptr), nullptr);
}

TEST_F(TerrainTest, PixelsPerMeterFollowTheContentScale) {
    EXPECT_EQ(Box2DHelper::pointsPerMeter(), 32);
    EXPECT_EQ(Box2DHelper::metersPerPoint(), 1.0f / 32);
    EXPECT_EQ(Box2DHelper::pixelsPerMeter(), 32);
    useCourseDevice(Kind::Retina);
    EXPECT_EQ(Box2DHelper::pixelsPerMeter(), 64);
    EXPECT_EQ(Box2DHelper::metersPerZozaz(), 1.0f / 64);
}

// The outline repeats every key point, and the chain refuses neighbours within the linear slop: every
// course on every device must still get its loop.
TEST_F(TerrainTest, EveryCourseOnEveryDeviceGetsItsChainLoop) {
    for (Kind kind : kAllDevices) {
        useCourseDevice(kind);
        for (int type = 0; type < TrackData::kTrackTypeCount; ++type) {
            RefPtr<Terrain> terrain = terrainFor(type);
            ASSERT_TRUE(terrain);
            EXPECT_LT(terrain->borderVertices().size(), std::size_t(Terrain::kMaxBorderVertices));
            b2Body* body = terrain->body();
            ASSERT_NE(body, nullptr) << "track " << type;
            EXPECT_EQ(body->GetType(), b2_staticBody);
            EXPECT_TRUE(body->IsEnabled());
            const b2Fixture* fixture = body->GetFixtureList();
            ASSERT_NE(fixture, nullptr);
            EXPECT_EQ(fixture->GetNext(), nullptr) << "one fixture";
            EXPECT_EQ(fixture->GetDensity(), 0);
            EXPECT_FLOAT_EQ(fixture->GetFriction(), 0.2f);
            ASSERT_EQ(fixture->GetType(), b2Shape::e_chain);
            const auto* chain = static_cast<const b2ChainShape*>(fixture->GetShape());
            // A loop repeats its first vertex at the end.
            ASSERT_GT(chain->m_count, 100);
            EXPECT_EQ(chain->m_vertices[0], chain->m_vertices[chain->m_count - 1]);
            for (int i = 1; i < chain->m_count; ++i)
                ASSERT_GT(b2DistanceSquared(chain->m_vertices[i - 1], chain->m_vertices[i]),
                          b2_linearSlop * b2_linearSlop)
                    << "track " << type << " vertex " << i;
            // The lap's outline in metres, closed along the bottom.
            const float scale = Box2DHelper::metersPerZozaz();
            EXPECT_FLOAT_EQ(chain->m_vertices[0].x, terrain->hillKeyPoints().front().x * scale);
            const b2Vec2 bottomRight = chain->m_vertices[chain->m_count - 3];
            EXPECT_FLOAT_EQ(bottomRight.x, terrain->lenght() * scale);
            EXPECT_EQ(bottomRight.y, 0);
        }
    }
    EXPECT_EQ(world()->GetBodyCount(), 4 * TrackData::kTrackTypeCount);
}

TEST_F(TerrainTest, StripesBeginWithTheFirstBandAtTheTop) {
    useCourseDevice(Kind::Retina); // two pixels a point: the thinnest band is one pixel
    struct Case {
        int type;
        int row;
        Pixel color;
    };
    const Case cases[] = {
        // Wave orders: the first order's band (one point), then the second order's first band.
        {3, 0, {77, 0, 0, 255}},
        {3, 1, {77, 0, 0, 255}},
        {3, 2, {230, 0, 51, 255}},
        // Wave colours: colour 0 half a point, colour 1 one point above it.
        {17, 0, {0, 0, 51, 255}},
        {17, 1, {0, 230, 217, 255}},
        {17, 2, {0, 230, 217, 255}},
        {17, 3, {0, 191, 217, 255}},
        // Above the last band the texture keeps its initial transparent black.
        {3, 200, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        RefPtr<Terrain> terrain = terrainFor(c.type);
        ASSERT_TRUE(terrain);
        int side = 0;
        const auto pixels = stripePixels(*terrain, &side);
        ASSERT_EQ(side, 512);
        EXPECT_PRED3(near, at(pixels, side, 10, c.row), c.color, 2) << "track " << c.type << " row " << c.row;
    }
    // Track 16 sets no colours: sixteen zero bands over a zero texture.
    RefPtr<Terrain> sixteen = terrainFor(16);
    int side = 0;
    const auto pixels = stripePixels(*sixteen, &side);
    EXPECT_TRUE(std::all_of(pixels.begin(), pixels.end(), [](std::uint8_t b) { return b == 0; }));
}

TEST_F(TerrainTest, BandsAreTwiceAsTallOnATablet) {
    useCourseDevice(Kind::Tablet);
    RefPtr<Terrain> terrain = terrainFor(3);
    int side = 0;
    const auto pixels = stripePixels(*terrain, &side);
    ASSERT_EQ(side, 256);
    // The first band is two points (pixels) tall, the second order's first band two more.
    EXPECT_PRED3(near, at(pixels, side, 10, 1), (Pixel{77, 0, 0, 255}), 2);
    EXPECT_PRED3(near, at(pixels, side, 10, 2), (Pixel{230, 0, 51, 255}), 2);
}

TEST_F(TerrainTest, TheSameCameraXTwiceRebuildsOnceButStepsTheBouncesTwice) {
    auto* terrain = newAutoreleased<CountingTerrain>();
    ASSERT_TRUE(terrain->initWithWorld(world(), Track::trackWithName(0), nullptr));
    terrain->setOffsetX(500);
    terrain->setOffsetX(500);
    EXPECT_EQ(terrain->rebuilds, 1);
    EXPECT_EQ(terrain->steps, 2);
    EXPECT_EQ(terrain->position(), (CGPoint{120 - 500, 0}));
    // A new zoom without a new x only places the node again.
    terrain->setScale(0.5f);
    terrain->setOffsetX(500);
    EXPECT_EQ(terrain->rebuilds, 1);
    EXPECT_EQ(terrain->position(), (CGPoint{120 - 250, 0}));
    terrain->setOffsetX(501);
    EXPECT_EQ(terrain->rebuilds, 2);
    EXPECT_EQ(terrain->steps, 4);
    // A camera x that is not a number changes nothing.
    terrain->setOffsetX(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(terrain->offsetX(), 501);
    EXPECT_EQ(terrain->steps, 4);
}

// Track 3 on the 4-inch screen, zoomed out to 0.42, over a lap and across its end: the stretch of the big
// waves fills the strip to its cap, which then shortens only the margin beyond the screen.
TEST_F(TerrainTest, TheStripStopsAtItsCapAndStillFillsTheScreen) {
    useCourseDevice(Kind::Retina4);
    RefPtr<Terrain> terrain = terrainFor(3);
    terrain->setScale(0.42f);
    const float screenRight = (568 - terrain->cameraShiftX()) / 0.42f;
    int largest = 0;
    for (float x = 0; x < terrain->lenght() + 2000; x += 4) {
        terrain->setOffsetX(x);
        const TerrainStrip& strip = terrain->strip();
        largest = std::max(largest, strip.nbHillVertices());
        ASSERT_LE(strip.nbHillVertices(), Terrain::kMaxHillVertices);
        ASSERT_GE(strip.hillVertices().back().x, x + screenRight) << x;
    }
    EXPECT_EQ(largest, Terrain::kMaxHillVertices);
}

TEST_F(TerrainTest, ClicksOnTheWaterDipTheDrawingOnly) {
    RefPtr<Terrain> terrain = terrainFor(16);
    terrain->setOffsetX(300);
    const auto vertices = terrain->strip().hillVertices();
    const auto at = std::find_if(vertices.begin(), vertices.end(), [](vlVertex2F v) { return v.x > 300; });
    ASSERT_NE(at, vertices.end());
    terrain->bounceAtX(at->x, 40);
    EXPECT_EQ(at->y, 146 - 4);
    EXPECT_EQ(terrain->getHeightAtX(at->x), 146) << "the water the boats use stays";
    terrain->bounceAtX(std::numeric_limits<float>::infinity(), 40);
    terrain->reset();
    EXPECT_EQ(at->y, 146) << "reset ends the bounces";
    EXPECT_EQ(terrain->strip().bounceForces()[std::size_t(at - vertices.begin())].y, 0);
}

TEST_F(TerrainTest, RandomColoursAreBrightAndSpread) {
    platform::Random::srand(27);
    for (int i = 0; i < 50; ++i) {
        const vlColor4F c = Terrain::randomColor();
        const float high = std::max({c.r, c.g, c.b});
        const float low = std::min({c.r, c.g, c.b});
        EXPECT_GE(std::lround((high - low) * 255), 150);
        EXPECT_GE(std::lround((c.r + c.g + c.b) * 255), 450);
        EXPECT_EQ(c.a, 1);
    }
    platform::Random::srand(27);
    const vlColor4F first = Terrain::randomColor();
    platform::Random::srand(27);
    EXPECT_EQ(Terrain::randomColor(), first) << "the seed repeats it";
}

TEST_F(TerrainTest, DrawsTheStripInTheStripesColours) {
    // A 64-point square window: the terrain of track 17 at the bottom, its surface row in view.
    RefPtr<Terrain> terrain = terrainFor(17);
    terrain->setOffsetX(0);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    usePixelProjection(64);
    terrain->setPosition({0, -100});
    terrain->visit();
    const auto screen = [] {
        std::vector<std::uint8_t> pixels(64 * 64 * 4);
        glReadPixels(0, 0, 64, 64, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }();
    // The surface stands at 146 - 100 = 46: water below it, the clear colour above.
    EXPECT_PRED3(near, at(screen, 64, 20, 50), (Pixel{0, 0, 0, 255}), 2);
    const Pixel water = at(screen, 64, 20, 30);
    EXPECT_GT(water[1] + water[2], 200) << "bright stripes of track 17";
}

} // namespace
