/*
 * Checks how a timed test turns seconds into a medal, and how a category of such tests turns its
 * medals into a trophy and a lock state. Single tests are built fresh from an id, while bundles
 * come from the shared GlobalDataManager. Both write to CloudUserDefaults, and the cases use new
 * objects or reloaded() to see how stored values are read back. The current device profile is
 * shared state too, and the fixture restores it after each case.
 */
#include "career/License.h"
#include "career/CloudUserDefaults.h"
#include "career/EquipmentItem.h"
#include "career/EquipmentSlots.h"
#include "career/LicenseBundle.h"
#include "career/RozaStats.h"
#include "career/StoredValue.h"
#include "career/TargetStats.h"
#include "platform/core/DeviceProfile.h"

#include "CareerTestSupport.h"

#include <cmath>
#include <limits>

namespace {

using platform::DeviceProfile;
using platform::PropertyValue;

class LicenseTest : public CareerDataTest {
protected:
    // Without this reset, the case that switches to Tablet would leave doubled distances for
    // whichever case runs next. It also runs when an ASSERT has left the test body early.
    void TearDown() override {
        DeviceProfile::setCurrent(DeviceProfile::forKind(DeviceProfile::Kind::Retina));
        CareerDataTest::TearDown();
    }
    // Each call makes a separate object, so a time set on one reaches another only through the
    // store. Initialisation must succeed even for ids outside the table, which give a placeholder
    // instead of a failure.
    static RefPtr<License> license(int id) {
        const RefPtr<License> made = RefPtr<License>::make();
        EXPECT_TRUE(made->initWithName(id));
        return made;
    }
    static LicenseBundle* bundle(int category) {
        return GlobalDataManager::sharedInstance()->getLicenseForCategory(category);
    }
    // Gives every test of the category the given time.
    static void timeAll(LicenseBundle* licenses, float seconds) {
        for (const RefPtr<License>& test : licenses->licenses())
            test->setBestTime(seconds);
    }
};

TEST_F(LicenseTest, MedalsComeFromTheTimeCutToHundredthsInSinglePrecision) {
    // Single precision matters at the limits. 7.1f lies just below 7.1; times 100 it rounds to
    // exactly 710 as a float, but gives about 709.99999 as a double, which would be cut to 709 and
    // turn 7.1 into 7.09.
    EXPECT_EQ(License::roundTime(7.109f), 7.1f);
    const RefPtr<License> braking = license(0);
    ASSERT_EQ(braking->nonLocalizedName(), "Braking 1");
    const struct {
        float time;
        // 3 is gold, 2 silver, 1 bronze and 0 no medal. The limits are inclusive after the cut:
        // 7.7 is still bronze, 7.71 earns nothing. 0.004 is cut to zero, which counts as no time,
        // not as a very fast one.
        int medal;
    } cases[] = {{7.109f, 3}, {7.1f, 3},   {7.2f, 2}, {7.3f, 2}, {7.5f, 1}, {7.7f, 1},
                 {7.71f, 0},  {0.004f, 0}, {0, 0},    {-1, 0},   {NAN, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(braking->getTrophyForTime(c.time), c.medal) << c.time;
    EXPECT_EQ(braking->getTrophy(), 0) << "no time yet";
    EXPECT_EQ(braking->getTrophyImage(), std::nullopt);
    // The setter cuts the time before keeping it, unlike the read from the store, which keeps the
    // further digits.
    braking->setBestTime(7.109f);
    EXPECT_EQ(braking->timeBest(), 7.1f);
    EXPECT_EQ(braking->getTrophyImage(), "large_gold_trophy.png");
    EXPECT_EQ(License::getTrophyNameFor(2), "silver");
    EXPECT_EQ(License::getTrophyNameFor(0), std::nullopt);
}

// What the store holds under a test's name: a time that earns no medal by the medal's own rounding, or
// anything that is no finite number, reads as no time.
TEST_F(LicenseTest, AStoredBestTimeReadsOnlyWhenItEarnsAMedal) {
    const struct {
        const char* what;
        PropertyValue stored;
        // -1 means no time. A stored value is judged by its cut form but returned uncut: 7.705
        // counts as 7.70, which is bronze, and timeBest() still gives 7.705f.
        float best;
    } cases[] = {
        {"missing", nullptr, -1},
        {"silver", 7.2f, 7.2f},
        {"slower than bronze", 9.0f, -1},
        {"zero", 0.0f, -1},
        // The medal rounds down to hundredths, and so does the read.
        {"rounds to no hundredth", 0.005, -1},
        {"bronze to the hundredth", 7.705, 7.705f},
        {"not a number", std::numeric_limits<double>::quiet_NaN(), -1},
        {"infinite", -std::numeric_limits<double>::infinity(), -1},
        {"huge", 1e300, -1},
        {"text", "7.2", -1},
        {"data", PropertyValue::Data{1, 2}, -1},
    };
    for (const auto& c : cases) {
        CloudUserDefaults::setObject(c.stored, "Braking 1");
        EXPECT_EQ(license(0)->timeBest(), c.best) << c.what;
    }
    // Saving writes the best time back under the name.
    const RefPtr<License> braking = license(0);
    braking->setBestTime(7.25f);
    braking->save();
    EXPECT_EQ(CloudUserDefaults::floatForKey("Braking 1"), 7.25f);
    EXPECT_TRUE(copies().empty());
}

TEST_F(LicenseTest, DistancesAndTargetsAreDoubledOnATablet) {
    RefPtr<License> braking = license(0);
    EXPECT_EQ(braking->minimalDistance(), 2200);
    EXPECT_EQ(braking->finalDistance(), 2600);
    RefPtr<License> target = license(4);
    ASSERT_EQ(target->targetList().size(), 3u);
    EXPECT_EQ(target->targetList()[0]->startPosition(), (CGPoint{1200, 15}));
    EXPECT_EQ(license(5)->minimalDistance(), -1) << "only braking tests have a stop zone";

    DeviceProfile::setCurrent(DeviceProfile::forKind(DeviceProfile::Kind::Tablet));
    braking = license(0);
    EXPECT_EQ(braking->minimalDistance(), 4400);
    EXPECT_EQ(braking->finalDistance(), 5200);
    target = license(11);
    ASSERT_EQ(target->nonLocalizedName(), "Target 2");
    std::vector<CGPoint> positions;
    for (const RefPtr<TargetStats>& stats : target->targetList()) {
        positions.push_back(stats->startPosition());
        EXPECT_EQ(stats->tmxName(), "target1.tmx");
        EXPECT_EQ(stats->hp(), 0.9f);
    }
    // Comparing whole vectors checks the number and order of the targets as well. The x values are
    // doubled from 800, 1400, 3500 and 6200.
    EXPECT_EQ(positions, (std::vector<CGPoint>{{1600, 30}, {2800, 30}, {7000, 30}, {12400, 30}}));
    // The -1 that marks a missing stop zone must not be doubled, or a comparison with -1 would
    // fail on a tablet.
    EXPECT_EQ(license(5)->minimalDistance(), -1);
    EXPECT_EQ(license(5)->finalDistance(), 0);
}

TEST_F(LicenseTest, TheBoatListTurnsRoundAndATestWithoutBoatsHasNone) {
    const RefPtr<License> figure = license(8);
    ASSERT_EQ(figure->nonLocalizedName(), "Figure 2");
    std::vector<int> seen;
    for (int i = 0; i < 4; ++i) {
        seen.push_back(figure->getCurrentRoza()->rozaInfos().rozaType);
        figure->switchToNxtRoza();
    }
    EXPECT_EQ(seen, (std::vector<int>{36, 5, 24, 36}));

    const RefPtr<License> braking = license(0);
    braking->switchToNxtRoza();
    EXPECT_EQ(braking->currentRozaPos(), 0);
    EXPECT_EQ(braking->getCurrentRoza()->rozaInfos().rozaType, 0);

    // Ids outside the table give the placeholder test, which has no boat to drive.
    for (int id : {22, -1, 1000}) {
        const RefPtr<License> placeholder = license(id);
        EXPECT_EQ(placeholder->licenseType(), -1);
        EXPECT_EQ(placeholder->nonLocalizedName(), "Padadou");
        EXPECT_EQ(placeholder->description(), "Ohlaou");
        EXPECT_EQ(placeholder->tip(), "my wise tip");
        EXPECT_EQ(placeholder->getCurrentRoza(), nullptr);
        // The placeholder's boat list is empty, so the step must do nothing; taking a position
        // modulo the list size would divide by zero.
        placeholder->switchToNxtRoza();
        EXPECT_EQ(placeholder->getCurrentRoza(), nullptr);
        // 1.5 misses the gold limit of 1 but is within the silver limit of 2.
        EXPECT_EQ(placeholder->getTrophyForTime(1.5f), 2) << "limits 5 / 2 / 1";
        EXPECT_TRUE(placeholder->isLocked());
    }
}

// Every test's boats build with their guns: the duel boats keep the weapons of their type, the target and
// first duel boats get the table's gun in the first weapon position.
TEST_F(LicenseTest, EveryBoatBuildsAndTheArmedTestsCarryWeapons) {
    for (int id = 0; id < License::kLicenseCount; ++id) {
        const RefPtr<License> test = license(id);
        EXPECT_FALSE(test->rozaList().empty()) << id;
        EXPECT_GE(test->trackName(), 0);
        EXPECT_LE(test->trackName(), 24);
        for (const RefPtr<RozaStats>& boat : test->rozaList())
            EXPECT_FALSE(boat->rozaInfos().rozaName.empty()) << id;
        if (test->licenseType() == License::Duel || test->licenseType() == License::Target) {
            EXPECT_FALSE(test->getCurrentRoza()->getEquipmentSlots(3)->equipmentArray().empty())
                << test->nonLocalizedName();
        }
    }
    const struct {
        int id;
        int weapon;
        int opponent;
    } armed[] = {{4, RozaStats::weaponIdForGunType(0), 0}, {6, RozaStats::weaponIdForGunType(7), 9}};
    for (const auto& c : armed) {
        const RefPtr<License> test = license(c.id);
        EXPECT_EQ(test->getCurrentRoza()->getEquipmentSlots(3)->equipmentArray()[0]->equipId(), c.weapon);
        EXPECT_EQ(test->opponentRoza(), c.opponent);
    }
    EXPECT_EQ(license(12)->opponentRoza(), 22);
    EXPECT_EQ(license(13)->opponentRoza(), 34);
}

TEST_F(LicenseTest, FourCategoriesOfFiveTestsAndTheClassTables) {
    const struct {
        int category;
        // Order matters: the first id is the test that starts open, and the previous and next
        // lookups follow this sequence, not the numeric ids.
        std::vector<int> ids;
        const char* name;
        const char* card;
        int prize;
        // The lock of the category as a whole, separate from the locks of its tests: the first
        // test of Class B is open although the category is locked.
        bool locked;
    } cases[] = {{0, {0, 2, 17, 3, 4}, "Class C", "large_C_card.png", 300, false},
                 {1, {7, 6, 10, 9, 5}, "Class B", "large_B_card.png", 800, true},
                 {2, {14, 11, 12, 15, 16}, "Class A", "large_A_card.png", 1200, true},
                 {3, {18, 19, 20, 13, 21}, "Class S", "large_S_card.png", 1500, true}};
    for (const auto& c : cases) {
        LicenseBundle* licenses = bundle(c.category);
        ASSERT_TRUE(licenses);
        std::vector<int> ids;
        for (const RefPtr<License>& test : licenses->licenses()) {
            ids.push_back(test->licenseId());
            EXPECT_EQ(test->licenseBundle(), licenses);
            EXPECT_EQ(test->isLocked(), test != licenses->licenses().front()) << "only the first is open";
        }
        EXPECT_EQ(ids, c.ids);
        EXPECT_EQ(LicenseBundle::nameForCategory(c.category), c.name);
        EXPECT_EQ(licenses->cardImage(), c.card);
        EXPECT_EQ(licenses->goldPrize(), c.prize);
        EXPECT_EQ(licenses->isLocked(), c.locked);
        EXPECT_EQ(LicenseBundle::licenseEquivalentTo(LicenseBundle::rozaClassEquivalentTo(c.category)),
                  c.category);
    }
    EXPECT_EQ(bundle(4), nullptr);
    // A bundle can still be built directly for category 4. Initialisation succeeds and leaves it
    // without tests, card or prize, whereas the manager returns null.
    const RefPtr<LicenseBundle> outside = RefPtr<LicenseBundle>::make();
    ASSERT_TRUE(outside->initDefaultForCategory(4));
    EXPECT_TRUE(outside->licenses().empty());
    EXPECT_EQ(outside->cardImage(), "");
    EXPECT_EQ(outside->goldPrize(), 0);

    // A class is a single bit, 1 shifted left by the category, so category 3 is class 8. Combined
    // bits such as 3 or 6, and values beyond 8, match no category and give -1.
    const std::pair<int, int> classes[] = {{1, 0},  {2, 1}, {3, -1}, {4, 2},  {5, -1},  {6, -1},
                                           {7, -1}, {8, 3}, {0, -1}, {9, -1}, {16, -1}, {-8, -1}};
    for (const auto& [rozaClass, category] : classes)
        EXPECT_EQ(LicenseBundle::licenseEquivalentTo(rozaClass), category) << rozaClass;
    EXPECT_EQ(LicenseBundle::nameForClass(3), "");
    EXPECT_EQ(LicenseBundle::nameForClass(8), "Class S");
    EXPECT_EQ(LicenseBundle::rozaClassEquivalentTo(4), 0);

    LicenseBundle* first = bundle(0);
    EXPECT_EQ(first->getBeforeLicenseFrom(first->licenses().front().get()), nullptr);
    EXPECT_EQ(first->getNextLicenseFrom(first->licenses().back().get()), nullptr);
    EXPECT_EQ(first->getNextLicenseFrom(first->licenses()[0].get()), first->licenses()[1].get());
    EXPECT_EQ(first->getNextLicenseFrom(bundle(1)->licenses()[0].get()), nullptr) << "not in the bundle";
}

// The unlock mark keeps a category open across restarts; only a whole number equal to the category counts.
TEST_F(LicenseTest, TheUnlockMarkOpensACategoryUntilItIsLockedAgain) {
    bundle(2)->unlock();
    // unlock() writes the mark itself, with no save() in between. The value is the category
    // number, not a plain flag.
    EXPECT_EQ(CloudUserDefaults::objectForKey("chatons6"), PropertyValue(2));
    EXPECT_FALSE(reloaded()->getLicenseForCategory(2)->isLocked());
    EXPECT_TRUE(bundle(1)->isLocked());

    bundle(2)->lock();
    EXPECT_TRUE(bundle(2)->isLocked());
    EXPECT_FALSE(CloudUserDefaults::valueForKey("chatons6"));
    EXPECT_TRUE(reloaded()->getLicenseForCategory(2)->isLocked());

    for (const PropertyValue& wrong :
         {PropertyValue("2"), PropertyValue(2.0), PropertyValue(true), PropertyValue(3)}) {
        // 2.0 equals the category as a number but is stored as another type, and 3 is a whole
        // number for the wrong category.
        CloudUserDefaults::setObject(wrong, "chatons6");
        EXPECT_TRUE(reloaded()->getLicenseForCategory(2)->isLocked()) << StoredValue::describe(wrong);
    }
}

TEST_F(LicenseTest, TheBundleTrophyIsItsWeakestMedalAndPaysEachStepOnce) {
    LicenseBundle* licenses = bundle(0);
    licenses->licenses()[0]->setBestTime(7.0f);
    EXPECT_EQ(licenses->updateTrophy(), 0) << "the other tests have no medal";
    timeAll(licenses, 0.5f);
    EXPECT_TRUE(licenses->isCompleted());
    // The return value is the number of steps gained: from none to gold is 3. The next call finds
    // the trophy already at 3 and gives 0, so a step is not paid twice.
    EXPECT_EQ(licenses->updateTrophy(), 3);
    EXPECT_EQ(licenses->updateTrophy(), 0);
    // The gold times must be in the store for the loop below, where reloaded bundles take their
    // medals from it.
    licenses->save();
    EXPECT_EQ(CloudUserDefaults::integerForKey("dog0boy"), 3);
    EXPECT_EQ(CloudUserDefaults::floatForKey("Obstacle 2"), 0.5f);

    // A tampered trophy is read back on the scale, so the gold step is paid once, not eight times.
    const std::pair<PropertyValue, int> stored[] = {
        {-5, 0}, {7, 3}, {2, 2}, {"2", 0}, {std::numeric_limits<double>::quiet_NaN(), 0}, {1e30, 3}};
    for (const auto& [value, trophy] : stored) {
        CloudUserDefaults::setObject(value, "dog0boy");
        LicenseBundle* again = reloaded()->getLicenseForCategory(0);
        EXPECT_EQ(again->currentTrophy(), trophy) << StoredValue::describe(value);
        // With every test at gold, the gain is 3 minus the trophy read, so a stored 2 pays 1.
        // Without the limits, -5 would pay 8 and 7 would give -4. 1e30 must be limited before it
        // becomes an int, as that conversion is undefined when out of range.
        EXPECT_EQ(again->updateTrophy(), 3 - trophy);
    }
}

TEST_F(LicenseTest, DebugUnlockNeverLowersAMedalTimeAndDebugLockClears) {
    LicenseBundle* licenses = bundle(1);
    licenses->licenses()[0]->setBestTime(7.5f);  // gold on "Braking 2"
    licenses->licenses()[1]->setBestTime(99.0f); // slower than bronze
    licenses->unlockAll();
    EXPECT_FALSE(licenses->isLocked());
    EXPECT_EQ(licenses->licenses()[0]->timeBest(), 7.5f) << "the gold time stays";
    EXPECT_EQ(licenses->licenses()[0]->getTrophy(), 3);
    // A time that earns nothing is replaced by a bronze one: 99.0 becomes 13.0 here, and the third
    // test, which had no time, gets 14.4.
    EXPECT_EQ(licenses->licenses()[1]->timeBest(), 13.0f) << "no medal becomes bronze";
    EXPECT_EQ(licenses->licenses()[2]->timeBest(), 14.4f);
    for (const RefPtr<License>& test : licenses->licenses())
        EXPECT_FALSE(test->isLocked());
    EXPECT_EQ(CloudUserDefaults::floatForKey("Braking 2"), 7.5f);
    EXPECT_EQ(CloudUserDefaults::integerForKey("chatons3"), 1);

    // Each test now has at least bronze, so this raises the trophy to 1 and gives resetAll()
    // something to clear.
    licenses->updateTrophy();
    licenses->resetAll();
    EXPECT_EQ(licenses->currentTrophy(), 0);
    EXPECT_EQ(CloudUserDefaults::integerForKey("dog1boy"), 0);
    for (const RefPtr<License>& test : licenses->licenses()) {
        EXPECT_EQ(test->timeBest(), -1);
        EXPECT_EQ(test->isLocked(), test != licenses->licenses().front());
    }
    // The store keeps -1 itself, which reads back as no time because a negative value earns no
    // medal.
    EXPECT_EQ(CloudUserDefaults::floatForKey("Braking 2"), -1.0f);
}

} // namespace
