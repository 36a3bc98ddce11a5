// The six particle presets of the course.
#include "CourseTestSupport.h"
#include "engine/core/textures/VLTextureCache.h"
#include "engine/nodes/VLSpriteFrame.h"
#include "engine/nodes/VLSpriteFrameCache.h"
#include "race/course/QVParticleCoin.h"
#include "race/course/QVParticleGem.h"
#include "race/course/QVParticleRain.h"
#include "race/course/QVParticleSnow.h"
#include "race/course/QVParticleSplash.h"
#include "race/course/QVParticleStar.h"

#include <functional>

namespace {

using Kind = platform::DeviceProfile::Kind;

// Adds a shortcut to the shared sprite-frame cache on top of the course fixture. Several tests
// empty that cache before building an emitter, because which texture a preset ends up with depends
// on the frames loaded at that moment.
class QVParticlePresetsTest : public CourseTest {
protected:
    static VLSpriteFrameCache* frames() { return VLSpriteFrameCache::sharedSpriteFrameCache(); }
};

// The bursts emit for 0.04 s at their pool over one life, then stop of themselves.
TEST_F(QVParticlePresetsTest, BurstsEmitBrieflyAtTheirPoolOverOneLife) {
    // The count is a float so that count / life below divides without truncation; it is cast back
    // to unsigned to compare with the pool.
    struct Case {
        const char* name;
        std::function<VLParticleSystemQuad*()> make;
        float count, life;
    };
    // The expected rates follow as count / life: 50 / 0.7 is about 71.4 particles a second, 50 /
    // 0.4 is 125, and 10 / 0.4 is 25. The last row asks for another pool size, 30, and its rate
    // must rise with it to 75.
    const Case cases[] = {
        {"gem", [] { return QVParticleGem::node(); }, 50, 0.7f},
        {"star", [] { return QVParticleStar::node(); }, 50, 0.4f},
        {"coin", [] { return QVParticleCoin::node(); }, 10, 0.4f},
        {"coin of 30", [] { return QVParticleCoin::particleWithTotalParticles(30); }, 30, 0.4f}};
    for (const Case& c : cases) {
        RefPtr<VLParticleSystemQuad> burst = c.make();
        ASSERT_TRUE(burst) << c.name;
        EXPECT_EQ(burst->totalParticles(), unsigned(c.count)) << c.name;
        EXPECT_FLOAT_EQ(burst->duration(), 0.04f) << c.name;
        EXPECT_FLOAT_EQ(burst->life(), c.life) << c.name;
        EXPECT_FLOAT_EQ(burst->emissionRate(), c.count / c.life) << c.name;
        // The two steps straddle the 0.04 s duration: 0.03 s is still inside it, 0.05 s in total
        // is past it.
        burst->update(0.03f);
        EXPECT_TRUE(burst->active()) << c.name;
        burst->update(0.02f);
        EXPECT_FALSE(burst->active()) << c.name;
        // Stopping ends only the emission; particles already out live on. The slowest case, the
        // coin of 10, is due one particle every 0.04 s, so 0.05 s is just enough for one.
        EXPECT_GT(burst->particleCount(), 0u) << c.name;
    }
}

// Gem and star read the square "zozaz.png" of the HUD sheet, which they load themselves: the HUD need not
// have run.
TEST_F(QVParticlePresetsTest, GemAndStarLoadTheHudSheetThemselves) {
    frames()->removeSpriteFrames();
    // Proves the starting state: were the frame still cached, the gem would pass without loading
    // anything.
    ASSERT_EQ(frames()->spriteFrameByName("zozaz.png"), nullptr);
    RefPtr<QVParticleGem> gem = QVParticleGem::node();
    ASSERT_TRUE(gem);
    const VLSpriteFrame* square = frames()->spriteFrameByName("zozaz.png");
    ASSERT_TRUE(square);
    EXPECT_EQ(gem->texture(), square->texture());
    EXPECT_FALSE(gem->blendAdditive());

    // The gem has just loaded the sheet, so the cache is emptied again to make the star load it by
    // itself.
    frames()->removeSpriteFrames();
    RefPtr<QVParticleStar> star = QVParticleStar::node();
    ASSERT_TRUE(star);
    ASSERT_TRUE(frames()->spriteFrameByName("zozaz.png"));
    EXPECT_EQ(star->texture(), frames()->spriteFrameByName("zozaz.png")->texture());
    EXPECT_TRUE(star->blendAdditive());
    // Only the square, not the whole sheet it stands on.
    const float texel = 0.5f / static_cast<float>(star->texture()->pixelsWide());
    // A quad over the whole sheet would have its left edge at u = 0, or half a texel in if inset;
    // a larger u shows that the quad starts further inside the sheet.
    EXPECT_GT(star->quads().front().tl.texCoords.u, texel);
}

// The coin takes the HUD square when the sheet is loaded, else the file of the same name; the others load
// the sheet first.
TEST_F(QVParticlePresetsTest, TheBorderSquareComesFromTheSheetOrItsFile) {
    frames()->removeSpriteFrames();
    // The coin has to come before the splash here: the splash puts the sheet's frames in the
    // cache, and the coin would then no longer fall back to the file.
    RefPtr<QVParticleCoin> alone = QVParticleCoin::node();
    ASSERT_TRUE(alone && alone->texture());
    EXPECT_EQ(alone->texture(), VLTextureCache::sharedTextureCache()->textureForKey("zozazBorder.png"));

    RefPtr<QVParticleSplash> splash = QVParticleSplash::node();
    ASSERT_TRUE(splash);
    const VLSpriteFrame* square = frames()->spriteFrameByName("zozazBorder.png");
    ASSERT_TRUE(square);
    EXPECT_EQ(splash->texture(), square->texture());
    // The same call as for the first coin, now with the sheet loaded, must pick the sheet's
    // texture.
    RefPtr<QVParticleCoin> withSheet = QVParticleCoin::node();
    EXPECT_EQ(withSheet->texture(), square->texture());
}

TEST_F(QVParticlePresetsTest, TheSplashLeavesUpwardsAgainstGravity) {
    RefPtr<QVParticleSplash> splash = QVParticleSplash::particleWithTotalParticles(30);
    ASSERT_TRUE(splash);
    // A negative speed along 270 degrees, which points down, sends particles up at 100 points a
    // second. Leaving variances aside, gravity of -200 stops them after 0.5 s, 25 points up, and
    // then pulls them back down.
    EXPECT_EQ(splash->speed(), -100);
    EXPECT_EQ(splash->angle(), 270);
    EXPECT_EQ(splash->gravity(), (CGPoint{0, -200}));
    EXPECT_EQ(splash->emissionRate(), 15);
    EXPECT_EQ(splash->positionType(), VLParticleSystem::kVLPositionTypeRelative);
    const vlColor4F start = splash->startColor(), end = splash->endColor();
    // Takes the end colour with the start's alpha, so the comparison shows that only the opacity
    // changes over a particle's life.
    EXPECT_EQ((vlColor4F{end.r, end.g, end.b, start.a}), start);
    EXPECT_FLOAT_EQ(end.a, 0.3f);
}

// Values that depend on the device: doubled on a tablet, and the coin's spread by screen.
TEST_F(QVParticlePresetsTest, DeviceValuesFollowTheScreen) {
    struct Case {
        Kind device;
        CGPoint spread;
        float speed;
    };
    const Case cases[] = {{Kind::Phone, {10, 10}, 180},
                          {Kind::Retina4, {11.833f, 10}, 180},
                          {Kind::Tablet, {21.333f, 24}, 360}};
    for (const Case& c : cases) {
        // Device and setting must both be in place before the coin is made, since its values are
        // read right after creation.
        useCourseDevice(c.device);
        GlobalSettings::sharedInstance()->setIsOnRetina4(c.device == Kind::Retina4);
        RefPtr<QVParticleCoin> coin = QVParticleCoin::node();
        ASSERT_TRUE(coin);
        EXPECT_EQ(coin->posVar(), c.spread);
        EXPECT_EQ(coin->speed(), c.speed);
        const CGSize window = director()->winSize();
        EXPECT_EQ(coin->position(), (CGPoint{window.width / 2, window.height / 2}));
    }
    // The settings object is shared, so the flag is put back for whatever runs next.
    GlobalSettings::sharedInstance()->setIsOnRetina4(false);
}

// Snow starts slow, left of the centre; the fast mode moves it 200 points right of the centre (400 on a
// tablet) and spreads it over 0.8 of the window.
TEST_F(QVParticlePresetsTest, SnowsFastModeMovesRightAndWidens) {
    for (const Kind device : {Kind::Phone, Kind::Tablet}) {
        useCourseDevice(device);
        const float scale = device == Kind::Tablet ? 2 : 1;
        const CGSize window = director()->winSize();
        RefPtr<QVParticleSnow> snow = QVParticleSnow::node();
        ASSERT_TRUE(snow);
        EXPECT_EQ(snow->totalParticles(), 300u);
        EXPECT_EQ(snow->position(), (CGPoint{window.width / 2 - 40 * scale, window.height}));
        // Half a window either side of a centre shifted by 40 covers x from -40 to width - 40 on a
        // phone.
        EXPECT_EQ(snow->posVar(), (CGPoint{window.width / 2, 0}));
        EXPECT_FLOAT_EQ(snow->emissionRate(), 6.67f);
        snow->switchToFastMode();
        EXPECT_EQ(snow->position(), (CGPoint{window.width / 2 + 200 * scale, window.height}));
        // In a window 480 wide, for example, this is 440 plus or minus 384, so flakes start
        // between x 56 and 824, many of them beyond the right edge.
        EXPECT_EQ(snow->posVar(), (CGPoint{0.8f * window.width, 0}));
        EXPECT_EQ(snow->emissionRate(), 15);
        // At 200 degrees flakes travel mostly left and only a little down, so they must start
        // further right to cross the window; the slow mode's 250 is mostly down.
        EXPECT_EQ(snow->angle(), 200);
        EXPECT_EQ(snow->speed(), 90 * scale);
        snow->switchToSlowMode();
        EXPECT_EQ(snow->angle(), 250);
    }
}

TEST_F(QVParticlePresetsTest, RainFallsFromTheTopOfTheWindow) {
    RefPtr<QVParticleRain> rain = QVParticleRain::particleWithTotalParticles(1000);
    ASSERT_TRUE(rain);
    const CGSize window = director()->winSize();
    EXPECT_EQ(rain->position(), (CGPoint{window.width / 2, window.height}));
    EXPECT_EQ(rain->duration(), VLParticleSystem::kVLParticleDurationInfinity);
    EXPECT_EQ(rain->emissionRate(), 20);
    // The same direction as 250 degrees: down, leaning to the left.
    EXPECT_EQ(rain->angle(), -110);
    // This constant is a marker, not a size: each drop keeps the size it started with.
    EXPECT_EQ(rain->endSize(), VLParticleSystem::kVLParticleStartSizeEqualToEndSize);
}

} // namespace
