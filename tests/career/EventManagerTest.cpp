/*
 * Checks how race results turn into rewards: coins, tools, overall progress, opened event bundles
 * and unlocked boats. Most tests write places or licence times straight into the shared
 * GlobalDataManager, then ask a static EventManager function what follows from them. Since that
 * state is shared, the order of steps inside a test matters: later calls build on the places set
 * by earlier ones. One test runs the same calls on a serial queue while the main thread reads, and
 * the last one reads progress from the cloud store instead.
 */
#include "career/EventManager.h"
#include "career/CloudUserDefaults.h"
#include "career/Event.h"
#include "career/EventBundle.h"
#include "career/License.h"
#include "career/LicenseBundle.h"
#include "career/PilotPlayer.h"
#include "career/RozaStats.h"
#include "platform/core/CloudStore.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Random.h"

#include "CareerTestSupport.h"

#include <algorithm>
#include <atomic>
#include <limits>

namespace {

using platform::CloudStore;
using platform::PropertyValue;
using platform::Random;

class EventManagerTest : public CareerDataTest {
protected:
    void SetUp() override {
        EventManager::sharedInstance();
        CareerDataTest::SetUp();
    }
    // The pointer belongs to the current manager, so it must be fetched again after a rebuild.
    // Only categories 0 to 3 hold a bundle.
    static EventBundle* bundle(int category) {
        return GlobalDataManager::sharedInstance()->getEventForCategory(category);
    }
    // Gives the first `count` events of the category the place.
    static void place(int category, std::size_t count, int position) {
        // setBestPos keeps a better place already held, so calls add up: place(0, 4, 3) followed
        // by place(0, 6, 2) leaves six silver results, not four bronze and two silver. The count
        // must not exceed the size of the bundle, as nothing here checks the index.
        for (std::size_t i = 0; i < count; ++i)
            bundle(category)->events()[i]->setBestPos(position);
    }
    static std::vector<int> types(const std::vector<RefPtr<RozaStats>>& boats) {
        std::vector<int> found;
        for (const RefPtr<RozaStats>& boat : boats)
            found.push_back(boat->rozaInfos().rozaType);
        return found;
    }
};

TEST_F(EventManagerTest, CoinsFallWithThePlaceAndNoPlaceBelowFirstPays) {
    const Event* event = bundle(0)->events()[2].get();
    ASSERT_EQ(event->prizeForGold(), 115);
    // The coins fit truncated shares of the gold prize of 115: two thirds is 76.67, giving 76, a
    // half is 57.5, giving 57, a quarter 28, a fifth 23 and a twelfth 9. Zero and negative places
    // pay nothing, down to the smallest int, which cannot be negated without overflow.
    const std::pair<int, int> gains[] = {
        {1, 115}, {2, 76}, {3, 57}, {4, 28}, {5, 23},
        {12, 9},  {0, 0},  {-1, 0}, {-2, 0}, {std::numeric_limits<int>::min(), 0}};
    for (const auto& [position, coins] : gains)
        EXPECT_EQ(EventManager::calculateCoinGainFor(event, position), coins) << position;
    EXPECT_EQ(EventManager::calculateCoinGainFor(nullptr, 1), 0);
}

// The random part is a tenth of the draw's remainder, truncated: the top of each range comes up once in 41
// (first place) or 31 draws.
TEST_F(EventManagerTest, ToolsAreABaseAndATenthOfOneDraw) {
    // Seeds whose first draw leaves the remainders 9, 10 and 40 of 41.
    const std::pair<unsigned, int> wanted[] = {{9, 4}, {10, 5}, {40, 8}};
    // For first place the base is 4, so remainder 9 gives 4 + 0, remainder 10 gives 4 + 1 and
    // remainder 40 gives 4 + 4.
    for (const auto& [remainder, tools] : wanted) {
        unsigned seed = 1;
        // A local generator tries out seeds without touching the shared one. This relies on both
        // giving the same first draw for the same seed.
        while (Random(seed).next() % 41 != remainder)
            ++seed;
        // Seeding must come directly before the call, because any draw in between would use up the
        // remainder searched for.
        Random::srand(seed);
        EXPECT_EQ(EventManager::calculateToolGainFor(nullptr, 1), tools) << "remainder " << remainder;
    }

    const struct {
        int place;
        int low;
        int high;
    } ranges[] = {{1, 4, 8}, {2, 3, 6}, {3, 2, 5}, {4, 1, 4}, {0, 1, 4}, {-1, 1, 4}};
    // The fixed seed makes the run repeatable. With 3000 draws the rarest value, one in 41, is
    // expected about 73 times, so both ends of each range show up.
    Random::srand(7);
    for (const auto& r : ranges) {
        // Both start outside the possible range, so the first draw replaces them.
        int low = 100;
        int high = -100;
        for (int draw = 0; draw < 3000; ++draw) {
            const int tools = EventManager::calculateToolGainFor(nullptr, r.place);
            low = std::min(low, tools);
            high = std::max(high, tools);
        }
        EXPECT_EQ(low, r.low) << r.place;
        EXPECT_EQ(high, r.high) << r.place;
    }
}

TEST_F(EventManagerTest, ProgressIsTheShareOfEventsWithATrophy) {
    EXPECT_EQ(EventManager::progressPercent(), 0.0f);
    place(0, 1, 3);
    // One bronze result out of 9 + 20 + 30 + 40 = 99 events; the kind of trophy makes no
    // difference to the share.
    EXPECT_FLOAT_EQ(EventManager::progressPercent(), 100.0f / 99.0f);
    for (int category = 0; category < 4; ++category)
        place(category, bundle(category)->events().size(), 1);
    EXPECT_EQ(EventManager::progressPercent(), 100.0f);
    EXPECT_EQ(EventManager::completedWithAtLeast(3), 99);
    // With trophy 0 every event counts, with 1-3 every gold one.
    for (int trophy = 0; trophy <= 3; ++trophy)
        EXPECT_EQ(EventManager::completedWithAtLeast(trophy, 2), 30) << trophy;
    // There is no category 4, so the count is 0 even though the other four are full of gold.
    EXPECT_EQ(EventManager::completedWithAtLeast(1, 4), 0);

    // A manager that holds no events yet divides nothing by zero.
    const RefPtr<GlobalDataManager> unloaded = RefPtr<GlobalDataManager>::make();
    EXPECT_EQ(EventManager::progressPercent(*unloaded), 0.0f);
}

TEST_F(EventManagerTest, AnEventBundleOpensOnlyWhenItsLicenceCategoryIsOpenAndCompleted) {
    GlobalDataManager* manager = GlobalDataManager::sharedInstance();
    LicenseBundle* licenses = manager->getLicenseForCategory(1);
    // A time equal to the bronze limit is already enough to complete a licence test.
    for (const RefPtr<License>& test : licenses->licenses())
        test->setBestTime(test->timeBronze());
    ASSERT_TRUE(licenses->isCompleted());
    EventManager::updateEventsLockRelatedToLicenseCompletion();
    EXPECT_TRUE(bundle(1)->isLocked()) << "the category is completed but still locked";

    licenses->unlock();
    // Category 2 is opened without any times, so each half of the condition is tested on its own:
    // category 1 was first completed but closed, category 2 is now open but not completed.
    manager->getLicenseForCategory(2)->unlock();
    EventManager::updateEventsLockRelatedToLicenseCompletion();
    EXPECT_FALSE(bundle(1)->isLocked());
    EXPECT_TRUE(bundle(2)->isLocked()) << "open but not completed";
    EXPECT_TRUE(bundle(3)->isLocked());
}

// Category C unlocks boat 3 at 4 bronze results, boat 4 at 5 silver ones and boat 5 at 6 bronze ones.
TEST_F(EventManagerTest, ResultsUnlockLockedBoatsOfTheirClassExactlyAtTheirCount) {
    // Three bronze results are one short of the four that boat 3 needs.
    place(0, 3, 3);
    EXPECT_TRUE(EventManager::newlyUnlockedRozaFor(0).empty());
    place(0, 4, 3);
    EXPECT_EQ(types(EventManager::newlyUnlockedRozaFor(0)), (std::vector<int>{3}));
    // The query has a side effect: it unlocks the boats it returns. That is why asking again gives
    // an empty list.
    EXPECT_FALSE(RozaStats::isLocked(3));
    EXPECT_TRUE(EventManager::newlyUnlockedRozaFor(0).empty()) << "an unlocked boat is not listed again";

    // A boat the player owns is never listed, even when its rule is met.
    RozaStats* owned = RozaStats::createRozaStatsFromType(5);
    ASSERT_TRUE(owned->isLocked());
    GlobalDataManager::sharedInstance()->pilotPlayer()->addRoza(owned);
    // Six silver results meet two rules at once, five silver for boat 4 and six bronze for boat 5,
    // since a silver also counts as at least bronze. Only the owned boat 5 is left out, and it
    // stays locked.
    place(0, 6, 2);
    EXPECT_EQ(types(EventManager::newlyUnlockedRozaFor(0)), (std::vector<int>{4}));
    EXPECT_TRUE(RozaStats::isLocked(5));

    // Results of class C unlock nothing of the other classes.
    for (int category = 1; category < 4; ++category)
        EXPECT_TRUE(EventManager::newlyUnlockedRozaFor(category).empty()) << category;
    EXPECT_TRUE(EventManager::newlyUnlockedRozaFor(-1).empty());
    place(1, 3, 3);
    std::vector<RefPtr<RozaStats>> classB = EventManager::newlyUnlockedRozaFor(1);
    EXPECT_EQ(types(classB), (std::vector<int>{9}));
}

TEST_F(EventManagerTest, ABoatAsksItsClassForLicenceAndTrophies) {
    const RefPtr<RozaStats> classC(RozaStats::createRozaStatsFromType(4, false, true));
    const RefPtr<RozaStats> classB(RozaStats::createRozaStatsFromType(9, false, true));
    const RefPtr<RozaStats> nothing(RozaStats::createRozaStatsFromType(60, false, true));
    EXPECT_TRUE(classC->hasLicense());
    EXPECT_FALSE(classB->hasLicense());
    EXPECT_FALSE(nothing->hasLicense());
    // Holding the licence means its category is open, while completing it also takes the times set
    // below.
    EXPECT_FALSE(classC->isLicenseCompleted());
    for (const RefPtr<License>& test :
         GlobalDataManager::sharedInstance()->getLicenseForCategory(0)->licenses())
        test->setBestTime(test->timeGold());
    EXPECT_TRUE(classC->isLicenseCompleted());
    EXPECT_FALSE(nothing->isLicenseCompleted());

    // Boat 4 needs 5 silver results; bronze ones do not count.
    place(0, 9, 3);
    classC->unlockIfNeeded();
    EXPECT_TRUE(classC->isLocked());
    place(0, 5, 2);
    classC->unlockIfNeeded();
    EXPECT_FALSE(classC->isLocked());
    // The lock asked for by type agrees with the one changed through the object.
    EXPECT_FALSE(RozaStats::isLocked(4));
    nothing->unlockIfNeeded(); // no rule: nothing happens
    EXPECT_FALSE(CloudUserDefaults::valueForKey("cro60ute"));
}

// The race's accounting runs on its own serial queue while the menus read on the main thread: every career
// operation it calls takes the career lock, and what it leaves is the sum of its results.
TEST_F(EventManagerTest, TheEndOfRaceAccountingRunsOnItsQueueBesideTheMainThread) {
    const std::shared_ptr<platform::DispatchQueue> syncSave = platform::DispatchQueue::serial("syncSave");
    std::atomic<int> coins{0};
    std::atomic<int> unlocked{0};
    std::atomic<int> paid{0};
    // The blocks capture the local counters by reference, so the queue has to be drained before
    // this test returns.
    for (int i = 0; i < 9; ++i)
        syncSave->async([&, i] {
            EventBundle* events = bundle(0);
            Event* event = events->events()[std::size_t(i)].get();
            // Index 6 is event 7, whose third place is just enough to open licence category 1. It
            // is also the one bronze that holds the bundle trophy down.
            const int place = i == 6 ? 3 : 1;
            event->checkToUnlockLicenseBundle(place);
            coins += EventManager::calculateCoinGainFor(event, place);
            EventManager::calculateToolGainFor(event, place);
            // The place has to be set before the trophy and the boats are worked out, as both are
            // computed from the stored places.
            event->setBestPos(place);
            event->save();
            paid += events->updateTrophy();
            unlocked += int(EventManager::newlyUnlockedRozaFor(0).size());
        });
    for (int read = 0; read < 200; ++read) {
        const float progress = EventManager::progressPercent();
        EXPECT_GE(progress, 0.0f);
        EXPECT_LE(progress, 100.0f * 9 / 99 + 0.001f);
        // The dictionary comes back by reference, so the lock must be held while its size is read.
        std::lock_guard lock(GlobalDataManager::careerLock());
        EXPECT_LE(GlobalDataManager::sharedInstance()->eventInfoDic().size(), 27u);
    }
    // An empty block on a serial queue returns only after the nine before it have run, so the
    // checks below see final values.
    syncSave->sync([] {});
    EXPECT_EQ(EventManager::completedWithAtLeast(1, 0), 9);
    EXPECT_EQ(paid.load(), 1) << "the weakest event is bronze";
    EXPECT_FALSE(GlobalDataManager::sharedInstance()->getLicenseForCategory(1)->isLocked())
        << "championship 7";
    EXPECT_EQ(unlocked.load(), 3) << "boats 3, 4 and 5";
    EXPECT_GT(coins.load(), 0);
    // Nine events with three entries each: place, lock and best time.
    EXPECT_EQ(GlobalDataManager::sharedInstance()->eventInfoDic().size(), 27u);
}

TEST_F(EventManagerTest, TheCloudProgressOfASlotIsReadAsStoredOrZero) {
    CloudStore& cloud = CloudStore::defaultStore();
    const struct {
        const char* what;
        PropertyValue stored;
        float progress;
    } cases[] = {{"never uploaded", nullptr, 0},
                 {"uploaded", 42.5, 42.5f},
                 {"not a number", std::numeric_limits<double>::quiet_NaN(), 0},
                 {"text", "42", 0},
                 {"beyond", 1e300, 100}};
    // Slot 2 is read beside slot 1 to show that a value stored for one slot does not leak into the
    // other. Numbers above 100 are cut to 100, while NaN and text read as 0.
    for (const auto& c : cases) {
        cloud.set("?22!iCloudprog", c.stored);
        EXPECT_EQ(EventManager::iCloudProgressPercentFor(1), c.progress) << c.what;
        EXPECT_EQ(EventManager::iCloudProgressPercentFor(2), 0.0f) << c.what;
    }
    cloud.remove("?22!iCloudprog");
}

} // namespace
