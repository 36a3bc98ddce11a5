#include "race/course/ZozazTmxObject.h"
#include "TileMapTestSupport.h"
#include "career/RozaStats.h"
#include "engine/core/time/VLActionManager.h"
#include "engine/nodes/VLSprite.h"
#include "engine/nodes/VLSpriteFrameCache.h"
#include "platform/core/Random.h"

using namespace tmxtest;

namespace {

class ZozazTmxObjectTest : public TileMapTest {
protected:
    void SetUp() override {
        TileMapTest::SetUp();
        platform::Random::srand(7);
    }

    void TearDown() override {
        // Pixels still flying are held by the action manager until their object is cleaned up.
        for (const RefPtr<ZozazTmxObject>& object : _objects) {
            if (object->isRunning())
                object->onExit();
            object->cleanup();
        }
        _objects.clear();
        TileMapTest::TearDown();
    }

    // An object from a map of `width` x `height` cells of 2-pixel tiles, running so that its actions play.
    RefPtr<ZozazTmxObject> objectOf(int width, int height, const std::vector<std::uint32_t>& cells,
                                    const std::string& image = "pixels.png") {
        writeTileset("pixels.png", 2, 4);
        RefPtr<FastTMXTiledMap> shell = mapFromXML(
            map(tileset(image, 2) + layer("layer", width, height, data(cells)), width, height, 2), 1, true);
        auto object = RefPtr<ZozazTmxObject>::make();
        if (!object->initWithShellMap(shell.get(), "test.tmx", 0))
            return nullptr;
        return start(object);
    }

    RefPtr<ZozazTmxObject> start(RefPtr<ZozazTmxObject> object) {
        object->onEnter();
        _objects.push_back(object);
        return object;
    }

    static void play(float seconds) {
        for (float t = 0; t < seconds; t += 0.05f)
            VLDirector::sharedDirector()->actionManager()->update(0.05f);
    }

    // A 10 x 4 map with 30 pixels: the top row holds only the middle two and the left column only its
    // lowest two.
    static std::vector<std::uint32_t> thirtyCells() {
        std::vector<std::uint32_t> cells(40, 1);
        for (int x : {0, 1, 2, 3, 6, 7, 8, 9})
            cells[std::size_t(x)] = 0;
        cells[10] = cells[20] = 0;
        return cells;
    }

    std::vector<RefPtr<ZozazTmxObject>> _objects;
};

TEST_F(ZozazTmxObjectTest, EveryTileIsOnePixelOnAGridCentredOnTheNode) {
    RefPtr<ZozazTmxObject> object = objectOf(10, 4, thirtyCells());
    ASSERT_TRUE(object);
    EXPECT_EQ(object->zozazOriginalCount(), 30);
    EXPECT_EQ(object->zozazCurrentCount(), 30);
    EXPECT_EQ(object->children().size(), 30u);
    EXPECT_EQ(object->contentSize(), (CGSize{20, 8}));
    EXPECT_EQ(object->zozazSize(), (CGPoint{2, 2}));
    ASSERT_TRUE(object->pixelAt(0, 0));
    EXPECT_EQ(object->pixelAt(0, 0)->position(), (CGPoint{-10, -4}));
    EXPECT_EQ(object->pixelAt(0, 0)->tag(), 0);
    EXPECT_EQ(object->pixelAt(9, 3), nullptr);
    EXPECT_EQ(object->pixelAt(5, 3)->tag(), 3 + 5 * 4);
    EXPECT_EQ(object->pixelAt(5, 3)->position(), (CGPoint{0, 2}));
    object->setColor({255, 0, 0});
    EXPECT_EQ(object->pixelAt(5, 3)->color(), (vlColor3B{255, 0, 0}));
}

// Size 3 around a point whose 3 x 3 cells are all whole: nine knocked off, the 1st, 3rd, ... flying, the
// others gone; the same blow again finds nothing left there.
TEST_F(ZozazTmxObjectTest, DamageKnocksOffPixelsAroundAPoint) {
    RefPtr<ZozazTmxObject> object = objectOf(10, 4, thirtyCells());
    ASSERT_TRUE(object);
    CGPoint out{0, 0};
    // Cell (5, 1) in points from the lower-left corner.
    EXPECT_EQ(object->destroyZozazAt({11, 3}, 3, 100, &out), 9);
    EXPECT_EQ(object->zozazCurrentCount(), 21);
    EXPECT_EQ(out, (CGPoint{4, 0})) << "the first pixel knocked off";
    int n = 0;
    for (int x = 4; x <= 6; ++x)
        for (int y = 0; y <= 2; ++y) {
            const VLSprite* pixel = object->pixelAt(x, y);
            const bool flies = n++ % 2 == 0;
            EXPECT_EQ(pixel->visible(), flies) << x << "," << y;
            if (flies) {
                EXPECT_EQ(pixel->opacity(), 254);
                EXPECT_GE(pixel->scale(), 2.0f);
                EXPECT_EQ(pixel->numberOfRunningActions(), 2u);
            }
        }
    EXPECT_EQ(object->destroyZozazAt({11, 3}, 3, 100), 0);
    EXPECT_EQ(object->zozazCurrentCount(), 21);
    // At an edge only cells inside the map count, and no more than asked for go.
    EXPECT_EQ(object->destroyZozazAt({0, 0}, 3, 1), 1);
    EXPECT_EQ(object->destroyZozazAt({-500, 1e9f}, 5, 100), 2)
        << "clamped to the top-left corner, 5 x 5 around";
    EXPECT_EQ(object->destroyZozazAt({NAN, 3}, 3, 100), 0);
}

// Repairs: percent 0 puts back exactly one pixel, 100 every damaged one; animated ones fly home.
TEST_F(ZozazTmxObjectTest, RepairsPutPixelsBack) {
    RefPtr<ZozazTmxObject> object = objectOf(10, 4, thirtyCells());
    ASSERT_TRUE(object);
    ASSERT_EQ(object->destroyZozazAt({11, 3}, 3, 100), 9);
    object->reformPartialyTo(0, false);
    EXPECT_EQ(object->zozazCurrentCount(), 22);
    EXPECT_TRUE(ZozazTmxObject::isIntact(*object->pixelAt(4, 0)));
    EXPECT_EQ(object->pixelAt(4, 0)->position(), object->homePosition(4, 0));
    EXPECT_EQ(object->pixelAt(4, 0)->numberOfRunningActions(), 0u);

    object->reformPartialyTo(100, true);
    EXPECT_EQ(object->zozazCurrentCount(), 30);
    EXPECT_GT(object->pixelAt(6, 2)->scale(), 1.0f) << "thrown in from afar";
    play(0.5f);
    std::vector<VLSprite*> pixels;
    object->getAllPixels(pixels);
    EXPECT_EQ(pixels.size(), 30u);
    for (int x = 4; x <= 6; ++x)
        for (int y = 0; y <= 2; ++y) {
            EXPECT_TRUE(ZozazTmxObject::isIntact(*object->pixelAt(x, y))) << x << "," << y;
            EXPECT_EQ(object->pixelAt(x, y)->position(), object->homePosition(x, y));
        }
    const int before = object->zozazCurrentCount();
    object->reformPartialyTo(100, false);
    EXPECT_EQ(object->zozazCurrentCount(), before) << "nothing damaged, nothing to do";
}

// The flights of landed pixels fly the next ones: each is aimed anew, so a pixel knocked off elsewhere
// later flies off and then home to its own place, not to the last one's.
TEST_F(ZozazTmxObjectTest, LaterFlightsGoWhereTheirOwnPixelsGo) {
    RefPtr<ZozazTmxObject> object = objectOf(10, 4, thirtyCells());
    ASSERT_TRUE(object);
    for (const CGPoint at : {CGPoint{11, 3}, CGPoint{3, 5}, CGPoint{17, 5}}) {
        ASSERT_GT(object->destroyZozazAt(at, 3, 100), 0) << at.x;
        play(0.5f);
        object->reformPartialyTo(100, true);
        play(0.5f);
        for (int x = 0; x < 10; ++x)
            for (int y = 0; y < 4; ++y)
                if (const VLSprite* pixel = object->pixelAt(x, y)) {
                    EXPECT_TRUE(ZozazTmxObject::isIntact(*pixel)) << at.x << ": " << x << "," << y;
                    EXPECT_EQ(pixel->position(), object->homePosition(x, y)) << at.x << ": " << x << "," << y;
                }
    }
}

// Resets: the damaged-only one leaves whole pixels alone; a plain one stops what is still flying, so that
// every pixel stays where it was put back.
TEST_F(ZozazTmxObjectTest, ResetsPutBackWhatIsDamaged) {
    RefPtr<ZozazTmxObject> object = objectOf(10, 4, thirtyCells());
    ASSERT_TRUE(object);
    ASSERT_EQ(object->destroyZozazAt({11, 3}, 3, 100), 9);
    play(0.5f); // the flying pixels have faded out
    VLSprite* whole = object->pixelAt(0, 0);
    whole->setPosition({100, 100});
    object->reset(false, true);
    EXPECT_EQ(object->zozazCurrentCount(), 30);
    EXPECT_EQ(whole->position(), (CGPoint{100, 100})) << "whole pixels are left alone";
    EXPECT_EQ(object->pixelAt(4, 0)->position(), object->homePosition(4, 0));

    ASSERT_EQ(object->destroyZozazAt({11, 3}, 3, 100), 9);
    play(0.1f);
    object->reset(false, false);
    play(0.5f);
    for (int x = 4; x <= 6; ++x)
        for (int y = 0; y <= 2; ++y) {
            EXPECT_TRUE(ZozazTmxObject::isIntact(*object->pixelAt(x, y))) << x << "," << y;
            EXPECT_EQ(object->pixelAt(x, y)->position(), object->homePosition(x, y)) << x << "," << y;
        }
}

// Off screen an explosion only hides; on screen about one pixel in four flies. Counts stay.
TEST_F(ZozazTmxObjectTest, ExplosionScattersOrHidesThePixels) {
    RefPtr<ZozazTmxObject> object = objectOf(10, 4, std::vector<std::uint32_t>(40, 2));
    ASSERT_TRUE(object);
    object->setIsNotOnScreen(true);
    object->explosion();
    std::vector<VLSprite*> pixels;
    object->getAllPixels(pixels);
    EXPECT_TRUE(pixels.empty());
    EXPECT_EQ(object->zozazCurrentCount(), 40);

    object->reset(false, false);
    object->setIsNotOnScreen(false);
    object->explosion();
    object->getAllPixels(pixels);
    EXPECT_GT(pixels.size(), 2u);
    EXPECT_LT(pixels.size(), 20u);
    for (const VLSprite* pixel : pixels)
        EXPECT_EQ(pixel->numberOfRunningActions(), 2u);
}

// Pixels two wide and three high: rows step by the height, and the first pixel knocked off reports its own
// cell.
TEST_F(ZozazTmxObjectTest, NonSquarePixelsKeepTheirGridAndReportTheirCell) {
    auto object =
        start(RefPtr<ZozazTmxObject>(ZozazTmxObject::objectWithTMXFile("fixtures/tiles/pixels.tmx")));
    ASSERT_TRUE(object);
    EXPECT_EQ(object->zozazOriginalCount(), 20);
    EXPECT_EQ(object->zozazSize(), (CGPoint{2, 3}));
    EXPECT_EQ(object->contentSize(), (CGSize{10, 12}));
    EXPECT_EQ(object->pixelAt(3, 2)->position(), (CGPoint{3 * 2 - 5, 2 * 3 - 6}));
    CGPoint out{0, 0};
    // Cell (3, 1); the 3 x 3 area starts at (2, 0).
    EXPECT_EQ(object->destroyZozazAt({7, 4}, 3, 1, &out), 1);
    EXPECT_EQ(out, (CGPoint{2, 0}));
}

// The baked texture shows every pixel in its colour, the outer columns and rows whole.
TEST_F(ZozazTmxObjectTest, CreateTextureBakesThePixels) {
    auto object =
        start(RefPtr<ZozazTmxObject>(ZozazTmxObject::objectWithTMXFile("fixtures/tiles/pixels.tmx")));
    ASSERT_TRUE(object);
    const auto sheet = platform::PngImage::read(
        VLFileUtils::sharedFileUtils()->fullPathForFilename("fixtures/tiles/pixels.png"));
    ASSERT_TRUE(sheet);
    VLTexture2D* texture = object->createTexture();
    ASSERT_TRUE(texture);
    ASSERT_EQ(texture->contentSizeInPixels(), (CGSize{10, 12}));
    const std::vector<std::uint8_t> baked = readTexture(texture->name(), 10, 12);
    ASSERT_EQ(baked.size(), 10u * 12u * 4u);
    for (int x = 0; x < 5; ++x)
        for (int y = 0; y < 4; ++y) {
            // The map's rows count from the top, the texture's from the bottom.
            const int gid = 1 + (x + 5 * (3 - y)) % 4;
            const std::uint8_t* want = sheet->pixel(2 * (gid - 1), 0);
            for (const auto& [px, py] : {std::pair{2 * x, 3 * y}, std::pair{2 * x + 1, 3 * y + 2}}) {
                const Pixel got = at(baked, 10, px, py);
                EXPECT_EQ(got, (Pixel{want[0], want[1], want[2], 255})) << "cell " << x << "," << y;
            }
        }
}

// Maps the object cannot be built from give none, with a log line; a missing image gives an object that
// counts its pixels and draws nothing.
TEST_F(ZozazTmxObjectTest, UnbuildableMapsGiveNoObject) {
    testing::internal::CaptureStderr();
    EXPECT_FALSE(objectOf(3, 2, std::vector<std::uint32_t>(6, 0)));
    EXPECT_FALSE(objectOf(300, 300, std::vector<std::uint32_t>(90000, 1)));
    writeTileset("pixels.png", 2, 4);
    RefPtr<FastTMXTiledMap> otherName =
        mapFromXML(map(tileset("pixels.png", 2) + layer("hull", 2, 1, data({1, 1})), 2, 1, 2), 1, true);
    auto unnamed = RefPtr<ZozazTmxObject>::make();
    EXPECT_FALSE(unnamed->initWithShellMap(otherName.get(), "hull.tmx", 0));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("holds no tile"), std::string::npos) << log;
    EXPECT_NE(log.find("is more than 65536"), std::string::npos) << log;
    EXPECT_NE(log.find("no layer \"layer\""), std::string::npos) << log;

    platform::Log::setLevel(platform::Log::Level::Off);
    RefPtr<ZozazTmxObject> blind = objectOf(3, 1, {1, 2, 3}, "missing.png");
    ASSERT_TRUE(blind);
    EXPECT_EQ(blind->zozazOriginalCount(), 3);
    const std::uint32_t calls = VLDirector::drawCallCount();
    blind->visit();
    EXPECT_EQ(VLDirector::drawCallCount(), calls);
    EXPECT_EQ(blind->destroyZozazAt({3, 1}, 3, 3), 3);
}

// Every boat of the career and the licence target build from the bundle, on the base art and on the "-hd"
// art alike: about 60 points long, their keel on the bottom row as far below the centre as the race stands
// the boat type above the water, and a menu picture under the boat's sprite name.
TEST_F(ZozazTmxObjectTest, EveryBoatBuildsWithItsHullDepth) {
    // Points of hull below the boat's centre, by boat type.
    const struct {
        int depth;
        std::vector<int> types;
    } depths[] = {{10, {3, 5, 24}},
                  {12, {7, 11, 36, 37}},
                  {13, {27, 29, 46}},
                  {15, {0, 2, 4, 6, 9, 13, 17, 21, 26, 39, 40, 47}}};
    std::vector<int> depthOf(RozaStats::kRozaTypeCount, 17);
    for (const auto& group : depths)
        for (int type : group.types)
            depthOf[std::size_t(type)] = group.depth;
    VLSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile("boats.plist");
    for (auto device : {platform::DeviceProfile::Kind::Phone, platform::DeviceProfile::Kind::Retina}) {
        useCourseDevice(device);
        useDevice(device, device == platform::DeviceProfile::Kind::Phone ? 1 : 2);
        for (int type = 0; type <= RozaStats::kRozaTypeCount; ++type) {
            const bool target = type == RozaStats::kRozaTypeCount;
            const std::string file =
                target ? "target1.tmx" : RozaStats::tmxNameForRozaType(type).value_or("");
            SCOPED_TRACE(file);
            auto object = start(RefPtr<ZozazTmxObject>(ZozazTmxObject::objectWithTMXFile(file)));
            ASSERT_TRUE(object);
            EXPECT_EQ(object->zozazSize(), (CGPoint{2, 2}));
            EXPECT_GE(object->zozazOriginalCount(), 60);
            EXPECT_LE(object->zozazOriginalCount(), int(ZozazTmxObject::kCapacity) * 2);
            if (target) {
                // A board of 40 x 60 points whose rows below its pontoon stand in the water, empty.
                EXPECT_EQ(object->contentSize().width, 40);
                EXPECT_EQ(object->contentSize().height, 60);
                continue;
            }
            int keel = 0;
            for (int x = 0; x < int(object->mapSize().width); ++x)
                keel += object->pixelAt(x, 0) != nullptr;
            EXPECT_GE(keel, 4) << "the keel is on the bottom row";
            EXPECT_EQ(object->contentSize().width, 60);
            EXPECT_EQ(-object->homePosition(0, 0).y, float(depthOf[std::size_t(type)]));
            EXPECT_TRUE(VLSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(
                RozaStats::spriteNameForRozaType(type)));
        }
    }
}

} // namespace
