/*
 * Checks the quads that a particle system builds for drawing: corner positions, colours, texture
 * coordinates, pool size, draw calls and blend state. Some tests hand a made-up particle straight
 * to updateQuadWithParticle() and read quad 0, so no emission or ageing is involved. Others fill
 * the pool with update(), which emits, ages and writes the quads, and then compare quads() with
 * particles(). The fixture seeds the shared random generator and loads a 64 x 64 texture before
 * each test, and most systems come from still().
 */
#include "engine/nodes/VLParticleSystemQuad.h"

#include "SpriteTestSupport.h"
#include "engine/nodes/VLSpriteFrame.h"
#include "platform/core/Random.h"

#include <GLES2/gl2.h>
#include <cmath>

namespace {

class VLParticleSystemQuadTest : public SpriteTest {
protected:
    void SetUp() override {
        SpriteTest::SetUp();
        // Emission draws on this shared generator, so a fixed seed keeps each test's particles the
        // same from run to run, whatever ran before it.
        platform::Random::shared().seed(11);
        _texture = VLTextureCache::sharedTextureCache()->addImage(writeQuadrants("sheet.png", 64, 64));
        ASSERT_NE(_texture, nullptr);
    }

    // A system whose particles live ten seconds and stand still.
    VLParticleSystemQuad* still(unsigned pool, float rate) {
        // A duration of -1 emits without end and an end size of -1 keeps the start size. With no
        // size change, a test can set a particle's size by hand and find it unaltered after an
        // update.
        VLParticleSystemQuad* system = VLParticleSystemQuad::particleWithTotalParticles(pool);
        system->setDuration(-1);
        system->setLife(10);
        system->setEmissionRate(rate);
        system->setEndSize(-1);
        system->setStartSize(10);
        system->setTexture(_texture);
        return system;
    }

    // Fills just the fields that the corner and colour tests depend on. The position is left out
    // because updateQuadWithParticle() takes it as a separate argument.
    static sVLParticle particle(float size, float rotation, vlColor4F color) {
        sVLParticle p;
        p.size = size;
        p.rotation = rotation;
        p.color = color;
        return p;
    }

    VLTexture2D* _texture = nullptr;
};

// A particle of size 10 at (100, 100) reaches 5 to each side, so unturned its bottom left is (95,
// 95). A clockwise quarter turn takes the offset (x, y) to (y, -x): (-5, -5) becomes (-5, 5),
// which puts that corner at (95, 105).
TEST_F(VLParticleSystemQuadTest, QuadCornersFollowSizeAndRotation) {
    VLParticleSystemQuad* system = still(1, 0);
    struct Case {
        float rotation;
        vlVertex3F bl, br, tl, tr;
    };
    const Case cases[] = {
        {0, {95, 95, 0}, {105, 95, 0}, {95, 105, 0}, {105, 105, 0}},
        // Positive rotation turns clockwise.
        {90, {95, 105, 0}, {95, 95, 0}, {105, 105, 0}, {105, 95, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rotation);
        sVLParticle p = particle(10, c.rotation, {1, 1, 1, 1});
        // No update has run on this system, so each direct call overwrites quad 0 and the cases do
        // not need a fresh system.
        system->updateQuadWithParticle(&p, {100, 100});
        const vlV3F_C4B_T2F_Quad& q = system->quads()[0];
        for (auto [got, want] : {std::pair{q.bl.vertices, c.bl}, std::pair{q.br.vertices, c.br},
                                 std::pair{q.tl.vertices, c.tl}, std::pair{q.tr.vertices, c.tr}}) {
            EXPECT_NEAR(got.x, want.x, 1e-4f);
            EXPECT_NEAR(got.y, want.y, 1e-4f);
            EXPECT_EQ(got.z, 0.0f);
        }
    }
}

TEST_F(VLParticleSystemQuadTest, TurnedCornersAreRightInEveryQuarterTurnAndAtLargeAngles) {
    // The quad's corner (-h, -h) turned clockwise by the rotation, against a rotation in double precision:
    // every quarter turn and its edges, negative angles and many turns. Past a million degrees a float angle
    // itself is coarser than the test; there the corner must still lie on its circle.
    VLParticleSystemQuad* system = still(1, 0);
    for (float rotation :
         {1.0f,   30.0f,  44.9f,  45.0f,   45.1f,   90.0f,  134.5f,    180.0f,    225.0f, 269.99f,
          315.0f, 359.5f, -10.0f, -135.0f, -270.5f, 750.0f, -1000.25f, 123456.7f, 2.5e9f, -3e12f}) {
        SCOPED_TRACE(rotation);
        sVLParticle p = particle(10, rotation, {1, 1, 1, 1});
        system->updateQuadWithParticle(&p, {100, 100});
        // The mathematical angle grows counter-clockwise while the particle's rotation is
        // clockwise, hence the minus sign. Widening the float to double before the multiplication
        // keeps rounding out of the reference value.
        const double r = -double(rotation) * 3.14159265358979323846 / 180;
        const double c = std::cos(r), s = std::sin(r);
        const vlVertex3F bl = system->quads()[0].bl.vertices;
        // The corner of a square with half side 5 lies 5 times the square root of two, about 7.07,
        // from its centre. This holds for any angle, so it is checked even where the direction is
        // not.
        EXPECT_NEAR(std::hypot(bl.x - 100.0, bl.y - 100.0), 5 * std::sqrt(2.0), 1e-4);
        // Near 2.5e9 neighbouring floats are 256 degrees apart, so there an exact corner would say
        // little.
        if (std::fabs(rotation) < 1e6f) {
            // Rotating (-5, -5) by r gives x = -5c + 5s and y = -5s - 5c. For a rotation of 90, c
            // is 0 and s is -1, so the corner is (95, 105), as in the table of the test above.
            EXPECT_NEAR(bl.x, -5 * c + 5 * s + 100, 2e-3);
            EXPECT_NEAR(bl.y, -5 * s - 5 * c + 100, 2e-3);
        }
    }
}

TEST_F(VLParticleSystemQuadTest, EachLiveParticleDrawsItsOwnQuadWhenParticlesDieAcrossRuns) {
    // More particles than an update moves before drawing them, some dying at the edges of those runs and at
    // the end: the last particle takes each dead one's place, and quad k must show live particle k.
    constexpr unsigned kRun = VLParticleSystem::kParticleRun;
    // Three full runs and a partial one, so that the short last run is exercised as well.
    constexpr unsigned kCount = 3 * kRun + 5;
    // A million births per second offers about 10,000 in the 0.01 s step below, and the pool size
    // cuts that off at kCount.
    VLParticleSystemQuad* system = still(kCount, 1e6f);
    // Spreading positions and turns makes the quads differ, so one written to the wrong slot shows
    // up in the checks below.
    system->setPosVar({50, 50});
    system->setStartSpinVar(180);
    system->update(0.01f);
    ASSERT_EQ(system->particleCount(), kCount);
    sVLParticle* particles = system->particles();
    for (unsigned i = 0; i < kCount; ++i)
        particles[i].size = float(i + 1); // tells the quads apart
    // These are the first particle, both sides of a run boundary, one inside a later run, and the
    // last two. The last two matter most: when slot 0 is filled from the end, the record that
    // arrives is itself due to die, so the slot has to be examined again before it is drawn.
    for (unsigned dying : {0u, kRun - 1, kRun, 2 * kRun + 1, kCount - 2, kCount - 1})
        particles[dying].timeToLive = 0.001f;
    // With emission on, newborn particles would take the freed places and hide the six deaths.
    system->setEmissionRate(0);
    system->update(0.01f);
    ASSERT_EQ(system->particleCount(), kCount - 6);
    // particleIdx() counts the quads written in this pass. If it fell behind the live count, some
    // particles would have no quad.
    ASSERT_EQ(system->particleIdx(), kCount - 6);
    for (unsigned k = 0; k < system->particleCount(); ++k) {
        const sVLParticle& p = system->particles()[k];
        const vlV3F_C4B_T2F_Quad& q = system->quads()[k];
        // The square's diagonal is its size times the square root of two, whatever its turn.
        const float diagonal =
            std::hypot(q.tr.vertices.x - q.bl.vertices.x, q.tr.vertices.y - q.bl.vertices.y);
        EXPECT_NEAR(diagonal, p.size * std::sqrt(2.0f), 1e-3f) << "quad " << k;
        // The midpoint of two opposite corners is the particle's position. The emitter has not
        // been moved, so the stored position and the drawn one can be compared directly.
        const CGPoint centre{(q.tr.vertices.x + q.bl.vertices.x) / 2,
                             (q.tr.vertices.y + q.bl.vertices.y) / 2};
        EXPECT_NEAR(centre.x, p.pos.x, 1e-3f) << "quad " << k;
        EXPECT_NEAR(centre.y, p.pos.y, 1e-3f) << "quad " << k;
    }
}

TEST_F(VLParticleSystemQuadTest, ColoursArePremultipliedOnlyWhenOpacityModifiesRGB) {
    VLParticleSystemQuad* system = still(1, 0);
    sVLParticle p = particle(4, 0, {1, 0.5f, 0.2f, 0.5f});
    system->setOpacityModifyRGB(false);
    system->updateQuadWithParticle(&p, {0, 0});
    // Channels are scaled by 255 and cut off, not rounded: 0.5 gives 127.5 and so 127, while 0.2
    // gives 51.
    EXPECT_EQ(system->quads()[0].tl.colors, (vlColor4B{255, 127, 51, 127}));
    system->setOpacityModifyRGB(true);
    system->updateQuadWithParticle(&p, {0, 0});
    // Here each colour channel is multiplied by the alpha of 0.5 first: 0.5 * 0.5 * 255 = 63.75
    // gives 63, and 0.2 * 0.5 * 255 = 25.5 gives 25. Alpha itself stays 127.
    EXPECT_EQ(system->quads()[0].br.colors, (vlColor4B{127, 63, 25, 127}));
    // A colour that overshot in its last frame, or became NaN, still gives a byte.
    p.color = {-2, 3, std::nanf(""), 1.5f};
    system->setOpacityModifyRGB(false);
    system->updateQuadWithParticle(&p, {0, 0});
    // The values are clamped before the conversion: -2 and NaN become 0, 3 and 1.5 become 255.
    // Converting an out-of-range float to an integer without this would be undefined in C++.
    EXPECT_EQ(system->quads()[0].bl.colors, (vlColor4B{0, 255, 0, 255}));
}

// On a 64-texel side the inset edges are 0.5 / 64 = 1/128 and 63.5 / 64 = 127/128. The coordinates
// are there for the whole pool as soon as the texture is set, before any particle is born.
TEST_F(VLParticleSystemQuadTest, TextureCoordinatesAreInsetByHalfATexel) {
    VLParticleSystemQuad* system = still(3, 0);
    for (const vlV3F_C4B_T2F_Quad& q : system->quads()) {
        EXPECT_FLOAT_EQ(q.tl.texCoords.u, 1.0f / 128);
        EXPECT_FLOAT_EQ(q.tl.texCoords.v, 1.0f / 128);
        EXPECT_FLOAT_EQ(q.bl.texCoords.v, 127.0f / 128);
        EXPECT_FLOAT_EQ(q.tr.texCoords.u, 127.0f / 128);
        EXPECT_FLOAT_EQ(q.br.texCoords.u, 127.0f / 128);
        EXPECT_FLOAT_EQ(q.br.texCoords.v, 127.0f / 128);
    }
    // The rectangle is in pixels and the inset applies inside it: the left edge is 32.5 / 64 =
    // 65/128 and the bottom edge is 31.5 / 64 = 63/128.
    system->setTexture(_texture, CGRect{{32, 0}, {32, 32}});
    const vlV3F_C4B_T2F_Quad& q = system->quads()[2];
    EXPECT_FLOAT_EQ(q.tl.texCoords.u, 65.0f / 128);
    EXPECT_FLOAT_EQ(q.br.texCoords.u, 127.0f / 128);
    EXPECT_FLOAT_EQ(q.br.texCoords.v, 63.0f / 128);
}

TEST_F(VLParticleSystemQuadTest, GrowingResetsAndShrinkingKeepsTheAllocation) {
    VLParticleSystemQuad* system = still(4, 100);
    system->update(0.1f);
    ASSERT_EQ(system->particleCount(), 4u);

    // Shrinking lowers the limit without giving memory back, so the two counts may differ
    // afterwards.
    system->setTotalParticles(2);
    EXPECT_EQ(system->totalParticles(), 2u);
    EXPECT_EQ(system->allocatedParticles(), 4u);
    // A zero step gives the pending reset its chance to run while adding no time from which new
    // particles could be born.
    system->update(0);
    EXPECT_EQ(system->particleCount(), 0u) << "a reset removes every live particle at the next update";

    system->setTotalParticles(8);
    EXPECT_EQ(system->totalParticles(), 8u);
    EXPECT_EQ(system->allocatedParticles(), 8u);
    EXPECT_EQ(system->particleCount(), 0u);
    ASSERT_EQ(system->quads().size(), 8u);
    // Six indices per quad: 8 * 6 = 48. Entry 42 is the first of quad 7, whose four vertices start
    // at 7 * 4 = 28.
    ASSERT_EQ(system->indices().size(), 48u);
    EXPECT_EQ(system->indices()[42], 28);
    EXPECT_FLOAT_EQ(system->quads()[7].br.texCoords.u, 127.0f / 128) << "new quads show the texture too";
    system->update(0.1f);
    EXPECT_EQ(system->particleCount(), 8u);

    // With four vertices per quad, 16-bit indices reach at most 65,536 / 4 = 16,384 quads. A
    // request beyond the limit leaves the current size as it was.
    system->setTotalParticles(VLParticleSystem::kMaxParticles + 1);
    EXPECT_EQ(system->totalParticles(), 8u) << "refused: 16-bit indices cannot reach it";
}

TEST_F(VLParticleSystemQuadTest, DrawsItsLiveParticlesInOneCall) {
    VLParticleSystemQuad* system = still(10, 100);
    system->setPosition({32, 32});
    system->setStartColor({1, 1, 1, 1});
    system->setEndColor({1, 1, 1, 1});
    system->setStartSize(20);
    // At 100 per second the period is 0.01 s, so 0.035 s holds three births and leaves half a
    // period over.
    system->update(0.035f);
    ASSERT_EQ(system->particleCount(), 3u);
    ASSERT_EQ(system->particleIdx(), 3u);

    const std::uint32_t before = VLDirector::drawCallCount();
    system->visit();
    EXPECT_EQ(VLDirector::drawCallCount(), before + 1);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    // The centre of the emitter shows the texture's centre, where its four quadrants meet; the corners of
    // the window stay black.
    const std::vector<std::uint8_t> frame = readFrame();
    const Pixel centre = at(frame, 64, 32, 32);
    EXPECT_GT(centre[0] + centre[1] + centre[2], 200);
    // A square of side 20 around (32, 32) reaches about 14 pixels from its centre at most, well
    // short of pixel (2, 2).
    EXPECT_EQ(at(frame, 64, 2, 2), (Pixel{0, 0, 0, 255}));

    system->setVisible(false);
    // An update while hidden writes no quads and leaves the index at 0. draw() relies on that
    // index, so showing the system again draws nothing until another update has run.
    system->update(0.01f);
    EXPECT_EQ(system->particleIdx(), 0u);
    system->setVisible(true);
    const std::uint32_t hidden = VLDirector::drawCallCount();
    system->draw();
    EXPECT_EQ(VLDirector::drawCallCount(), hidden) << "nothing was written this frame, so nothing is drawn";
}

TEST_F(VLParticleSystemQuadTest, TheBlendEndStateDependsOnTheTexturesAlpha) {
    VLParticleSystemQuad* system = VLParticleSystemQuad::particleWithTotalParticles(1);
    ASSERT_TRUE(_texture->hasPremultipliedAlpha());
    system->setTexture(_texture);
    EXPECT_TRUE(system->doesOpacityModifyRGB());
    EXPECT_EQ(system->blendFunc(), (vlBlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA}));
    system->setBlendAdditive(true);
    EXPECT_TRUE(system->blendAdditive());
    EXPECT_TRUE(system->doesOpacityModifyRGB()) << "setBlendAdditive leaves it alone";
    // The texture is still premultiplied, but this pair expects straight colours, so
    // setBlendFunc() turns the flag off.
    system->setBlendFunc({GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA});
    EXPECT_FALSE(system->doesOpacityModifyRGB());
    // Leaving additive blending picks the pair from the texture's alpha and not from the pair set
    // last.
    system->setBlendAdditive(false);
    EXPECT_EQ(system->blendFunc(), (vlBlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA}));
}

TEST_F(VLParticleSystemQuadTest, ADisplayFrameGivesItsWholeTexture) {
    VLParticleSystemQuad* system = still(2, 0);
    VLTexture2D* other = VLTextureCache::sharedTextureCache()->addImage(writeQuadrants("other.png", 32, 32));
    system->setDisplayFrame(VLSpriteFrame::frameWithTexture(other, CGRect{{0, 0}, {8, 8}}));
    EXPECT_EQ(system->texture(), other);
    // The far edge is 31.5 / 32 = 63/64. Had the 8-pixel rectangle been used, it would be 7.5 / 32
    // = 15/64.
    EXPECT_FLOAT_EQ(system->quads()[1].br.texCoords.u, 63.0f / 64) << "the frame's rectangle is not used";
}

} // namespace
