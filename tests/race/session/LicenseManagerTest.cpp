#include "race/session/LicenseManager.h"

#include "career/CloudUserDefaults.h"
#include "career/License.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

using Probe = LicenseManager::Probe;
using Target = LicenseManager::TargetState;
constexpr int R = LicenseManager::kRunning;
constexpr int P = LicenseManager::kPassed;
constexpr int F = LicenseManager::kFailed;
constexpr float kJudgeStep = 0.1f;
constexpr float kRad = 1 / LicenseManager::kDegrees;

// One frame of a test: what the referee reads, the lap time, and the verdict it must give.
struct Frame {
    Probe probe;
    float t;
    int verdict;
};

Probe at(float x, float speed = 10) {
    Probe p;
    p.x = x;
    p.speed = speed;
    return p;
}

// Out of the water, turning `degrees` over the frame.
Probe air(float x, float degrees) {
    Probe p = at(x);
    p.inWater = false;
    p.rotationSpeed = degrees * kRad / kJudgeStep;
    return p;
}

Probe landed(float x, float degrees) {
    Probe p = at(x);
    p.angle = degrees * kRad;
    return p;
}

Probe hurt(float x, float damage) {
    Probe p = at(x);
    p.damageReceived = damage;
    return p;
}

Probe opponentsDown(float x, bool down) {
    Probe p = at(x);
    p.opponentsIncapacitated = down;
    return p;
}

const std::vector<Target> kTargets{{1200, true}, {1600, false}, {3900, true}};

Probe near(float x, const std::vector<Target>& targets) {
    Probe p = at(x);
    p.targets = &targets;
    return p;
}

std::vector<Target> allDown(kTargets.size(), {0, true});

} // namespace

// The verdicts per licence type over short scripted runs; every frame's verdict is checked. Licence 0 brakes
// between 2200 and 2600 within 7.7 s; 1 is a figure finishing at 4000; 2 sticky at 5200; 3 an obstacle
// course at 5500; 4 targets at 1200, 1600 and 3900 finishing at 5000; 5 one lap; 6 and 12 duels at 5000 and
// 8000, 12 without damage.
TEST(LicenseManagerTest, VerdictsPerLicenceType) {
    std::vector<Target> firstTwoDown{{1200, true}, {1600, true}, {3900, false}};
    allDown = {{1200, true}, {1600, true}, {3900, true}};
    const struct {
        const char* name;
        int licenseId;
        std::vector<Frame> frames;
    } cases[] = {
        {"braking: stopped before the minimal distance", 0, {{at(2100, 0), 5, R}, {at(2100, 0), 5.1f, R}}},
        {"braking: stopped beyond it", 0, {{at(2000), 4, R}, {at(2300, 0.1f), 5, R}, {at(2300, 0), 5.1f, P}}},
        {"braking: past the final distance", 0, {{at(2500), 5, R}, {at(2601), 5.1f, F}}},
        {"any test: slower than bronze", 0, {{at(2300, 0), 7.71f, F}}},
        {"figure: 190 degrees landed flat",
         1,
         {{at(100), 1, R}, {air(200, 190), 1.1f, R}, {landed(300, 0), 1.2f, R}, {landed(4001, 0), 3, F}}},
        {"figure: 210 degrees landed at 45",
         1,
         {{air(200, 210), 1.1f, R}, {landed(300, 45), 1.2f, R}, {landed(4001, 0), 3, P}}},
        {"figure: landed at 60 fails at once", 1, {{air(200, 30), 1.1f, R}, {landed(300, 60), 1.2f, F}}},
        {"figure: landed at -60 fails at once", 1, {{air(200, -30), 1.1f, R}, {landed(300, -60), 1.2f, F}}},
        {"sticky: 0.4 s in the air",
         2,
         {{at(100), 1, R},
          {air(110, 0), 1.1f, R},
          {air(120, 0), 1.2f, R},
          {air(130, 0), 1.3f, R},
          {air(140, 0), 1.4f, R},
          {at(150), 1.5f, R},
          {at(5201), 9, P}}},
        {"sticky: 0.6 s in the air",
         2,
         {{air(110, 0), 1.1f, R},
          {air(120, 0), 1.2f, R},
          {air(130, 0), 1.3f, R},
          {air(140, 0), 1.4f, R},
          {air(150, 0), 1.5f, R},
          {air(160, 0), 1.6f, F}}},
        {"obstacle: clean to the finish", 3, {{at(5000), 5, R}, {at(5501), 6, P}}},
        {"obstacle: any damage", 3, {{hurt(100, 0.5f), 1, F}}},
        {"targets: an intact target passed",
         4,
         {{near(1000, kTargets), 1, R}, {near(1190, kTargets), 2, R}, {near(1590, kTargets), 3, F}}},
        {"targets: every one down",
         4,
         {{near(1590, firstTwoDown), 3, R}, {near(3890, allDown), 5, R}, {near(5001, allDown), 8, P}}},
        {"one lap",
         5,
         {{at(100), 1, R},
          {[] {
               Probe p = at(100);
               p.currentLap = 1;
               return p;
           }(),
           20, P}}},
        {"duel: opponents down at the finish",
         6,
         {{opponentsDown(100, false), 1, R},
          {opponentsDown(3000, true), 5, R},
          {opponentsDown(5001, true), 6, P}}},
        {"duel: an opponent up at the finish", 6, {{opponentsDown(5001, false), 6, F}}},
        {"duel 12: damage fails", 12, {{hurt(100, 1), 1, F}}},
        {"duel 6: damage is allowed", 6, {{hurt(100, 1), 1, R}}},
    };
    for (const auto& c : cases) {
        const RefPtr<License> license = RefPtr<License>::make();
        ASSERT_TRUE(license->initWithName(c.licenseId));
        const RefPtr<LicenseManager> referee = RefPtr<LicenseManager>::make();
        ASSERT_TRUE(referee->initWithLicense(license.get(), nullptr));
        for (std::size_t i = 0; i < c.frames.size(); ++i)
            EXPECT_EQ(referee->judge(c.frames[i].probe, c.frames[i].t, kJudgeStep), c.frames[i].verdict)
                << c.name << ", frame " << i;
    }
}

// A new best time is kept and stored only when it beats the best, or when there is none.
TEST(LicenseManagerTest, BestTimeIsKeptOnlyWhenBeaten) {
    const RefPtr<License> license = RefPtr<License>::make();
    ASSERT_TRUE(license->initWithName(2));
    // A best time that an earlier test of the process stored for the licence is gone, and so is this one's
    // at the end.
    CloudUserDefaults::removeObjectForKey(license->nonLocalizedName());
    ASSERT_TRUE(license->initWithName(2));
    license->setBestTime(-1);
    const RefPtr<LicenseManager> referee = RefPtr<LicenseManager>::make();
    ASSERT_TRUE(referee->initWithLicense(license.get(), nullptr));
    EXPECT_FALSE(RefPtr<LicenseManager>::make()->initWithLicense(nullptr, nullptr));
    EXPECT_TRUE(referee->updateLicenseData(12.2f));
    EXPECT_FLOAT_EQ(license->timeBest(), 12.2f);
    EXPECT_FALSE(referee->updateLicenseData(12.3f));
    EXPECT_TRUE(referee->updateLicenseData(11.5f));
    EXPECT_FLOAT_EQ(license->timeBest(), 11.5f);
    CloudUserDefaults::removeObjectForKey(license->nonLocalizedName());
}
