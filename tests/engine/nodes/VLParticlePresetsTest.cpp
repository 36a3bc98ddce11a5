/*
 * Pins down the settings of the eleven ready-made particle effects. The make template builds a
 * preset with its default pool or a given one, and its instantiations share one signature, so
 * tables of function pointers can drive the tests. One table covers pool, emission rate and
 * blending, another the emitter values on a window of known size. The last test runs the explosion
 * through time to show that emission ends before its particles do.
 */
#include "SceneTestSupport.h"
#include "SpriteTestSupport.h"
#include "engine/nodes/VLParticleExplosion.h"
#include "engine/nodes/VLParticleFire.h"
#include "engine/nodes/VLParticleFireworks.h"
#include "engine/nodes/VLParticleFlower.h"
#include "engine/nodes/VLParticleGalaxy.h"
#include "engine/nodes/VLParticleMeteor.h"
#include "engine/nodes/VLParticleRain.h"
#include "engine/nodes/VLParticleSmoke.h"
#include "engine/nodes/VLParticleSnow.h"
#include "engine/nodes/VLParticleSpiral.h"
#include "engine/nodes/VLParticleSun.h"
#include "platform/core/Random.h"

#include <GLES2/gl2.h>
#include <functional>

namespace {

class VLParticlePresetsTest : public SpriteTest {};

// On a 480 x 320 point window, so that the share of the window a preset is placed at shows.
class VLParticlePresetsOnAWindowTest : public VLParticlePresetsTest {
protected:
    void SetUp() override {
        // Set before the base SetUp, so that a director first created there already comes from
        // this factory and has the 480 x 320 window.
        VLDirector::setDefaultDirector(&SceneTestDirector::create);
        VLParticlePresetsTest::SetUp();
    }
    void TearDown() override {
        // The shared director outlives a single test, so it is purged here, and the factory is
        // cleared last so that later tests don't inherit this window.
        VLDirector::purgeSharedDirector();
        VLParticlePresetsTest::TearDown();
        VLDirector::setDefaultDirector(nullptr);
    }
};

// A count of 0 stands for the preset's own init() with its default pool, so an empty pool can't be
// asked for here. The object is autoreleased, so the caller owns nothing, and a failed init gives
// null.
template <class Preset>
VLParticleSystemQuad* make(unsigned count) {
    auto* system = newAutoreleased<Preset>();
    if (count == 0)
        return system->init() ? system : nullptr;
    return system->initWithTotalParticles(count) ? system : nullptr;
}

// One row of the pool, rate and blend table. Rows are filled by position, so the order of the
// fields must match them.
struct PresetCase {
    const char* name;
    VLParticleSystemQuad* (*make)(unsigned);
    unsigned pool;
    // For most rows this is pool over life, as in 1500 / 3.5 for Fireworks. Explosion divides by
    // its duration instead, 700 / 0.1 = 7000, while Snow and Rain have a fixed rate that ignores
    // the pool.
    float rate;      // at the default pool
    float rateOf100; // with a pool of 100
    bool additive;
    // Expected value of doesOpacityModifyRGB(). Sun is the one row where it is false, although its
    // texture is premultiplied like the others.
    bool premultiplies; // with the premultiplied "fire.png"
};

const PresetCase kPresets[] = {
    {"Fireworks", &make<VLParticleFireworks>, 1500, 1500 / 3.5f, 100 / 3.5f, false, true},
    {"Fire", &make<VLParticleFire>, 250, 250 / 3.0f, 100 / 3.0f, true, true},
    {"Sun", &make<VLParticleSun>, 350, 350, 100, true, false},
    {"Galaxy", &make<VLParticleGalaxy>, 200, 50, 25, true, true},
    {"Flower", &make<VLParticleFlower>, 250, 62.5f, 25, true, true},
    {"Meteor", &make<VLParticleMeteor>, 150, 75, 50, true, true},
    {"Spiral", &make<VLParticleSpiral>, 500, 500 / 12.0f, 100 / 12.0f, false, true},
    {"Explosion", &make<VLParticleExplosion>, 700, 7000, 1000, false, true},
    {"Smoke", &make<VLParticleSmoke>, 200, 50, 25, false, true},
    {"Snow", &make<VLParticleSnow>, 700, 10, 10, false, true},
    {"Rain", &make<VLParticleRain>, 1000, 20, 20, false, true},
};

TEST_F(VLParticlePresetsTest, EachPresetHasItsPoolRateAndBlendEndState) {
    for (const PresetCase& c : kPresets) {
        SCOPED_TRACE(c.name);
        VLParticleSystemQuad* system = c.make(0);
        ASSERT_NE(system, nullptr);
        EXPECT_EQ(system->totalParticles(), c.pool);
        EXPECT_FLOAT_EQ(system->emissionRate(), c.rate);
        EXPECT_EQ(system->emitterMode(), VLParticleSystem::kVLParticleModeGravity);
        EXPECT_EQ(system->endSize(), -1.0f);
        ASSERT_NE(system->texture(), nullptr) << "fire.png from the bundle";
        // The blend and premultiply columns hold only for a premultiplied texture, so the test
        // stops here if the image was loaded otherwise.
        ASSERT_TRUE(system->texture()->hasPremultipliedAlpha());
        EXPECT_EQ(system->blendAdditive(), c.additive);
        // The exact factors are checked for the plain presets only; for the additive ones the flag
        // above is the whole check.
        if (!c.additive) {
            EXPECT_EQ(system->blendFunc(), (vlBlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA}));
        }
        EXPECT_EQ(system->doesOpacityModifyRGB(), c.premultiplies);

        // A second pool size shows which values scale. The pool and, except for Snow and Rain, the
        // rate change, while life and start colour must equal those of the default build.
        VLParticleSystemQuad* small = c.make(100);
        ASSERT_NE(small, nullptr);
        EXPECT_EQ(small->totalParticles(), 100u);
        EXPECT_FLOAT_EQ(small->emissionRate(), c.rateOf100);
        EXPECT_EQ(small->life(), system->life());
        EXPECT_EQ(small->startColor(), system->startColor());
    }
}

TEST_F(VLParticlePresetsTest, PresetsArePlacedByTheWindowSize) {
    // Read from the director and not written as numbers, so the expected values hold for whatever
    // window the fixture provides.
    const CGSize win = VLDirector::sharedDirector()->winSize();
    const float w = win.width, h = win.height;
    EXPECT_EQ(make<VLParticleFire>(0)->position(), (CGPoint{w / 2, 60}));
    EXPECT_EQ(make<VLParticleFire>(0)->posVar(), (CGPoint{40, 20}));
    // Snow starts 10 points above the top edge. A variance of half the width on either side of the
    // middle spreads it over the full width.
    EXPECT_EQ(make<VLParticleSnow>(0)->position(), (CGPoint{w / 2, h + 10}));
    EXPECT_EQ(make<VLParticleSnow>(0)->posVar(), (CGPoint{w / 2, 0}));
    EXPECT_EQ(make<VLParticleSmoke>(0)->position(), (CGPoint{w / 2, 0}));
    EXPECT_EQ(make<VLParticleRain>(0)->gravity(), (CGPoint{10, -10}));
}

TEST_F(VLParticlePresetsOnAWindowTest, EachPresetHasItsEmitterSettings) {
    // One row of expected emitter values. Many neighbouring fields are floats, so two swapped
    // entries in a row would still compile and only show up as a failed check.
    struct Settings {
        const char* name;
        VLParticleSystemQuad* (*make)(unsigned);
        float duration;
        CGPoint gravity;
        float speed, speedVar, radialAccel, radialAccelVar, tangentialAccel, tangentialAccelVar;
        float angle, angleVar;
        CGPoint position, posVar;
        float life, lifeVar, startSize, startSizeVar;
        vlColor4F startColor, startColorVar, endColor, endColorVar;
    };
    const CGSize win = VLDirector::sharedDirector()->winSize();
    // Width and height differ, so a preset that mixes up the axes is caught: the centre is (240,
    // 160). The rows below are computed from this size, hence the hard stop.
    ASSERT_EQ(win, (CGSize{480, 320}));
    const float w = win.width, h = win.height;
    const float forever = VLParticleSystem::kVLParticleDurationInfinity;
    // One row a preset: duration, gravity, speed, radial and tangential acceleration, angle (each with its
    // variance), position and its variance, life, start size, then the four colours.
    // clang-format off
    const Settings presets[] = {
        {"Explosion", &make<VLParticleExplosion>, 0.1f, {0, 0}, 70, 40, 0, 0, 0, 0, 90, 360,
         {w / 2, h / 2}, {0, 0}, 5, 2, 15, 10,
         {0.7f, 0.1f, 0.2f, 1}, {0.5f, 0.5f, 0.5f, 0}, {0.5f, 0.5f, 0.5f, 0}, {0.5f, 0.5f, 0.5f, 0}},
        {"Fire", &make<VLParticleFire>, forever, {0, 0}, 60, 20, 0, 0, 0, 0, 90, 10,
         {w / 2, 60}, {40, 20}, 3, 0.25f, 54, 10,
         {0.76f, 0.25f, 0.12f, 1}, {0, 0, 0, 0}, {0, 0, 0, 1}, {0, 0, 0, 0}},
        {"Fireworks", &make<VLParticleFireworks>, forever, {0, -90}, 180, 50, 0, 0, 0, 0, 90, 20,
         {w / 2, h / 2}, {0, 0}, 3.5f, 1, 8, 2,
         {0.5f, 0.5f, 0.5f, 1}, {0.5f, 0.5f, 0.5f, 0.1f}, {0.1f, 0.1f, 0.1f, 0.2f}, {0.1f, 0.1f, 0.1f, 0.2f}},
        {"Flower", &make<VLParticleFlower>, forever, {0, 0}, 80, 10, -60, 0, 15, 0, 90, 360,
         {w / 2, h / 2}, {0, 0}, 4, 1, 30, 10,
         {0.5f, 0.5f, 0.5f, 1}, {0.5f, 0.5f, 0.5f, 0.5f}, {0, 0, 0, 1}, {0, 0, 0, 0}},
        {"Galaxy", &make<VLParticleGalaxy>, forever, {0, 0}, 60, 10, -80, 0, 80, 0, 90, 360,
         {w / 2, h / 2}, {0, 0}, 4, 1, 37, 10,
         {0.12f, 0.25f, 0.76f, 1}, {0, 0, 0, 0}, {0, 0, 0, 1}, {0, 0, 0, 0}},
        {"Meteor", &make<VLParticleMeteor>, forever, {-200, 200}, 15, 5, 0, 0, 0, 0, 90, 360,
         {w / 2, h / 2}, {0, 0}, 2, 1, 60, 10,
         {0.2f, 0.4f, 0.7f, 1}, {0, 0, 0.2f, 0.1f}, {0, 0, 0, 1}, {0, 0, 0, 0}},
        {"Rain", &make<VLParticleRain>, forever, {10, -10}, 130, 30, 0, 1, 0, 1, -90, 5,
         {w / 2, h}, {w / 2, 0}, 4.5f, 0, 4, 2,
         {0.7f, 0.8f, 1, 1}, {0, 0, 0, 0}, {0.7f, 0.8f, 1, 0.5f}, {0, 0, 0, 0}},
        {"Smoke", &make<VLParticleSmoke>, forever, {0, 0}, 25, 10, 0, 0, 0, 0, 90, 5,
         {w / 2, 0}, {20, 0}, 4, 1, 60, 10,
         {0.8f, 0.8f, 0.8f, 1}, {0.02f, 0.02f, 0.02f, 0}, {0, 0, 0, 1}, {0, 0, 0, 0}},
        {"Snow", &make<VLParticleSnow>, forever, {0, -1}, 5, 1, 0, 1, 0, 1, -90, 5,
         {w / 2, h + 10}, {w / 2, 0}, 45, 15, 10, 5,
         {1, 1, 1, 1}, {0, 0, 0, 0}, {1, 1, 1, 0}, {0, 0, 0, 0}},
        {"Spiral", &make<VLParticleSpiral>, forever, {0, 0}, 150, 0, -380, 0, 45, 0, 90, 0,
         {w / 2, h / 2}, {0, 0}, 12, 0, 20, 0,
         {0.5f, 0.5f, 0.5f, 1}, {0.5f, 0.5f, 0.5f, 0}, {0.5f, 0.5f, 0.5f, 1}, {0.5f, 0.5f, 0.5f, 0}},
        {"Sun", &make<VLParticleSun>, forever, {0, 0}, 20, 5, 0, 0, 0, 0, 90, 360,
         {w / 2, h / 2}, {0, 0}, 1, 0.5f, 30, 10,
         {0.76f, 0.25f, 0.12f, 1}, {0, 0, 0, 0}, {0, 0, 0, 1}, {0, 0, 0, 0}},
    };
    // clang-format on
    for (const Settings& c : presets) {
        SCOPED_TRACE(c.name);
        VLParticleSystemQuad* system = c.make(0);
        ASSERT_NE(system, nullptr);
        // Explosion is the only row with a finite duration, 0.1 s; the others emit without end.
        EXPECT_EQ(system->duration(), c.duration);
        EXPECT_EQ(system->gravity(), c.gravity);
        EXPECT_EQ(system->speed(), c.speed);
        EXPECT_EQ(system->speedVar(), c.speedVar);
        EXPECT_EQ(system->radialAccel(), c.radialAccel);
        EXPECT_EQ(system->radialAccelVar(), c.radialAccelVar);
        EXPECT_EQ(system->tangentialAccel(), c.tangentialAccel);
        EXPECT_EQ(system->tangentialAccelVar(), c.tangentialAccelVar);
        // Angles are in degrees, with 90 up and -90 down, so Rain and Snow fall. A variance of 360
        // lets particles leave in any direction.
        EXPECT_EQ(system->angle(), c.angle);
        EXPECT_EQ(system->angleVar(), c.angleVar);
        // Exact comparison works because the halves of 480 and 320 are whole numbers. Rain, for
        // example, sits at (240, 320) with a variance of 240 on x, which covers 0 to 480.
        EXPECT_EQ(system->position(), c.position);
        EXPECT_EQ(system->posVar(), c.posVar);
        EXPECT_EQ(system->life(), c.life);
        EXPECT_EQ(system->lifeVar(), c.lifeVar);
        EXPECT_EQ(system->startSize(), c.startSize);
        EXPECT_EQ(system->startSizeVar(), c.startSizeVar);
        // Components run red, green, blue, alpha. Snow goes from alpha 1 to 0 with its white
        // unchanged, so it fades out without darkening.
        EXPECT_EQ(system->startColor(), c.startColor);
        EXPECT_EQ(system->startColorVar(), c.startColorVar);
        EXPECT_EQ(system->endColor(), c.endColor);
        EXPECT_EQ(system->endColorVar(), c.endColorVar);
    }
}

TEST_F(VLParticlePresetsTest, TheExplosionIsOneBurstWhoseParticlesLiveOn) {
    // Lifetimes vary at random, so the seed keeps the run repeatable.
    platform::Random::shared().seed(3);
    VLParticleSystemQuad* explosion = make<VLParticleExplosion>(0);
    for (int frame = 0; frame < 3; ++frame)
        explosion->update(0.03f);
    EXPECT_TRUE(explosion->active()) << "0.09 s is not past 0.1 s";
    // The fourth step brings the time to 0.12 s, past the duration. At 7000 a second each step has
    // about 210 due: some 630 after three steps, and the fourth fills the pool to 700 before
    // emission stops.
    explosion->update(0.03f);
    EXPECT_FALSE(explosion->active());
    const unsigned born = explosion->particleCount();
    EXPECT_EQ(born, 700u);
    // Life is 5 s with a variance of 2, so 3 s at the least. The run has lasted 1.12 s by now, too
    // short for a death.
    explosion->update(1.0f);
    EXPECT_EQ(explosion->particleCount(), born) << "no particle lives less than 3 s";
}

} // namespace
