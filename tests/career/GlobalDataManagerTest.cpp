#include "career/GlobalDataManager.h"
#include "app/settings/NSDataZip.h"
#include "app/sounds/WKLSounds.h"
#include "career/BestStat.h"
#include "career/BestTimesDictionary.h"
#include "career/CloudUserDefaults.h"
#include "career/League.h"
#include "career/PilotLeagueInfo.h"
#include "career/PilotNpc.h"
#include "career/PilotPlayer.h"
#include "career/ProfileSettings.h"

#include "CareerTestSupport.h"

#include <atomic>
#include <thread>

namespace {

using platform::Defaults;
using platform::KeyedArchiver;
using platform::PropertyValue;

using GlobalDataManagerTest = CareerDataTest;

TEST_F(GlobalDataManagerTest, AFirstStartHasThePilotsAFreshPlayerAndNoTimes) {
    GlobalDataManager* manager = GlobalDataManager::sharedInstance();
    EXPECT_EQ(GlobalDataManager::sharedInstance(), manager);
    League* league = manager->getLeague(0);
    ASSERT_TRUE(league);
    EXPECT_EQ(league->name(), "League A");
    EXPECT_EQ(league->rozaClass(), 15);
    ASSERT_EQ(league->pilots().size(), 85u);
    for (int id = 0; id < 85; ++id)
        EXPECT_EQ(league->pilotAt(id)->getPilotID(), id);
    EXPECT_EQ(dynamic_cast<PilotNpc*>(league->getPilotWithID(12))->currentRozaType(), 47);
    EXPECT_EQ(manager->getLeague(1), nullptr);
    EXPECT_EQ(manager->getLeague(-1), nullptr);

    PilotPlayer* player = manager->pilotPlayer();
    ASSERT_TRUE(player);
    EXPECT_EQ(player->name(), "player1");
    EXPECT_TRUE(player->boatsOwnedList().empty());
    EXPECT_EQ(player->currentGold(), 0);
    EXPECT_EQ(player->currentTool(), 0);
    EXPECT_EQ(player->currentLeague(), 0);
    ASSERT_TRUE(player->getLeagueInfo(0));
    EXPECT_EQ(player->getLeagueInfo(0)->currentRozaDic(), (PilotLeagueInfo::RozaDictionary{{"0", -1}}));

    ASSERT_TRUE(manager->bestTimesDic());
    EXPECT_TRUE(manager->bestTimesDic()->dic().empty());
    EXPECT_TRUE(copies().empty());

    // A pilot added to a league that does not exist goes nowhere.
    const RefPtr<PilotNpc> extra = RefPtr<PilotNpc>::make();
    ASSERT_TRUE(extra->initWithPilotID(3));
    manager->addPilot(extra.get(), 1);
    manager->addPilot(extra.get(), 0);
    EXPECT_EQ(league->pilots().size(), 86u);
}

// A rebuild reads the keys of the profile current at that time, and lets the profile settings go with the
// old manager.
TEST_F(GlobalDataManagerTest, ARebuildLoadsTheCurrentProfileAfresh) {
    GlobalDataManager::sharedInstance()->pilotPlayer()->addGold(40);
    const WeakRef<ProfileSettings> settings(ProfileSettings::sharedInstance());
    const WeakRef<GlobalDataManager> old(GlobalDataManager::sharedInstance());
    GlobalSettings::sharedInstance()->setCurrentProfile(2);
    CloudUserDefaults::setString(NSDataZip::base32String(NSDataZip::bytesOf("700")), "gold");
    CloudUserDefaults::setInteger(1, "linguini");
    PilotPlayer* player = reloaded()->pilotPlayer();
    EXPECT_FALSE(old.get());
    EXPECT_FALSE(settings.get());
    EXPECT_EQ(player->currentGold(), 700);
    EXPECT_EQ(player->name(), "");
    EXPECT_EQ(player->currentLeague(), 0) << "league 1 has no information";

    GlobalSettings::sharedInstance()->setCurrentProfile(0);
    EXPECT_EQ(reloaded()->pilotPlayer()->currentGold(), 40);
}

TEST_F(GlobalDataManagerTest, StoredBestTimesComeBack) {
    const RefPtr<BestTimesDictionary> stored = RefPtr<BestTimesDictionary>::make();
    stored->addBestTime(5, 2, 6, 6, 43.0f);
    CloudUserDefaults::setObject(*KeyedArchiver::archive(PropertyValue(stored.get())), "besttimes");
    EXPECT_EQ(GlobalDataManager::sharedInstance()->bestTimesDic()->getBestTrainingTime(6), 43.0f);
    EXPECT_TRUE(copies().empty());
}

// A "besttimes" that cannot be read, wholly or in part, is kept aside before any save can write over it;
// the manager starts with what it could read. The stored value itself is left as it was.
TEST_F(GlobalDataManagerTest, UnreadableBestTimesAreKeptAsideAndStartAfresh) {
    RawRecord<3>::standIn("BestTimesDictionary");
    const auto partly =
        KeyedArchiver::archive(PropertyValue(newAutoreleased<RawRecord<3>>(PropertyValue::Dictionary{
            {"dicdic", PropertyValue::Dictionary{{"t6", PropertyValue::Dictionary{{"c2", "fast"}}}}}})));
    registerCareerCoders();
    ASSERT_TRUE(partly);
    const RefPtr<BestStat> stat = RefPtr<BestStat>::make();
    struct Case {
        const char* what;
        PropertyValue stored;
    };
    const Case cases[] = {
        {"text", PropertyValue("41.5")},
        {"bytes that are no archive", PropertyValue(PropertyValue::Data{0x62, 0x70, 0x6c, 0x69, 0x73, 0x74})},
        {"an archive of another record", PropertyValue(*KeyedArchiver::archive(PropertyValue(stat.get())))},
        {"an archive with a damaged track", PropertyValue(*partly)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        removeCopies();
        CloudUserDefaults::setObject(c.stored, "besttimes");
        BestTimesDictionary* best = reloaded()->bestTimesDic();
        ASSERT_TRUE(best);
        EXPECT_TRUE(best->dic().empty());
        const PropertyValue::Data* data = c.stored.data();
        EXPECT_EQ(onlyCopyOf(CloudUserDefaults::mirroredKey("besttimes")),
                  data ? std::string(data->begin(), data->end()) : *c.stored.string());
        EXPECT_EQ(CloudUserDefaults::objectForKey("besttimes"), c.stored);
    }
}

// While one thread rebuilds the manager over and over and another destroys it, a third that takes the
// career lock never meets a manager that is not wholly loaded.
TEST_F(GlobalDataManagerTest, NoThreadSeesAHalfLoadedManager) {
    std::atomic<bool> stop{false};
    std::atomic<int> looks{0}, incomplete{0};
    std::thread builder([&] {
        while (!stop) {
            AutoreleasePool pool;
            GlobalDataManager::sharedInstance();
        }
    });
    std::thread destroyer([&] {
        while (!stop) {
            GlobalDataManager::destroy();
            std::this_thread::yield();
        }
    });
    std::thread reader([&] {
        for (int i = 0; i < 200; ++i) {
            AutoreleasePool pool;
            std::lock_guard lock(GlobalDataManager::careerLock());
            const GlobalDataManager* manager = GlobalDataManager::sharedInstance();
            const League* league = manager->getLeague(0);
            const bool whole = league && league->pilots().size() == 85 && manager->pilotPlayer() &&
                               manager->pilotPlayer()->getLeagueInfo(0) && manager->bestTimesDic();
            incomplete += whole ? 0 : 1;
            ++looks;
            manager->pilotPlayer()->addGold(1);
        }
        stop = true;
    });
    reader.join();
    builder.join();
    destroyer.join();
    EXPECT_EQ(looks.load(), 200);
    EXPECT_EQ(incomplete.load(), 0);
}

} // namespace
