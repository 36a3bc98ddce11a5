#include "race/actors/Opponent.h"

#include "BoatTestSupport.h"
#include "RaceLayerStandIn.h"
#include "app/settings/GlobalSettings.h"
#include "career/PilotLeagueInfo.h"
#include "career/PilotNpc.h"
#include "platform/core/Random.h"
#include "race/actors/Projectile.h"
#include "race/actors/RozaActiveSystem.h"
#include "race/actors/RozaGun.h"
#include "race/course/Box2DHelper.h"

#include <box2d/box2d.h>
#include <cmath>
#include <functional>

namespace {

using Kind = platform::DeviceProfile::Kind;

// A hill of `height` rising over [start, start + 200) and falling over [start + 200, start + 400).
float hill(float x, float start, float height) {
    if (x <= start || x >= start + 400)
        return kWater;
    const float t = x - start;
    return kWater + height * (t < 200 ? t / 200 : (400 - t) / 200);
}

class OpponentTest : public CourseTest {
protected:
    void SetUp() override {
        CourseTest::SetUp();
        platform::Random::srand(5);
        _race = RefPtr<RaceLayerStandIn>::make();
        _race->worldRef = world();
        _race->water = [](float) { return kWater; };
        _race->started = true;
        _race->length = 20000;
    }

    void TearDown() override {
        _race->shots.clear();
        _race->objects.clear();
        // Guns stand outside the boat (a stand-in race has no course to hold them): their actions stop here.
        for (const RefPtr<Opponent>& boat : _boats)
            for (RozaGun* gun : {boat->primaryGun(), boat->secondaryGun()})
                if (gun)
                    gun->cleanup();
        releaseBoats(_boats);
        _race = nullptr;
        CourseTest::TearDown();
    }

    Opponent* keep(Opponent* boat) {
        EXPECT_TRUE(boat);
        if (boat)
            _boats.emplace_back(boat);
        return boat;
    }

    Opponent* opponent(int type = 5) {
        return keep(Opponent::opponentWithType(type, _race.get(), false, -1, -1, 0, true));
    }

    // The boat at x with its hull in the water, awake and moving at vx.
    void placeAt(Opponent& boat, float x, float vx) {
        const float y = kWater - 2 - boat.shipBottomAdjustY();
        boat.wake();
        boat.body()->SetTransform({x * Box2DHelper::metersPerPoint(), y * Box2DHelper::metersPerPoint()}, 0);
        boat.updateNode();
        boat.setVelocity({vx, 0});
        boat.updatePhysics(_race->getTerrainHeightAtX(x), kDt);
        boat.updateNode();
        boat.setVelocity({vx, 0});
    }

    RefPtr<RaceLayerStandIn> _race;
    std::vector<RefPtr<Opponent>> _boats;
};

// The scan finds where the profile turns: nothing on flat water, rise, fall and flat around one hill. A
// tablet counts its turning points every 40 points but takes them, in order, from a scan every 20: on the
// same course twice as large each is found 20 points sooner, and a ripple that only the finer scan sees
// takes the place of a later bump.
TEST_F(OpponentTest, LoadBumpsOnSyntheticCourses) {
    _race->track = 7;
    const auto ripple = [](float x) { return x > 50 && x < 70 ? kWater + 2 : kWater; };
    struct Case {
        const char* name;
        Kind device;
        float length;
        std::function<float(float)> water;
        std::vector<float> positions;
    };
    const auto twice = [](float (*water)(float)) { return [water](float x) { return 2 * water(x / 2); }; };
    const Case cases[] = {
        {"flat", Kind::Phone, 20000, [](float) { return kWater; }, {}},
        {"one hill", Kind::Phone, 20000, [](float x) { return hill(x, 1000, 60); }, {1020, 1220, 1420}},
        {"two hills",
         Kind::Phone,
         20000,
         [](float x) { return hill(x, 1000, 60) + hill(x, 3000, 30) - kWater; },
         {1020, 1220, 1420, 3020, 3220, 3420}},
        {"tablet, one hill",
         Kind::Tablet,
         40000,
         twice([](float x) { return hill(x, 1000, 60); }),
         {2020, 2420, 2820}},
        {"tablet, a ripple then a hill",
         Kind::Tablet,
         40000,
         [&ripple](float x) { return ripple(x) + hill(x, 2000, 120) - kWater; },
         {60, 80, 100}},
    };
    for (const Case& c : cases) {
        useCourseDevice(c.device);
        _race->water = c.water;
        _race->length = c.length;
        Opponent* boat = opponent();
        ASSERT_TRUE(boat);
        boat->loadBumps();
        EXPECT_EQ(boat->aiPosList(), c.positions) << c.name;
        EXPECT_EQ(boat->aiListSize(), static_cast<int>(c.positions.size())) << c.name;
        const float noLimit = Opponent::kNoLimitSpeed * (c.device == Kind::Tablet ? 2 : 1);
        EXPECT_EQ(boat->aiSpeedList(), std::vector<float>(c.positions.size(), noLimit)) << c.name;
    }
    useCourseDevice(Kind::Phone);
    _race->length = 0;
    Opponent* nowhere = opponent();
    ASSERT_TRUE(nowhere);
    nowhere->loadBumps();
    EXPECT_EQ(nowhere->aiListSize(), 0) << "a course of no length has no bumps";
}

// Track 4's tuned speeds land on their entries, the phone's and the tablet's own; entries the list does not
// have are left out.
TEST_F(OpponentTest, TunedSpeedsLandOnTheirEntries) {
    _race->track = 4;
    // A wave every 400 points: a turning point every 200.
    _race->water = [](float x) { return kWater + 20 * std::sin(x * 3.14159265f / 200); };
    _race->length = 12000;
    Opponent* boat = opponent();
    ASSERT_TRUE(boat);
    boat->loadBumps();
    ASSERT_GE(boat->aiListSize(), 48);
    const std::vector<float>& speeds = boat->aiSpeedList();
    EXPECT_FLOAT_EQ(speeds[2], 11.5f);
    EXPECT_FLOAT_EQ(speeds[19], 11.0f);
    EXPECT_FLOAT_EQ(speeds[33], 9.3f);
    EXPECT_FLOAT_EQ(speeds[47], 14.5f);
    EXPECT_FLOAT_EQ(speeds[0], Opponent::kNoLimitSpeed);
    EXPECT_FLOAT_EQ(speeds[3], Opponent::kNoLimitSpeed);

    _race->length = 1000;
    Opponent* short_ = opponent();
    ASSERT_TRUE(short_);
    short_->loadBumps();
    ASSERT_LT(short_->aiListSize(), 19);
    EXPECT_FLOAT_EQ(short_->aiSpeedList()[2], 11.5f);

    useCourseDevice(Kind::Tablet);
    _race->water = [](float x) { return kWater + 40 * std::sin(x * 3.14159265f / 400); };
    _race->length = 24000;
    Opponent* tablet = opponent();
    ASSERT_TRUE(tablet);
    tablet->loadBumps();
    ASSERT_GE(tablet->aiListSize(), 47);
    const std::pair<int, float> tabletSpeeds[] = {{1, 23.0f},  {3, 21.0f}, {19, 27.0f}, {32, 18.6f},
                                                  {46, 29.0f}, {0, 80.0f}, {2, 80.0f},  {47, 80.0f}};
    for (const auto& [index, speed] : tabletSpeeds)
        EXPECT_FLOAT_EQ(tablet->aiSpeedList()[static_cast<std::size_t>(index)], speed) << index;
    useCourseDevice(Kind::Phone);
}

// The other tuned tracks slow the boat before high crests only (troughs and small waves keep the no-limit
// speed, and no speed leaves the tuned range); tracks 7, 16-22 and 24 keep the scanned list.
TEST_F(OpponentTest, ShapeSpeedsOnTunedTracksOnly) {
    _race->water = [](float x) { return hill(x, 1000, 200) + hill(x, 3000, 10) - kWater; };
    for (const int track : {0, 9, 23}) {
        _race->track = track;
        Opponent* boat = opponent();
        ASSERT_TRUE(boat);
        boat->loadBumps();
        ASSERT_EQ(boat->aiListSize(), 6) << track;
        const std::vector<float>& speeds = boat->aiSpeedList();
        EXPECT_GE(speeds[1], 3.0f) << "the high crest of track " << track;
        EXPECT_LE(speeds[1], 20.0f) << "the high crest of track " << track;
        for (const std::size_t i : {0u, 2u, 3u, 4u, 5u})
            EXPECT_FLOAT_EQ(speeds[i], Opponent::kNoLimitSpeed) << track << " " << i;
    }
    for (const int track : {7, 16, 22, 24, 25}) {
        _race->track = track;
        Opponent* boat = opponent();
        ASSERT_TRUE(boat);
        boat->loadBumps();
        EXPECT_EQ(boat->aiSpeedList(), std::vector<float>(6, Opponent::kNoLimitSpeed)) << track;
    }
}

// The common set-up and the driving parameters: the end distance, the targets, the shift by category, the
// variance by track.
TEST_F(OpponentTest, DrawnParameters) {
    for (int i = 0; i < 40; ++i) {
        Opponent* boat = opponent();
        ASSERT_TRUE(boat);
        EXPECT_GE(boat->oppoEndPos(), 1100);
        EXPECT_LE(boat->oppoEndPos(), 1399);
        EXPECT_EQ(boat->type(), GameObject::kOpponent);
        EXPECT_TRUE(boat->hittableByProj());
        EXPECT_FALSE(boat->collisionPoints().empty());
        boat->initAI(40);
        EXPECT_GE(boat->aiHeightTarget(), 28);
        EXPECT_LE(boat->aiHeightTarget(), 42.9f);
        EXPECT_GE(boat->aiSpeedTarget(), 12);
        EXPECT_LE(boat->aiSpeedTarget(), 13.4f);
        EXPECT_FLOAT_EQ(boat->aiCurrentSpeedTarget(), boat->aiSpeedTarget());
        EXPECT_EQ(boat->aiLookAheadDist(), 11);
        EXPECT_FLOAT_EQ(boat->aiMistakeProb(), 40);
    }
    useCourseDevice(Kind::Tablet);
    for (int i = 0; i < 20; ++i) {
        Opponent* boat = opponent();
        ASSERT_TRUE(boat);
        EXPECT_GE(boat->oppoEndPos(), 2200);
        EXPECT_LE(boat->oppoEndPos(), 2499);
    }
    useCourseDevice(Kind::Phone);

    const std::pair<int, int> shifts[] = {{0, 25}, {1, 15}, {2, 0}, {3, -10}, {-1, 0}, {7, 0}};
    for (const auto& [category, shift] : shifts) {
        _race->category = category;
        Opponent* boat = opponent();
        ASSERT_TRUE(boat);
        boat->initAI(0);
        EXPECT_EQ(boat->aiShift(), shift) << category;
    }
    const std::pair<int, float> variances[] = {{0, 7.5f},  {1, 8.0f},  {2, 7.0f},  {3, 5.5f}, {9, 5.0f},
                                               {12, 6.0f}, {15, 7.0f}, {24, 6.0f}, {30, 6.0f}};
    for (const auto& [track, variance] : variances) {
        _race->track = track;
        Opponent* boat = opponent();
        ASSERT_TRUE(boat);
        boat->setSpeedVarianceByTrack();
        EXPECT_FLOAT_EQ(boat->aiVarianceByTrack(), variance) << track;
    }
}

// The rubber band: ahead of the player d/35, behind d/50, plus the position term less the laps-left term.
TEST_F(OpponentTest, RubberBand) {
    struct Case {
        float d;
        int shift, pos, maxLaps, lap;
        float expected;
    };
    const Case cases[] = {
        {70, 0, 3, 1, 0, 2},      // ahead, k = 0: nothing taken
        {-100, 25, 1, 3, 0, -7},  // behind, k = 10
        {0, -10, 2, 10, 0, -50},  // k capped at 30
        {35, 0, 1, 3, 3, -19},    // k < 0 on the last lap: nothing taken
        {-50, -10, 1, 1, 0, -31}, // category 3's shift with mistake chance 0 goes below zero
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(Opponent::elasticProbFor(c.d, c.shift, c.pos, c.maxLaps, c.lap), c.expected)
            << c.d << " " << c.shift << " " << c.pos << " " << c.maxLaps << " " << c.lap;

    useCourseDevice(Kind::Tablet);
    _race->maxLaps = 1;
    Opponent* boat = opponent();
    ASSERT_TRUE(boat);
    boat->initAI(0);
    boat->setRacePosition(3);
    boat->setElasticProb(140);
    EXPECT_FLOAT_EQ(boat->elasticProb(), 2) << "tablet offsets count in phone points";
}

// Mistakes at each bump passed: never with a total chance at or below 0, every time with the full error
// above 100.
TEST_F(OpponentTest, MistakesAtBumps) {
    const std::pair<float, float> factors[] = {{-5, 0.5f}, {0, 0.5f}, {50, 0.75f}, {100, 1}, {250, 1}};
    for (const auto& [q, f] : factors)
        EXPECT_FLOAT_EQ(Opponent::mistakeFactor(q), f) << q;

    // A turning point every 100 points: a wave of 200.
    _race->water = [](float x) { return kWater + 5 * std::sin(x * 3.14159265f / 100); };
    _race->track = 7;
    struct Case {
        int prob;
        bool mistakes;
    };
    for (const Case c : {Case{-30, false}, Case{200, true}}) {
        Opponent* boat = opponent();
        ASSERT_TRUE(boat);
        boat->initAI(0);
        boat->setAIMistakeProb(static_cast<float>(c.prob));
        boat->setRacePosition(3);
        const float v = boat->aiVarianceByTrack();
        int draws = 0, bumps = 0;
        float largest = 0;
        for (float x = 50; x < 8000; x += 100) {
            placeAt(*boat, x, 5);
            const int before = boat->currentBump();
            boat->updateAI(0);
            if (boat->currentBump() == before)
                continue;
            ++bumps;
            if (boat->speedOffset() != 0)
                ++draws;
            EXPECT_GE(boat->speedOffset(), -v);
            EXPECT_LT(boat->speedOffset(), v);
            largest = std::max(largest, std::fabs(boat->speedOffset()));
        }
        ASSERT_GT(bumps, 40);
        if (c.mistakes) {
            EXPECT_GE(draws, bumps - 1) << "every bump draws one";
            EXPECT_GT(largest, 0.8f * v) << "with the full error";
        } else {
            EXPECT_EQ(draws, 0);
        }
    }
}

// The stopping distance and the brake decision: braking -6 with 5 too many gives 85.9 points past the
// look-ahead; a no-limit bump never brakes; a target pushed to 0 or below aims for the minimum speed; a
// bump as far as its own stopping distance is seen, however far that is.
TEST_F(OpponentTest, StoppingDistanceAndBraking) {
    EXPECT_NEAR(Opponent::stoppingDistance(5, -6, 1), 85.875f, 1e-3);
    EXPECT_NEAR(Opponent::stoppingDistance(5, -12, 2), 85.875f, 1e-3) << "tablet braking is doubled";
    EXPECT_TRUE(std::isfinite(Opponent::stoppingDistance(5, 0, 1))) << "no braking at all";
    EXPECT_TRUE(std::isfinite(Opponent::stoppingDistance(5, 3, 1)));

    struct Case {
        const char* name;
        float device, bumpX, bumpSpeed, speed, offset;
        bool brakes;
    };
    const Case cases[] = {
        {"just inside", 1, 200 + 85, 10, 15, 0, true},
        {"just outside", 1, 200 + 86, 10, 15, 0, false},
        {"behind the look-ahead", 1, 150, 1, 15, 0, false},
        {"slow enough", 1, 250, 15, 15, 0, false},
        {"no limit", 1, 201, 40, 22, 0, false},
        {"mistake slows", 1, 200 + 200, 10, 15, -5, true},
        {"target below zero aims for 1", 1, 200 + 270, 3, 10, -5, true},
        {"target below zero, not 12 too fast", 1, 200 + 300, 3, 10, -5, false},
        {"a mistake just short of zero, far ahead", 1, 200 + 700, 5, 15, -4.5f, true},
        {"a target of 0 keeps its mistake, far ahead", 1, 200 + 1000, 0, 15, -3, true},
        {"tablet inside", 2, 400 + 170, 20, 30, 0, true},
        {"tablet outside", 2, 400 + 172, 20, 30, 0, false},
    };
    for (const Case& c : cases) {
        const std::vector<float> positions{c.bumpX};
        const std::vector<float> speeds{c.bumpSpeed};
        EXPECT_EQ(Opponent::mustBrake(positions, speeds, 0, c.speed, c.offset, -6 * c.device, c.device),
                  c.brakes)
            << c.name;
    }
    // The first bump that wants braking counts, whatever lies beyond it.
    EXPECT_TRUE(Opponent::mustBrake({300, 1000}, {40, 1}, 0, 20, 0, -6, 1));
    EXPECT_FALSE(Opponent::mustBrake({300, 1000}, {40, 1}, 0, 10, 0, -6, 1));

    EXPECT_EQ(Opponent::passedBumpCount({100, 200, 300}, 50), 0);
    EXPECT_EQ(Opponent::passedBumpCount({100, 200, 300}, 150), 1);
    EXPECT_EQ(Opponent::passedBumpCount({100, 200, 300}, 200), 1);
    EXPECT_EQ(Opponent::passedBumpCount({100, 200, 300}, 250), 2);
    EXPECT_EQ(Opponent::passedBumpCount({100, 200, 300}, 301), 0) << "every bump passed starts over";
    EXPECT_EQ(Opponent::passedBumpCount({}, 301), 0);
}

// A pilot whose braking boost takes its braking to -75 races a braking within the scale, and brakes before
// a bump; attributes and mistake chances outside 0-100 are brought within it.
TEST_F(OpponentTest, PilotBoostsAreClamped) {
    RefPtr<PilotNpc> pilot = RefPtr<PilotNpc>::make();
    ASSERT_TRUE(pilot->initWithPilotID(3));
    RozaAttributes boost;
    boost.braking = -75 - 100;
    boost.topSpeed = 500;
    pilot->setRozaAttributesBoost(boost);
    Opponent* boat = keep(Opponent::opponentWithPilot(pilot.get(), _race.get(), false, true));
    ASSERT_TRUE(boat);
    EXPECT_EQ(boat->npcPilot(), pilot.get());
    EXPECT_EQ(boat->pilotInfos(), pilot.get());
    EXPECT_FLOAT_EQ(boat->effectiveBraking(), -6);
    EXPECT_FLOAT_EQ(boat->effectiveTopSpeed(), 22);
    boat->initAI(250);
    EXPECT_FLOAT_EQ(boat->aiMistakeProb(), 100);

    _race->water = [](float x) { return hill(x, 1000, 150); };
    _race->track = 0;
    boat->initAI(0);
    ASSERT_LT(boat->aiSpeedList()[1], 20.0f);
    placeAt(*boat, 1220 - 260, 21);
    boat->updateAI(0);
    EXPECT_FALSE(boat->isGazButtonPressed()) << "too fast for the crest ahead";
    placeAt(*boat, 100, 21);
    boat->updateAI(0);
    EXPECT_TRUE(boat->isGazButtonPressed()) << "far from it";

    EXPECT_FALSE(Opponent::opponentWithPilot(nullptr, _race.get(), false, true));
}

// The throttle: released before the start and when out of action; on a course without bumps it stays full,
// whatever the speed.
TEST_F(OpponentTest, ThrottleStates) {
    Opponent* boat = opponent();
    ASSERT_TRUE(boat);
    boat->initAI(0);
    ASSERT_EQ(boat->aiListSize(), 0);
    placeAt(*boat, 500, 5);
    boat->updateAI(0);
    EXPECT_TRUE(boat->isGazButtonPressed());
    EXPECT_TRUE(boat->started());
    placeAt(*boat, 500, boat->aiCurrentSpeedTarget() + 1);
    boat->updateAI(0);
    EXPECT_TRUE(boat->isGazButtonPressed()) << "past its speed target";

    boat->setIsGazButtonPressed(true);
    _race->started = false;
    boat->updateAI(0);
    EXPECT_FALSE(boat->isGazButtonPressed());
    _race->started = true;
    boat->setIsGazButtonPressed(true);
    boat->setIsIncapacitated(true);
    boat->updateAI(0);
    EXPECT_FALSE(boat->isGazButtonPressed());
}

// Levelling: back towards flat above 5 degrees either way, damped within.
TEST_F(OpponentTest, Levelling) {
    struct Case {
        float degrees, spin, expected;
    };
    const Case cases[] = {{10, 0, -0.1f}, {-10, 0, 0.1f}, {3, 1, 0.9f}, {-3, -2, -1.8f}};
    for (const Case& c : cases) {
        Opponent* boat = opponent();
        ASSERT_TRUE(boat);
        placeAt(*boat, 500, 0);
        boat->body()->SetTransform(boat->body()->GetPosition(), c.degrees / Ship::kDegrees);
        boat->setRotationSpeed(c.spin);
        boat->updateRotation();
        EXPECT_NEAR(boat->rotationSpeed(), c.expected, 1e-5) << c.degrees;
    }
}

// The firing box: ahead between 25 and 1200 points, within 10 points up or down; nothing when the boat is out
// of the water or out of action, and nothing at a racer out of action.
TEST_F(OpponentTest, FiringBox) {
    struct Case {
        float dx, dy, device;
        bool inside;
    };
    const Case cases[] = {{25, 0, 1, false},    {25.5f, 0, 1, true},  {1199, 0, 1, true},
                          {1200, 0, 1, false},  {100, 9.9f, 1, true}, {100, 10, 1, false},
                          {100, -10, 1, false}, {-100, 0, 1, false},  {50, 0, 2, false},
                          {51, 19, 2, true},    {1199, 0, 2, true},   {100, 20, 2, false}};
    for (const Case& c : cases)
        EXPECT_EQ(Opponent::inFiringBox({1000, 100}, {1000 + c.dx, 100 + c.dy}, c.device), c.inside)
            << c.dx << " " << c.dy << " " << c.device;

    struct Area {
        float dx, dy;
        bool inside;
    };
    for (const Area a :
         {Area{299, 99, true}, Area{300, 0, false}, Area{-299, -99, true}, Area{0, 100, false}})
        EXPECT_EQ(Opponent::inStunArea({0, 0}, {a.dx, a.dy}, 1), a.inside) << a.dx << " " << a.dy;

    Opponent* boat = opponent();
    ASSERT_TRUE(boat);
    placeAt(*boat, 500, 10);
    ASSERT_TRUE(boat->isInWater());
    const CGPoint self = boat->position();
    _race->racers = {self, {self.x + 300, self.y + 2}, {self.x - 300, self.y}};
    _race->down = {false, false, false};
    boat->controlGun();
    EXPECT_TRUE(boat->firesPrimary());
    _race->down = {false, true, false};
    boat->controlGun();
    EXPECT_FALSE(boat->firesPrimary()) << "the racer ahead is out of action";
    _race->down = {false, false, false};
    boat->setIsIncapacitated(true);
    boat->controlGun();
    EXPECT_FALSE(boat->firesPrimary()) << "out of action";
    boat->setIsIncapacitated(false);
    placeAt(*boat, 500, 10);
    boat->body()->SetTransform({boat->body()->GetPosition().x, 400 * Box2DHelper::metersPerPoint()}, 0);
    boat->updateNode();
    boat->updatePhysics(kWater, kDt);
    boat->updateNode();
    ASSERT_FALSE(boat->isInWater());
    _race->racers = {boat->position(), {boat->position().x + 300, boat->position().y}};
    boat->controlGun();
    EXPECT_FALSE(boat->firesPrimary()) << "out of the water";
}

// Without a secondary gun the active system has its own rules: the area stun wants a crowd of more than two
// racers (itself included), the shield a recent hit, the boost a throttle short of the top speed; the jump is
// never used. Out of the water the system is left as it was.
TEST_F(OpponentTest, ActiveSystemRules) {
    Opponent* boat = opponent();
    ASSERT_TRUE(boat);
    ASSERT_TRUE(boat->attachActiveSystem(RozaActiveSystem::kAreaStun, 5));
    boat->refillAmmo(100);
    placeAt(*boat, 500, 10);
    const CGPoint self = boat->position();
    const CGPoint near{self.x - 200, self.y + 50};
    const CGPoint far{self.x - 400, self.y};
    struct Crowd {
        std::vector<CGPoint> others;
        int crowd;
        bool fires;
    };
    const Crowd crowds[] = {{{near}, 2, false}, {{near, near}, 3, true}, {{near, far, far}, 2, false}};
    for (const Crowd& c : crowds) {
        _race->racers = {self};
        _race->racers.insert(_race->racers.end(), c.others.begin(), c.others.end());
        _race->down.assign(_race->racers.size(), false);
        boat->controlGun();
        EXPECT_EQ(boat->stunCrowd(), c.crowd) << c.others.size();
        EXPECT_EQ(boat->firesSecondary(), c.fires) << c.others.size();
        EXPECT_EQ(boat->activeSystem()->isActive(), c.fires) << c.others.size();
        EXPECT_FALSE(boat->firesPrimary()) << "nobody ahead";
    }
    boat->forceLaserShutDown();
    EXPECT_FALSE(boat->activeSystem()->isActive());

    _race->racers = {self};
    _race->down = {false};
    Opponent* shielded = opponent();
    ASSERT_TRUE(shielded);
    ASSERT_TRUE(shielded->attachActiveSystem(RozaActiveSystem::kShield, 5));
    placeAt(*shielded, 500, 10);
    shielded->controlGun();
    EXPECT_FALSE(shielded->firesSecondary()) << "no hit for long";
    Projectile::PreloadWithBaseNode(nullptr, _race.get());
    Projectile* shot = Projectile::PopProjectileFromCache();
    ASSERT_TRUE(shot);
    ASSERT_TRUE(shot->spawnWithType(2, shielded->position(), {600, 0}, _race.get(), boat, 1, 40, 1));
    shielded->handleReceivedCollision(shot);
    ASSERT_LT(shielded->timeSinceLastDamage(), Opponent::kShieldAfterHit);
    shielded->controlGun();
    EXPECT_TRUE(shielded->firesSecondary()) << "just hit";

    Opponent* booster = opponent();
    ASSERT_TRUE(booster);
    ASSERT_TRUE(booster->attachActiveSystem(RozaActiveSystem::kBoost, 5));
    placeAt(*booster, 500, 5);
    booster->setIsGazButtonPressed(true);
    booster->controlGun();
    EXPECT_TRUE(booster->firesSecondary()) << "short of the top speed";
    placeAt(*booster, 500, booster->effectiveTopSpeed());
    booster->setIsGazButtonPressed(true);
    booster->controlGun();
    EXPECT_FALSE(booster->firesSecondary()) << "at the top speed";
    useCourseDevice(Kind::Tablet);
    Opponent* tabletBooster = opponent();
    ASSERT_TRUE(tabletBooster);
    ASSERT_TRUE(tabletBooster->attachActiveSystem(RozaActiveSystem::kBoost, 5));
    placeAt(*tabletBooster, 500, tabletBooster->effectiveTopSpeed() - 0.75f);
    tabletBooster->setIsGazButtonPressed(true);
    tabletBooster->controlGun();
    EXPECT_TRUE(tabletBooster->firesSecondary()) << "the margin is the phone's on a tablet too";
    useCourseDevice(Kind::Phone);
    EXPECT_FALSE(booster->systemWantsOn(Opponent::kSystemJump));
    EXPECT_FALSE(booster->systemWantsOn(0));

    // A boost switched on in the water goes on through the flight.
    booster->refillAmmo(100);
    placeAt(*booster, 500, 5);
    booster->setIsGazButtonPressed(true);
    booster->controlGun();
    ASSERT_TRUE(booster->activeSystem()->isActive());
    booster->body()->SetTransform({booster->body()->GetPosition().x, 400 * Box2DHelper::metersPerPoint()}, 0);
    booster->updateNode();
    booster->updatePhysics(kWater, kDt);
    ASSERT_FALSE(booster->isInWater());
    booster->setVelocity({5, 0});
    booster->setIsGazButtonPressed(true);
    booster->controlGun();
    EXPECT_TRUE(booster->firesSecondary()) << "out of the water";
    EXPECT_TRUE(booster->activeSystem()->isActive()) << "out of the water";
}

// The guns follow the decisions: the trigger is held while a racer stands in the box and released when it
// leaves; a boat stopped past the finish fires nothing, and its laser's sound is shut down.
TEST_F(OpponentTest, GunsFollowTheDecisions) {
    _race->length = 1000;
    _race->maxLaps = 1;
    Opponent* gunner = keep(Opponent::opponentWithType(5, _race.get(), true, RozaGun::kLaser, -1, 0, true));
    ASSERT_TRUE(gunner);
    RozaGun* gun = gunner->primaryGun();
    ASSERT_TRUE(gun);
    ASSERT_EQ(gun->gunType(), RozaGun::kLaser);
    gunner->refillAmmo(100);
    placeAt(*gunner, 500, 10);
    const CGPoint self = gunner->position();
    _race->racers = {self, {self.x + 400, self.y}};
    _race->down = {false, false};
    gunner->controlGun();
    EXPECT_TRUE(gunner->firesPrimary());
    EXPECT_TRUE(gun->triggerHeld());
    _race->racers[1].y += 50;
    gunner->controlGun();
    EXPECT_FALSE(gunner->firesPrimary());
    EXPECT_FALSE(gun->triggerHeld()) << "released once nobody is in the box";

    _race->racers[1].y = self.y;
    gunner->controlGun();
    ASSERT_TRUE(gun->triggerHeld());
    placeAt(*gunner, 1000 + gunner->oppoEndPos() + 10, 10);
    gunner->setAsRaceOver();
    ASSERT_TRUE(gunner->raceOverAndShouldStop());
    _race->racers = {gunner->position(), {gunner->position().x + 400, gunner->position().y}};
    gunner->controlGun();
    EXPECT_FALSE(gunner->firesPrimary()) << "stopped past the finish";
    EXPECT_FALSE(gun->triggerHeld());
    gunner->forceLaserShutDown();
    EXPECT_EQ(gun->currentLaserSound(), RozaGun::kNoSound);
    EXPECT_EQ(gun->lastSfxId(), -1);
    EXPECT_FALSE(gun->isLaserOn());

    // Out of the water the first gun stops and the second fires on.
    Opponent* twoGuns = keep(Opponent::opponentWithType(21, _race.get(), true, 0, 1, 0, true));
    ASSERT_TRUE(twoGuns);
    ASSERT_TRUE(twoGuns->primaryGun() && twoGuns->secondaryGun());
    twoGuns->refillAmmo(100);
    placeAt(*twoGuns, 500, 10);
    _race->racers = {twoGuns->position(), {twoGuns->position().x + 400, twoGuns->position().y}};
    twoGuns->controlGun();
    ASSERT_TRUE(twoGuns->primaryGun()->triggerHeld());
    ASSERT_TRUE(twoGuns->secondaryGun()->triggerHeld());
    twoGuns->body()->SetTransform({twoGuns->body()->GetPosition().x, 400 * Box2DHelper::metersPerPoint()}, 0);
    twoGuns->updateNode();
    twoGuns->updatePhysics(kWater, kDt);
    ASSERT_FALSE(twoGuns->isInWater());
    twoGuns->controlGun();
    EXPECT_FALSE(twoGuns->primaryGun()->triggerHeld());
    EXPECT_TRUE(twoGuns->secondaryGun()->triggerHeld());
}

// A pilot's gun boost goes onto its primary gun only, and no other boat's gun of the same kind gets it.
TEST_F(OpponentTest, PilotGunBoostOnThePrimaryGun) {
    RefPtr<PilotNpc> pilot = RefPtr<PilotNpc>::make();
    ASSERT_TRUE(pilot->initWithPilotID(12));
    ASSERT_NE(pilot->primaryGunType(), -1);
    pilot->setGunAttributesBoost({7, 0, 0, 0});
    Opponent* boosted = keep(Opponent::opponentWithPilot(pilot.get(), _race.get(), true, true));
    ASSERT_TRUE(boosted);
    Opponent* plain = keep(Opponent::opponentWithType(pilot->currentRozaType(), _race.get(), true,
                                                      pilot->primaryGunType(), -1, 0, true));
    ASSERT_TRUE(plain);
    ASSERT_TRUE(boosted->primaryGun());
    ASSERT_TRUE(plain->primaryGun());
    EXPECT_FLOAT_EQ(boosted->primaryGun()->gunAttributes().damage,
                    plain->primaryGun()->gunAttributes().damage + 7);
    if (RozaGun* second = boosted->secondaryGun()) {
        ASSERT_TRUE(plain->secondaryGun());
        EXPECT_FLOAT_EQ(second->gunAttributes().damage, plain->secondaryGun()->gunAttributes().damage);
    }
}

// A boat whose own race is over keeps going to its end distance past the finish, then stops.
TEST_F(OpponentTest, RaceOverAndShouldStop) {
    _race->length = 1000;
    _race->maxLaps = 3;
    Opponent* boat = opponent();
    ASSERT_TRUE(boat);
    const float finish = 3000;
    placeAt(*boat, finish + boat->oppoEndPos() + 50, 10);
    EXPECT_FALSE(boat->raceOverAndShouldStop()) << "its own race is not over";
    boat->setAsRaceOver();
    EXPECT_TRUE(boat->raceOverAndShouldStop());
    placeAt(*boat, finish + boat->oppoEndPos() - 1, 10);
    EXPECT_FALSE(boat->raceOverAndShouldStop());
}

// The lap clock and the start delay run with the race only.
TEST_F(OpponentTest, ClockAndStartDelay) {
    Opponent* boat = opponent();
    ASSERT_TRUE(boat);
    boat->setStartDelayTime(0.2f);
    _race->started = false;
    boat->update(0.1f);
    EXPECT_FLOAT_EQ(boat->startDelayTime(), 0.2f);
    EXPECT_FLOAT_EQ(boat->currentTimeInLap(), 0);
    _race->started = true;
    boat->update(0.1f);
    boat->update(0.15f);
    EXPECT_FLOAT_EQ(boat->startDelayTime(), 0);
    EXPECT_FLOAT_EQ(boat->currentTimeInLap(), 0.25f);
    boat->setAsRaceOver();
    boat->update(0.1f);
    EXPECT_FLOAT_EQ(boat->currentTimeInLap(), 0.25f);
}

} // namespace
