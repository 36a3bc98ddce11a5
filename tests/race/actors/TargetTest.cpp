#include "race/actors/Target.h"

#include "RaceLayerStandIn.h"
#include "career/License.h"
#include "career/TargetStats.h"
#include "race/actors/Projectile.h"
#include "race/course/ZozazTmxObject.h"

namespace {

// Serves only as the owner of shots and beams, so the shooter is never the target being hit.
class StandingTarget : public GameObject {};

class TargetTest : public CourseTest {
protected:
    void SetUp() override {
        CourseTest::SetUp();
        _race = RefPtr<RaceLayerStandIn>::make();
        // The fixture keeps ownership of the world; the race only gets its raw pointer.
        _race->worldRef = world();
        _course = VLNode::node();
        _owner = RefPtr<StandingTarget>::make();
    }
    void TearDown() override {
        // Exploded pixels fly on actions that hold them.
        for (const RefPtr<Target>& t : _targets)
            t->cleanup();
        _targets.clear();
        _race->shots.clear();
        // The projectile batch is reached through static calls and was set up with _course and
        // _race, so it is cleaned while both still exist.
        Projectile::CleanBatchNode();
        _course = nullptr;
        _owner = nullptr;
        _race = nullptr;
        // Comes last because it destroys the world that the race points to.
        CourseTest::TearDown();
    }

    // `hp` is the fraction of pixels below which the target explodes. A failure is recorded and
    // null returned, since ASSERT cannot be used in a function that returns a value; callers
    // assert instead.
    RefPtr<Target> target(float hp) {
        auto stats = RefPtr<TargetStats>::make();
        EXPECT_TRUE(stats->initWith({300, 40}, License::kTargetTmx, hp));
        RefPtr<Target> t = Target::targetWith(stats.get());
        EXPECT_TRUE(t);
        if (t) {
            t->setGameLayer(_race.get());
            _targets.push_back(t);
        }
        return t;
    }

    // A shot of the type with `damage` at the target's centre.
    RefPtr<Projectile> shotAt(const Target& t, int type, float damage, CGPoint offset = {0, 0}) {
        Projectile::PreloadWithBaseNode(_course.get(), _race.get());
        RefPtr<Projectile> shot = Projectile::PopProjectileFromCache();
        EXPECT_TRUE(shot);
        EXPECT_TRUE(shot->spawnWithType(type, {t.position().x + offset.x, t.position().y + offset.y}, {1, 0},
                                        _race.get(), _owner.get(), 2, damage, 1));
        return shot;
    }

    RefPtr<RaceLayerStandIn> _race;
    RefPtr<VLNode> _course;
    RefPtr<StandingTarget> _owner;
    std::vector<RefPtr<Target>> _targets;
};

} // namespace

TEST_F(TargetTest, StandsWhereItsStatsSayWithItsPixelBodysBox) {
    RefPtr<Target> t = target(0.9f);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->type(), GameObject::kTarget);
    EXPECT_TRUE(t->hittableByProj());
    EXPECT_EQ(t->position(), (CGPoint{300, 40}));
    const CGSize size = t->target()->contentSize();
    // The position is the centre, so the box starts half a size before it on both axes.
    EXPECT_EQ(t->getTouchBox(), (CGRect{{300 - size.width / 2, 40 - size.height / 2}, size}));
}

// Each pixel taken off absorbs a point of damage: a weak shot stops there, a strong one flies on with what
// is left and brings the target below its fraction, which explodes it once.
TEST_F(TargetTest, PixelsAbsorbDamageAndTheTargetExplodesBelowItsFraction) {
    RefPtr<Target> t = target(0.9f);
    ASSERT_TRUE(t);
    const int original = t->target()->zozazOriginalCount();
    RefPtr<Projectile> weak = shotAt(*t, 1, 3);
    t->handleReceivedCollision(weak.get());
    EXPECT_EQ(t->target()->zozazCurrentCount(), original - 3);
    EXPECT_EQ(weak->damageToDo(), 0);
    EXPECT_TRUE(weak->isIncapacitated()) << "a spent shot stops";
    EXPECT_FALSE(t->isDead());

    // Strong shots down the board, each through fresh pixels.
    const float h = t->target()->contentSize().height;
    // Steps of 4 from one edge to the other: a height of 32 would allow at most 8 shots, from -16
    // to 12.
    for (float dy = -h / 2; dy < h / 2 && !t->isDead(); dy += 4) {
        const int before = t->target()->zozazCurrentCount();
        RefPtr<Projectile> strong = shotAt(*t, 1, 1000, {0, dy});
        t->handleReceivedCollision(strong.get());
        const int taken = before - t->target()->zozazCurrentCount();
        // With 40 pixels taken, 960 damage would be left.
        EXPECT_EQ(strong->damageToDo(), 1000 - taken);
        EXPECT_FALSE(strong->isIncapacitated()) << "a shot with damage left flies on";
    }
    EXPECT_TRUE(t->isDead());
    EXPECT_LT(float(t->target()->zozazCurrentCount()), 0.9f * float(original));
    EXPECT_TRUE(t->isIncapacitated());
}

// With a fraction of 0 shots never explode the target; a beam destroys any target, once.
TEST_F(TargetTest, ZeroFractionSurvivesShotsButNotTheLaser) {
    // A pixel count cannot fall below 0, so this fraction is out of reach for shots.
    RefPtr<Target> t = target(0);
    ASSERT_TRUE(t);
    for (int i = 0; i < 5; ++i) {
        RefPtr<Projectile> shot = shotAt(*t, 1, 1000);
        t->handleReceivedCollision(shot.get());
    }
    EXPECT_FALSE(t->isDead());
    t->handleLaserCollision(t->getTouchBox(), nullptr, _owner.get());
    EXPECT_TRUE(t->isDead());
    EXPECT_TRUE(t->isIncapacitated());
    const int left = t->target()->zozazCurrentCount();
    t->handleLaserCollision(t->getTouchBox(), nullptr, _owner.get());
    // An unchanged count shows that the second beam takes nothing more from a dead target.
    EXPECT_EQ(t->target()->zozazCurrentCount(), left);
}
