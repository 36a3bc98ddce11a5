#include "race/course/Sky.h"

#include "CourseTestSupport.h"
#include "app/sounds/WKLSounds.h"
#include "engine/core/files/VLFileUtils.h"
#include "engine/core/time/VLScheduler.h"
#include "engine/nodes/VLAnimation.h"
#include "engine/nodes/VLAnimationCache.h"
#include "engine/nodes/VLRenderTexture.h"
#include "engine/nodes/VLSpriteBatchNode.h"
#include "engine/nodes/VLSpriteFrameCache.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Random.h"
#include "race/course/SpriteDeco.h"
#include "race/course/TerrainAnimation.h"
#include "race/course/TileWorld.h"

namespace {

class SkyTest : public CourseTest {
protected:
    void SetUp() override {
        // The thunder clap's catalogue lives for the process; it is there before the count of objects.
        WKLSounds::sharedInstance();
        CourseTest::SetUp();
        platform::Random::srand(21);
    }

    void TearDown() override {
        GlobalSettings::sharedInstance()->setLowEffects(false);
        VLFileUtils::sharedFileUtils()->setFilenameLookup({});
        // A scheduled sky keeps itself alive through its scheduler until it is cleaned up, as a race's
        // removal does.
        for (const RefPtr<Sky>& sky : _skies)
            sky->cleanup();
        _skies.clear();
        Sky::ClearBatchNode();
        Line::ClearBatchNode();
        TerrainAnimation::ClearBatchNode();
        CourseTest::TearDown();
    }

    RefPtr<Sky> skyFor(int type, float length = 10000) {
        RefPtr<Sky> sky = Sky::skyWithTextureSize(256, Track::trackWithName(type), length);
        EXPECT_TRUE(sky) << "track " << type;
        if (sky)
            _skies.push_back(sky);
        return sky;
    }

    std::vector<RefPtr<Sky>> _skies;

    // The gradient's pixels, bottom row first.
    static std::vector<std::uint8_t> gradient(const Sky& sky) {
        const VLTexture2D* texture = sky.sprite()->texture();
        return readTexture(texture->name(), int(texture->pixelsWide()), int(texture->pixelsHigh()));
    }

    // Ticks the thunder (each tick is one of its 1.9 s calls) until the sky has flashed `flashes` times in
    // all, letting the queue finish each shape it was handed.
    static void thunderUntil(Sky& sky, std::size_t flashes) {
        for (int tick = 0; tick < 400 && sky.flashCount() < flashes; ++tick) {
            sky.update(Sky::kThunderInterval);
            sky.thunderQueue()->sync([] {});
        }
        ASSERT_EQ(sky.flashCount(), flashes);
    }

    static SpriteDeco* decoration(std::size_t i) {
        return dynamic_cast<SpriteDeco*>(Sky::GetDecoBatchNode()->children().at(i).get());
    }
};

// Each sky makes a batch of its own, so that decorations of two races never mix; the former is taken out of
// its sky.
TEST_F(SkyTest, ASecondSkyClearsTheFirstBatch) {
    RefPtr<Sky> first = skyFor(2);
    RefPtr<VLSpriteBatchNode> batch = Sky::GetDecoBatchNode();
    ASSERT_TRUE(batch);
    EXPECT_EQ(batch->parent(), first.get());
    EXPECT_EQ(batch->children().size(), 7u);
    RefPtr<Sky> second = skyFor(0);
    EXPECT_EQ(batch->parent(), nullptr);
    ASSERT_NE(Sky::GetDecoBatchNode(), batch.get());
    EXPECT_EQ(Sky::GetDecoBatchNode()->parent(), second.get());
    EXPECT_EQ(Sky::GetDecoBatchNode()->children().size(), 3u);
    RefPtr<VLSpriteBatchNode> secondBatch = Sky::GetDecoBatchNode();
    Sky::ClearBatchNode();
    EXPECT_EQ(Sky::GetDecoBatchNode(), nullptr);
    EXPECT_EQ(secondBatch->parent(), nullptr);
}

TEST_F(SkyTest, TracksWithoutDecorationsStillGetTheirBatch) {
    for (const int type : {13, 16, 21, 99}) {
        RefPtr<Sky> sky = skyFor(type);
        ASSERT_TRUE(Sky::GetDecoBatchNode()) << "track " << type;
        EXPECT_TRUE(Sky::GetDecoBatchNode()->children().empty()) << "track " << type;
        EXPECT_EQ(Sky::GetDecoBatchNode()->parent(), sky.get());
    }
}

// Every decoration of every track is on the sheet: none is a plain sprite, and none is reported missing.
TEST_F(SkyTest, EveryTrackFindsItsDecorationsOnTheSheet) {
    testing::internal::CaptureStderr();
    std::size_t decorations = 0;
    for (int type = 0; type < TrackData::kTrackTypeCount; ++type) {
        RefPtr<Sky> sky = skyFor(type);
        for (const RefPtr<VLNode>& child : Sky::GetDecoBatchNode()->children()) {
            const auto* deco = dynamic_cast<const SpriteDeco*>(child.get());
            ASSERT_TRUE(deco);
            EXPECT_GT(deco->textureRect().size.width, 0) << "track " << type;
            ++decorations;
        }
    }
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log.find("not in the sprite-frame cache"), std::string::npos) << log;
    EXPECT_EQ(log.find("SpriteDeco"), std::string::npos) << log;
    EXPECT_GT(decorations, 60u);
}

// Track 0: the animated hot sun, fixed, then two contrails laid level that scroll.
TEST_F(SkyTest, DecorationsStandWhereTheTrackPutsThem) {
    RefPtr<Sky> sky = skyFor(0);
    ASSERT_EQ(Sky::GetDecoBatchNode()->children().size(), 3u);
    const SpriteDeco* sun = decoration(0);
    ASSERT_TRUE(sun);
    EXPECT_TRUE(sun->isFixed());
    EXPECT_EQ(sun->mSpeed(), 2);
    EXPECT_EQ(sun->originalPos(), (CGPoint{300, 357}));
    EXPECT_TRUE(sun->animateAction());
    const SpriteDeco* contrail = decoration(2);
    EXPECT_FALSE(contrail->isFixed());
    EXPECT_EQ(contrail->position(), (CGPoint{1500, 306}));
    EXPECT_EQ(contrail->rotation(), 90);
    EXPECT_EQ(contrail->animateAction(), nullptr);

    useCourseDevice(platform::DeviceProfile::Kind::Tablet);
    RefPtr<Sky> tablet = skyFor(14);
    EXPECT_EQ(tablet->textureSize(), 512);
    EXPECT_EQ(decoration(0)->originalPos(), (CGPoint{800, 414}));
    EXPECT_EQ(decoration(1)->mSpeed(), 1);
}

// The three animations are built once, from the decoration sheet's frames.
TEST_F(SkyTest, AnimationsAreBuiltOnceFromTheSheet) {
    SpriteDeco::preloadTextures();
    VLAnimationCache* cache = VLAnimationCache::sharedAnimationCache();
    VLAnimation* sun = cache->animationByName(SpriteDeco::kSunAnimation);
    ASSERT_TRUE(sun);
    EXPECT_EQ(sun->frames().size(), 4u);
    EXPECT_FLOAT_EQ(sun->delayPerUnit(), 0.1f);
    ASSERT_TRUE(cache->animationByName(SpriteDeco::kVegasAnimation));
    EXPECT_EQ(cache->animationByName(SpriteDeco::kVegasAnimation)->frames().size(), 3u);
    SpriteDeco::setupAnimations();
    EXPECT_EQ(cache->animationByName(SpriteDeco::kSunAnimation), sun);
}

// A frame that is not on the sheet gives a plain sprite, an animation with a frame missing is not built (its
// decorations stand still), and the log names what is missing.
TEST_F(SkyTest, MissingFramesGivePlainSpritesAndALogLine) {
    SpriteDeco::preloadTextures();
    VLAnimationCache* animations = VLAnimationCache::sharedAnimationCache();
    animations->removeAnimationByName(SpriteDeco::kSunsetAnimation);
    VLSpriteFrameCache::sharedSpriteFrameCache()->removeSpriteFrameByName("sunset2.png");
    testing::internal::CaptureStderr();
    SpriteDeco::setupAnimations();
    EXPECT_EQ(animations->animationByName(SpriteDeco::kSunsetAnimation), nullptr);
    RefPtr<SpriteDeco> still = SpriteDeco::decoWithAnimation("no_such_animation", {1, 2}, true);
    RefPtr<SpriteDeco> plain = SpriteDeco::decoWithFile("nothing.png", {3, 4}, false, 1);
    RefPtr<SpriteDeco> none = SpriteDeco::decoWithFile("", {5, 6}, false, 1);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("sunset2.png"), std::string::npos) << log;
    EXPECT_NE(log.find("no_such_animation"), std::string::npos) << log;
    EXPECT_NE(log.find("nothing.png"), std::string::npos) << log;
    ASSERT_TRUE(still && plain && none);
    EXPECT_EQ(still->animateAction(), nullptr);
    EXPECT_EQ(still->originalPos(), (CGPoint{1, 2}));
    EXPECT_EQ(still->mSpeed(), 2);
    EXPECT_EQ(plain->position(), (CGPoint{3, 4}));
    EXPECT_EQ(none->mSpeed(), 1);
}

// The lines total 1015 units, a quarter of a point each on a phone and half on a tablet, from the bottom up:
// the last line of the last band at the bottom, the first band's first line at the top, black above.
TEST_F(SkyTest, TheGradientFillsItsTextureFromTheBottom) {
    struct Device {
        platform::DeviceProfile::Kind kind;
        int size, lastPainted, firstBlack;
    };
    for (const Device device : {Device{platform::DeviceProfile::Kind::Phone, 256, 253, 254},
                                Device{platform::DeviceProfile::Kind::Tablet, 512, 506, 508}}) {
        useCourseDevice(device.kind);
        RefPtr<Sky> sky = skyFor(0);
        ASSERT_TRUE(sky && sky->sprite());
        EXPECT_EQ(sky->sprite()->blendFunc().src, GLenum(GL_ONE));
        EXPECT_EQ(sky->sprite()->blendFunc().dst, GLenum(GL_ZERO));
        const std::vector<std::uint8_t> pixels = gradient(*sky);
        ASSERT_EQ(pixels.size(), std::size_t(device.size) * device.size * 4);
        EXPECT_TRUE(near(at(pixels, device.size, 5, 0), {0, 10, 188, 255}, 3)) << device.size;
        EXPECT_TRUE(near(at(pixels, device.size, 5, device.lastPainted), {77, 204, 230, 255}, 3))
            << device.size;
        for (int y = device.firstBlack; y < device.size; ++y)
            ASSERT_EQ(at(pixels, device.size, 100, y), (Pixel{0, 0, 0, 255})) << device.size << " row " << y;
    }
}

// Orders beyond 1015 units take the excess from the bottom line; a track without orders is all black.
TEST_F(SkyTest, TheBottomLineGivesWayAndNoOrdersGiveBlack) {
    RefPtr<Track> bare = Track::trackWithName(99);
    RefPtr<Sky> black = Sky::skyWithTextureSize(256, bare.get(), 10000);
    ASSERT_TRUE(black);
    _skies.push_back(black);
    const std::vector<std::uint8_t> none = gradient(*black);
    for (std::size_t i = 0; i < none.size(); i += 4)
        ASSERT_EQ((Pixel{none[i], none[i + 1], none[i + 2], none[i + 3]}), (Pixel{0, 0, 0, 255})) << i / 4;

    RefPtr<Track> heavy = Track::trackWithName(99);
    heavy->addSkyOrder({1, 0, 0, 1}, {1, 0, 0, 1}, 1000, 1, 0);
    heavy->addSkyOrder({0, 0, 1, 1}, {0, 0, 1, 1}, 100, 1, 0);
    RefPtr<Sky> sky = Sky::skyWithTextureSize(256, heavy.get(), 10000);
    _skies.push_back(sky);
    const std::vector<std::uint8_t> pixels = gradient(*sky);
    // 100 - 85 units of blue: 3.75 points; then 250 of red up to 253.75.
    EXPECT_EQ(at(pixels, 256, 9, 2), (Pixel{0, 0, 255, 255}));
    EXPECT_EQ(at(pixels, 256, 9, 5), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(at(pixels, 256, 9, 253), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(at(pixels, 256, 9, 254), (Pixel{0, 0, 0, 255}));
}

// The sky never shrinks below filling the screen's height with four texture sides; its node keeps scale 1.
TEST_F(SkyTest, TheScaleNeverLeavesTheScreenUncovered) {
    for (const auto kind : {platform::DeviceProfile::Kind::Phone, platform::DeviceProfile::Kind::Tablet}) {
        useCourseDevice(kind);
        RefPtr<Sky> sky = skyFor(2);
        const float floor = float(sky->screenH()) / (4.0f * float(sky->textureSize()));
        sky->setScale(0.1f);
        EXPECT_FLOAT_EQ(sky->scale(), floor);
        EXPECT_FLOAT_EQ(sky->sprite()->scale(), 4 * floor);
        EXPECT_FLOAT_EQ(sky->sprite()->scale() * float(sky->textureSize()), float(sky->screenH()));
        sky->setScale(0.8f);
        EXPECT_FLOAT_EQ(sky->scale(), 0.8f);
        EXPECT_EQ(sky->scaleX(), 1);
        sky->setOffsetX(123);
        EXPECT_EQ(sky->sprite()->textureRect().origin.x, 123);
    }
}

// A scrolling decoration that passes 200 points left of the screen (400 on a tablet) moves on by 0.12 of the
// course length.
TEST_F(SkyTest, DecorationsLeftBehindMoveOnAhead) {
    struct Case {
        platform::DeviceProfile::Kind kind;
        float offset, home;
    };
    for (const Case c : {Case{platform::DeviceProfile::Kind::Phone, 400, 600},
                         Case{platform::DeviceProfile::Kind::Phone, 401, 1800},
                         Case{platform::DeviceProfile::Kind::Tablet, 800, 1200},
                         Case{platform::DeviceProfile::Kind::Tablet, 801, 2400}}) {
        useCourseDevice(c.kind);
        RefPtr<Sky> sky = skyFor(1);
        sky->setOffsetX(c.offset);
        sky->setScale(1);
        const SpriteDeco* cloud = decoration(0);
        EXPECT_EQ(cloud->originalPos().x, c.home) << "offset " << c.offset;
        EXPECT_EQ(cloud->scale(), 2);
    }
}

// Seven tracks get their two background worlds, side by side from x -30 and moving at their own parallax;
// each leapfrogs the other once it is wholly left of the screen by 200 points.
TEST_F(SkyTest, BackgroundWorldsScrollAndLeapfrog) {
    struct Row {
        int track;
        float factor, y;
    };
    for (const Row row : {Row{0, 4, 102}, Row{1, 4, 118}, Row{10, 3, 95}, Row{11, 6, 105}, Row{13, 4.3f, 110},
                          Row{14, 4.3f, 120}, Row{15, 4.3f, 126}}) {
        RefPtr<Sky> sky = skyFor(row.track);
        ASSERT_TRUE(sky->hasTileBG()) << row.track;
        EXPECT_EQ(sky->tileWorldSpeedFactor(), row.factor);
        EXPECT_EQ(sky->tileWorldYPosBackup(), row.y);
        EXPECT_EQ(sky->tileWorldBack()->parent(), sky.get());
        EXPECT_EQ(sky->tileWorldBack()->zOrder(), 1);
        EXPECT_EQ(sky->bgTileX2(), sky->tileWorldBack()->contentSize().width - 30);
    }
    EXPECT_FALSE(skyFor(2)->hasTileBG());

    RefPtr<Sky> sky = skyFor(0);
    const float w1 = sky->tileWorldBack()->contentSize().width,
                w2 = sky->tileWorldBack2()->contentSize().width;
    // The first world's right edge passes -200 once the offset is past (w1 - 30 + 200) / 4.
    const float edge = (w1 - 30 + 200) / 4;
    sky->setOffsetX(std::floor(edge));
    sky->setScale(1);
    EXPECT_EQ(sky->bgTileX1(), -30);
    EXPECT_EQ(sky->tileWorldBack()->position(), (CGPoint{-30 - 4 * std::floor(edge), 102}));
    sky->setOffsetX(std::ceil(edge) + 1);
    sky->setScale(1);
    EXPECT_EQ(sky->bgTileX1(), -30 + w1 + w2);
    EXPECT_EQ(sky->bgTileX2(), w1 - 30) << "the second world is still on screen";
    sky->setScale(0.5f);
    EXPECT_EQ(sky->tileWorldBack2()->scale(), 0.5f);
    EXPECT_EQ(sky->tileWorldBack2()->position().y, 51);
}

// A background map that cannot be read leaves the sky without background worlds, and says so.
TEST_F(SkyTest, AMissingBackgroundMapLeavesNoScenery) {
    VLFileUtils::sharedFileUtils()->setFilenameLookup({{"BGCliff2.tmx", "noSuchMap.tmx"}});
    testing::internal::CaptureStderr();
    RefPtr<Sky> sky = skyFor(13);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(sky->hasTileBG());
    EXPECT_EQ(sky->tileWorldBack(), nullptr);
    for (const RefPtr<VLNode>& child : sky->children())
        EXPECT_EQ(dynamic_cast<TileWorld*>(child.get()), nullptr);
    EXPECT_NE(log.find("no background scenery"), std::string::npos) << log;
    sky->setScale(1);
}

// Thunder belongs to the storm track with effects on: elsewhere there is no queue and nothing flashes.
TEST_F(SkyTest, OnlyTheStormTrackThunders) {
    struct Case {
        int track;
        bool lowEffects, thunder;
    };
    for (const Case c :
         {Case{0, false, false}, Case{16, false, false}, Case{13, true, false}, Case{13, false, true}}) {
        GlobalSettings::sharedInstance()->setLowEffects(c.lowEffects);
        RefPtr<Sky> sky = skyFor(c.track);
        EXPECT_EQ(sky->hasThunder(), c.thunder) << c.track;
        EXPECT_EQ(sky->thunderQueue() != nullptr, c.thunder);
        sky->onEnter();
        for (int second = 0; second < 60; ++second)
            director()->scheduler()->update(1);
        if (!c.thunder) {
            EXPECT_EQ(sky->flashCount(), 0u) << c.track;
        }
        sky->onExit();
    }
}

// A flash with the sky zoomed past 3.2 shows no bolt and plays no clap, and keeps the bolts for a later
// flash; the next flash shows them, with the clap, until their time is up. The bolts' shape is made on the
// thunder queue without a sprite: every sprite is made, shown and removed on the main thread.
TEST_F(SkyTest, FlashesShowBoltsOnlyWhenTheSkyIsNotZoomedIn) {
    testing::internal::CaptureStderr();
    RefPtr<Sky> sky = skyFor(13);
    ASSERT_TRUE(sky->hasThunder());
    VLSpriteBatchNode* bolts = Line::GetThunderBatchNode();
    EXPECT_EQ(bolts->parent(), sky->sprite());
    WKLSounds* sounds = WKLSounds::sharedInstance();
    sounds->stopSfx(Sky::kThunderSound);

    // The first lucky tick hands the shape to the queue: points come back, no sprite.
    while (!sky->isThereAThunder())
        sky->update(Sky::kThunderInterval);
    sky->thunderQueue()->sync([] {});
    EXPECT_TRUE(sky->thunderIsReadyForShow());
    EXPECT_TRUE(sky->currentThunderSprites().empty());
    EXPECT_TRUE(bolts->children().empty());

    sky->setScale(0.8f);
    ASSERT_GE(sky->sprite()->scale(), Sky::kBoltlessSpriteScale);
    thunderUntil(*sky, 1);
    EXPECT_EQ(sky->sprite()->color(), (vlColor3B{0, 0, 0}));
    EXPECT_EQ(sky->sprite()->numberOfRunningActions(), 1u);
    EXPECT_TRUE(bolts->children().empty());
    EXPECT_TRUE(sky->thunderIsReadyForShow());
    EXPECT_EQ(sounds->aluArray()[Sky::kThunderSound], 0u);

    sky->setScale(0.5f);
    thunderUntil(*sky, 2);
    const std::size_t segments = sky->currentThunderSprites().size();
    EXPECT_GT(segments, 60u);
    EXPECT_EQ(bolts->children().size(), 4 * segments);
    EXPECT_FALSE(sky->thunderIsReadyForShow());
    EXPECT_NE(sounds->aluArray()[Sky::kThunderSound], 0u);
    EXPECT_EQ(bolts->scale(), 0.5f);

    sky->endThunderThread(Sky::kBoltTime);
    EXPECT_EQ(bolts->parent(), nullptr);
    EXPECT_TRUE(bolts->children().empty());
    EXPECT_TRUE(sky->currentThunderSprites().empty());
    EXPECT_FALSE(sky->isThereAThunder());
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log.find("off the main thread"), std::string::npos) << log;
}

// During a flash each bolt segment's own sprite shows the fog frame where it stands, at the sky's corner;
// once the flash is over the corner looks as the rest of its row does.
TEST_F(SkyTest, TheSegmentsFogShowsAtTheCornerDuringAFlash) {
    RefPtr<Sky> sky = skyFor(13);
    sky->setScale(0.5f);
    thunderUntil(*sky, 1);
    ASSERT_FALSE(sky->currentThunderSprites().empty());
    // The sky as it flashes: dark, the bolts above the bottom rows.
    sky->sprite()->setColor({40, 40, 40});
    VLRenderTexture* target = VLRenderTexture::renderTextureWithWidth(sky->screenW(), sky->screenH());
    ASSERT_TRUE(target);
    auto render = [&] {
        target->beginWithClear(0, 0, 0, 1);
        sky->visit();
        target->end();
        return readTexture(target->texture()->name(), sky->screenW(), sky->screenH());
    };
    std::vector<std::uint8_t> pixels = render();
    const Pixel row = at(pixels, sky->screenW(), sky->screenW() - 2, 1);
    const Pixel corner = at(pixels, sky->screenW(), 1, 1);
    EXPECT_GT(corner[0], row[0] + 100) << "the pale fog over the dark sky";
    EXPECT_GT(corner[2], row[2] + 100);

    sky->endThunderThread(Sky::kBoltTime);
    pixels = render();
    for (const int x : {1, 8, 30})
        EXPECT_EQ(at(pixels, sky->screenW(), x, 1), at(pixels, sky->screenW(), sky->screenW() - 2, 1)) << x;
}

// Decorations whose frames are missing are left out of the sky, each with a log line.
TEST_F(SkyTest, DecorationsWithoutTheirFramesAreLeftOut) {
    // A sheet without the decorations' frames stands in for the decorations' sheet.
    VLSpriteFrameCache::purgeSharedSpriteFrameCache();
    VLFileUtils::sharedFileUtils()->setFilenameLookup({{"deco.plist", "terrainAnimation.plist"}});
    testing::internal::CaptureStderr();
    RefPtr<Sky> sky = skyFor(2);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("island.png of track 2 is left out"), std::string::npos) << log;
    EXPECT_NE(log.find("deco_sunset_anim of track 2 is left out"), std::string::npos) << log;
    EXPECT_TRUE(Sky::GetDecoBatchNode()->children().empty());
    sky->setScale(1);
    VLSpriteFrameCache::purgeSharedSpriteFrameCache();
}

// Unused by the race: a sky of a picture file, repeating, on its bottom left corner; none without the file.
TEST_F(SkyTest, APictureSkyRepeatsFromTheCorner) {
    RefPtr<Sky> sky = skyFor(1);
    RefPtr<VLSprite> picture = sky->generateSkyWithFile("deco.png");
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->anchorPoint(), (CGPoint{0, 0}));
    EXPECT_EQ(picture->position(), (CGPoint{0, 0}));
    testing::internal::CaptureStderr();
    EXPECT_EQ(sky->generateSkyWithFile("noSky.png"), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("noSky.png"), std::string::npos);
}

// Unused by the race: every decoration's home past 0.06 of the course comes back by steps of 0.12 of it.
TEST_F(SkyTest, ResetBringsTheDecorationsBackNearTheStart) {
    RefPtr<Sky> sky = skyFor(1);
    decoration(0)->setOriginalPos({600 + 2400, 336});
    sky->reset();
    EXPECT_EQ(decoration(0)->originalPos(), (CGPoint{600, 336})) << "600 is not past 0.06 of 10000";
    EXPECT_EQ(decoration(1)->originalPos(), (CGPoint{800 - 1200, 306}));
}

} // namespace
