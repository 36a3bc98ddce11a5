/*
 * Checks how a particle system emits, ages, moves and retires its particles, without any drawing.
 * ProbeSystem replaces the two hooks that update() calls, one per drawn particle and one at the
 * end of the step, and records what it is given. Most tests build a system with still(), step it
 * by hand with chosen times, and look at the pool, the counters and the record. The last test runs
 * the system through the director instead, because it is about ownership and scheduling.
 */
#include "engine/nodes/VLParticleSystem.h"

#include "engine/core/EngineTest.h"
#include "engine/core/time/VLScheduler.h"
#include "platform/core/Random.h"

#include <cmath>
#include <vector>

namespace {

// A system that records what it would draw.
class ProbeSystem : public VLParticleSystem {
public:
    // Returns null when the pool size is refused, which the clamping test relies on. The object is
    // autoreleased, so a test that keeps no reference loses it when the pool drains.
    static ProbeSystem* make(unsigned count) {
        auto* system = newAutoreleased<ProbeSystem>();
        return system->initWithTotalParticles(count) ? system : nullptr;
    }
    // The position passed in is where the particle is drawn in the emitter's space, which can
    // differ from the position stored in the particle. The hook leaves particleIdx alone: update()
    // has to count the drawn particles itself.
    void updateQuadWithParticle(sVLParticle* particle, CGPoint position) override {
        drawn.push_back(position);
        sizes.push_back(particle->size);
    }
    void postStep() override { ++postSteps; }
    // Forgets the recorded particles but keeps postSteps, so that count runs over the probe's
    // whole life. Call it just before the update whose drawing is to be checked.
    void clear() {
        drawn.clear();
        sizes.clear();
    }

    std::vector<CGPoint> drawn;
    std::vector<float> sizes;
    int postSteps = 0;
};

class VLParticleSystemTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        platform::Random::shared().seed(7);
    }

    // Particles that stand still for a second, emitted at `rate` per second for ever.
    static ProbeSystem* still(unsigned pool, float rate) {
        // An unlimited duration and an unchanging size leave the rate, the life and the pool size
        // as the things a test has to reason about.
        ProbeSystem* system = ProbeSystem::make(pool);
        system->setDuration(VLParticleSystem::kVLParticleDurationInfinity);
        system->setLife(1);
        system->setEmissionRate(rate);
        system->setEndSize(VLParticleSystem::kVLParticleStartSizeEqualToEndSize);
        return system;
    }
};

TEST_F(VLParticleSystemTest, EmitsAtItsRateWithoutABacklogOnceFull) {
    ProbeSystem* system = still(5, 10);
    // The period is 1 / 10 = 0.1 s: 0.35 s gives three births and 0.05 s stays in the counter for
    // later steps.
    system->update(0.35f);
    EXPECT_EQ(system->particleCount(), 3u);
    EXPECT_NEAR(system->emitCounter(), 0.05f, 1e-5f);
    system->update(1.0f / 60);
    EXPECT_EQ(system->particleCount(), 3u) << "0.067 s of counter is less than one period";
    // About 0.567 s is now available, enough for five births, but the pool has room for two.
    system->update(0.5f);
    EXPECT_TRUE(system->isFull());
    const float counter = system->emitCounter();
    system->update(0.1f);
    system->update(0.1f);
    // A counter that kept growing would release a burst of particles as soon as places came free.
    EXPECT_EQ(system->emitCounter(), counter) << "a full pool builds no backlog";
    // Elapsed time, unlike the emission counter, goes on while the pool is full: the last three
    // steps add 0.5 + 0.1 + 0.1 = 0.7.
    EXPECT_FLOAT_EQ(system->elapsed(), 0.35f + 1.0f / 60 + 0.7f);
}

TEST_F(VLParticleSystemTest, ARateOfZeroEmitsNothingAndNeverEnds) {
    ProbeSystem* system = still(5, 0);
    system->setDuration(0.1f);
    for (int i = 0; i < 10; ++i)
        system->update(0.1f);
    EXPECT_EQ(system->particleCount(), 0u);
    // Time counts towards the duration only while the rate is above zero. Ten steps of 0.1 s
    // therefore never use up a duration of 0.1 s.
    EXPECT_EQ(system->elapsed(), 0.0f);
    EXPECT_TRUE(system->active());
}

TEST_F(VLParticleSystemTest, ADurationStopsEmissionButParticlesLiveOn) {
    ProbeSystem* system = still(100, 100);
    system->setDuration(0.1f);
    system->update(0.05f);
    system->update(0.05f);
    EXPECT_TRUE(system->active()) << "elapsed 0.1 does not exceed the duration";
    system->update(0.05f);
    EXPECT_FALSE(system->active());
    // The third step brings the time to 0.15, beyond the limit, and stopping sets it back to the
    // duration itself.
    EXPECT_EQ(system->elapsed(), 0.1f);
    const unsigned born = system->particleCount();
    EXPECT_GT(born, 0u);
    // The oldest particle is now at most 0.65 s old, inside its life of one second. The next half
    // second takes even the youngest to its end.
    system->update(0.5f);
    EXPECT_EQ(system->particleCount(), born) << "stopped, not killed";
    system->update(0.5f);
    EXPECT_EQ(system->particleCount(), 0u);

    // A reset makes a stopped system active again and restarts its time, so emission resumes with
    // the next update.
    system->resetSystem();
    system->update(0.05f);
    EXPECT_TRUE(system->active());
    EXPECT_GT(system->particleCount(), 0u);
}

TEST_F(VLParticleSystemTest, ADeadParticleIsReplacedByTheLastOneInTheSamePass) {
    ProbeSystem* system = still(4, 4);
    system->setLife(10);
    // Three are born, not four: a birth needs more than one full period in the counter, and after
    // three births exactly 0.25 s is left. The longer life set above keeps them all alive through
    // this one-second step.
    system->update(1.0f);
    ASSERT_EQ(system->particleCount(), 3u);
    sVLParticle* p = system->particles();
    // Sizes 1, 2 and 3 serve as names, so the checks below can tell which record ended up in which
    // slot.
    for (int i = 0; i < 3; ++i) {
        p[i].size = float(i + 1);
        p[i].deltaSize = 0;
        p[i].timeToLive = 1;
    }
    p[0].timeToLive = 0.01f;
    system->setEmissionRate(0);
    // Drops what the first update recorded, so that sizes holds the second pass alone.
    system->clear();
    system->update(0.02f);
    EXPECT_EQ(system->particleCount(), 2u);
    EXPECT_EQ(system->particles()[0].size, 3.0f) << "the last live record moved into the gap";
    EXPECT_EQ(system->particles()[1].size, 2.0f);
    // Slot 0 is looked at again after the move. Going straight on to slot 1 would leave the moved
    // particle unaged and undrawn for one frame.
    EXPECT_EQ(system->sizes, (std::vector<float>{3, 2})) << "the moved one was drawn in this pass";
    EXPECT_EQ(system->particleIdx(), system->particleCount());
    EXPECT_EQ(system->postSteps, 2);
}

TEST_F(VLParticleSystemTest, AnInvisibleSystemEmitsButNeitherAgesNorMovesItsParticles) {
    ProbeSystem* system = still(10, 10);
    system->setVisible(false);
    system->update(0.55f);
    EXPECT_EQ(system->particleCount(), 5u);
    // Emission comes before the visibility check: 0.55 s at ten per second gives five particles,
    // each with its full life of one second.
    EXPECT_EQ(system->particles()[0].timeToLive, 1.0f) << "not aged";
    EXPECT_TRUE(system->drawn.empty());
    EXPECT_EQ(system->particleIdx(), 0u);
    EXPECT_EQ(system->postSteps, 1) << "the upload still runs";
}

// A free particle keeps its place in the world, a relative one its place in the emitter's parent,
// and a grouped one its place in the emitter. Moving the emitter by +10 therefore shows a particle
// left behind at -10 for the first two types, while moving the parent does so just for the free
// type.
TEST_F(VLParticleSystemTest, PositionTypesDecideWhetherLiveParticlesFollowTheEmitter) {
    struct Case {
        int type;
        bool moveParent; // else the emitter itself moves
        float expectedX; // where the particle is drawn, in the emitter's space, after a move of +10
    };
    const Case cases[] = {
        {VLParticleSystem::kVLPositionTypeFree, false, -10},
        {VLParticleSystem::kVLPositionTypeFree, true, -10},
        {VLParticleSystem::kVLPositionTypeRelative, false, -10},
        {VLParticleSystem::kVLPositionTypeRelative, true, 0},
        {VLParticleSystem::kVLPositionTypeGrouped, false, 0},
        {VLParticleSystem::kVLPositionTypeGrouped, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << (c.moveParent ? " parent" : " emitter"));
        VLNode* parent = VLNode::node();
        // Offsets on both nodes keep world, parent and emitter space apart, so mixing up two of
        // them changes the result.
        parent->setPosition({100, 50});
        ProbeSystem* system = still(1, 10);
        system->setPositionType(c.type);
        system->setPosition({20, 30});
        parent->addChild(system);
        system->update(0.2f);
        ASSERT_EQ(system->drawn.size(), 1u);
        EXPECT_EQ(system->drawn[0], (CGPoint{0, 0}));

        VLNode* moved = c.moveParent ? parent : static_cast<VLNode*>(system);
        moved->setPosition(moved->position() + CGPoint{10, 0});
        system->clear();
        // A zero step ages and moves nothing, so a changed position can come only from the node
        // that was moved.
        system->update(0);
        ASSERT_EQ(system->drawn.size(), 1u);
        EXPECT_FLOAT_EQ(system->drawn[0].x, c.expectedX);
        EXPECT_FLOAT_EQ(system->drawn[0].y, 0);
    }
}

TEST_F(VLParticleSystemTest, GravityModeAcceleratesAwayFromTheReferencePoint) {
    ProbeSystem* system = still(2, 10);
    system->setRadialAccel(100);
    system->setGravity({0, -10});
    system->update(0.15f);
    ASSERT_EQ(system->particleCount(), 1u);
    sVLParticle& p = system->particles()[0];
    // Born at the reference point: no radial push in that frame, only gravity.
    EXPECT_FLOAT_EQ(p.mode.gravity.dir.x, 0);
    // A particle takes part in the step it is born in, with the whole step time: -10 * 0.15 =
    // -1.5.
    EXPECT_FLOAT_EQ(p.mode.gravity.dir.y, -10 * 0.15f);
    // This point is 5 from the reference point, so the outward direction is (0.6, 0.8). An
    // acceleration of 100 over 0.1 s then gives a velocity of (6, 8).
    p.pos = {3, 4};
    p.mode.gravity.dir = {0, 0};
    system->setGravity({0, 0});
    // No births and no deaths follow, so the reference p keeps naming the same particle in slot 0.
    system->setEmissionRate(0);
    system->update(0.1f);
    EXPECT_NEAR(p.mode.gravity.dir.x, 100 * 0.6f * 0.1f, 1e-4f);
    EXPECT_NEAR(p.mode.gravity.dir.y, 100 * 0.8f * 0.1f, 1e-4f);
}

TEST_F(VLParticleSystemTest, RadiusModeCirclesAtAConstantRadiusWhenTheEndRadiusIsMinusOne) {
    ProbeSystem* system = still(1, 10);
    system->setEmitterMode(VLParticleSystem::kVLParticleModeRadius);
    system->setStartRadius(50);
    system->setEndRadius(VLParticleSystem::kVLParticleStartRadiusEqualToEndRadius);
    system->setRotatePerSecond(90);
    system->setStartSize(8);
    // Slightly more than the period of 0.1 s, because a counter equal to the period would not yet
    // give a birth.
    system->update(0.11f);
    ASSERT_EQ(system->particleCount(), 1u);
    const sVLParticle& p = system->particles()[0];
    EXPECT_EQ(p.mode.radius.deltaRadius, 0.0f);
    // The field's name says degrees, but 90 degrees per second is stored as half of pi.
    EXPECT_NEAR(p.mode.radius.degreesPerSecond, 3.14159265f / 2, 1e-5f) << "kept in radians";
    // Five more steps bring the age to 0.61 s, inside the life of one second, so p still refers to
    // a live particle.
    for (int i = 0; i < 5; ++i)
        system->update(0.1f);
    EXPECT_NEAR(std::hypot(p.pos.x, p.pos.y), 50, 1e-3f);
    EXPECT_EQ(p.size, 8.0f) << "end size -1 keeps the start size";
}

// Gravity's x and y lie over the start radius and its variance, then speed over the end radius,
// and so on in order. Setting a value for one mode overwrites its counterpart in the other, so
// settings for both cannot be held at once, and reordering the fields breaks this mapping.
TEST_F(VLParticleSystemTest, TheTwoModesShareTheirSettingsStorage) {
    ProbeSystem* system = ProbeSystem::make(1);
    system->setGravity({1, 2});
    system->setSpeed(3);
    system->setSpeedVar(4);
    system->setTangentialAccel(5);
    system->setTangentialAccelVar(6);
    EXPECT_EQ(system->startRadius(), 1.0f);
    EXPECT_EQ(system->startRadiusVar(), 2.0f);
    EXPECT_EQ(system->endRadius(), 3.0f);
    EXPECT_EQ(system->endRadiusVar(), 4.0f);
    EXPECT_EQ(system->rotatePerSecond(), 5.0f);
    EXPECT_EQ(system->rotatePerSecondVar(), 6.0f);
}

TEST_F(VLParticleSystemTest, TheSameSeedGivesTheSameParticles) {
    // Reseeds before anything is emitted, so that the result depends on the seed alone, and
    // returns a copy of all positions drawn in 30 frames.
    auto run = [](std::uint32_t seed) {
        platform::Random::shared().seed(seed);
        ProbeSystem* system = still(50, 100);
        system->setLifeVar(0.5f);
        system->setSpeed(40);
        system->setSpeedVar(20);
        system->setAngleVar(180);
        system->setStartColorVar({0.5f, 0.5f, 0.5f, 0.5f});
        for (int i = 0; i < 30; ++i)
            system->update(1.0f / 60);
        return system->drawn;
    };
    const std::vector<CGPoint> first = run(3);
    EXPECT_EQ(first, run(3));
    EXPECT_NE(first, run(4));
}

// The base class does not enlarge its pool: asking for 40 with four places gives 4, and a smaller
// count is taken as it is. A pool above kMaxParticles is refused at creation.
TEST_F(VLParticleSystemTest, RaisingTheCountAboveThePoolIsClampedToThePool) {
    ProbeSystem* system = still(4, 1000);
    system->setTotalParticles(40);
    EXPECT_EQ(system->totalParticles(), 4u);
    system->setLife(10);
    system->update(1);
    EXPECT_EQ(system->particleCount(), 4u) << "emission stays inside the pool";
    system->setTotalParticles(2);
    EXPECT_EQ(system->totalParticles(), 2u);
    EXPECT_EQ(ProbeSystem::make(VLParticleSystem::kMaxParticles + 1), nullptr);
}

TEST_F(VLParticleSystemTest, AutoRemoveTakesTheSystemOutInTheUpdateWhereTheLastParticleDies) {
    VLNode* scene = VLNode::node();
    director()->runWithScene(scene);
    director()->stepFrame(0);
    // A weak reference lets the test see the moment of destruction without keeping the system
    // alive itself.
    WeakRef<ProbeSystem> weak;
    {
        ProbeSystem* system = still(1, 10);
        system->setDuration(0.1f);
        system->setAutoRemoveOnFinish(true);
        scene->addChild(system);
        weak = system;
    }
    _pool.drain(); // the scene and the scheduler are now its only owners
    ASSERT_TRUE(weak);
    // One particle is born, and 0.15 s already exceeds the duration of 0.1 s, so emission ends in
    // this same frame. The particle is still alive, so the system has to stay.
    director()->stepFrame(0.15f);
    ASSERT_TRUE(weak);
    EXPECT_EQ(weak.get()->particleCount(), 1u);
    const int postSteps = weak.get()->postSteps;
    director()->stepFrame(0.5f);
    ASSERT_TRUE(weak);
    // Exactly one more postStep shows that the stopped system is still updated, and once per
    // frame.
    EXPECT_EQ(weak.get()->postSteps, postSteps + 1);
    // The steps now add up to 1.25 s, beyond the particle's life of one second, so the last
    // particle dies in this frame.
    director()->stepFrame(0.6f);
    EXPECT_FALSE(weak) << "removed from the scene and unscheduled, so freed";
    EXPECT_TRUE(scene->children().empty());
}

} // namespace
