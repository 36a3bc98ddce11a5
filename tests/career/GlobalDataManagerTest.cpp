#include "career/GlobalDataManager.h"
#include "app/settings/NSDataZip.h"
#include "app/sounds/WKLSounds.h"
#include "career/BestStat.h"
#include "career/BestTimesDictionary.h"
#include "career/CloudUserDefaults.h"
#include "career/EquipmentItem.h"
#include "career/EquipmentSlots.h"
#include "career/Event.h"
#include "career/EventBundle.h"
#include "career/EventManager.h"
#include "career/League.h"
#include "career/LicenseBundle.h"
#include "career/PilotLeagueInfo.h"
#include "career/PilotNpc.h"
#include "career/PilotPlayer.h"
#include "career/ProfileSettings.h"
#include "career/RozaStats.h"
#include "career/SaveQueue.h"
#include "career/StoryRecord.h"
#include "platform/core/DispatchQueue.h"

#include "CareerTestSupport.h"
#include "KilledWriter.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using platform::Defaults;
using platform::KeyedArchiver;
using platform::PropertyValue;

// The story's record as the story will make it: conversations done, archived under "StoryCoordinator".
class TestStory : public StoryRecord {
public:
    std::int64_t done = 0;
    void encodeWithCoder(platform::KeyedArchiver& coder) const { coder.encodeInt("done", done); }
    static TestStory* initWithCoder(platform::KeyedUnarchiver& coder) {
        TestStory* story = newAutoreleased<TestStory>();
        story->done = coder.decodeInt("done");
        return story;
    }
};

class GlobalDataManagerTest : public CareerDataTest {
protected:
    void TearDown() override {
        GlobalDataManager::destroy();
        GlobalDataManager::setStoryRecordFactory({});
        platform::CoderRegistry::remove(StoryRecord::kStoreKey);
        Defaults::standard().setObserver({});
        CareerDataTest::TearDown();
    }

    // The story registers itself, as it will at start-up.
    static void withStory() {
        platform::CoderRegistry::add<TestStory>(StoryRecord::kStoreKey);
        GlobalDataManager::setStoryRecordFactory(
            [] { return RefPtr<StoryRecord>(RefPtr<TestStory>::make()); });
    }

    // The defaults keys a call writes or removes, in order, with "<synchronize>" where the file is written.
    static std::vector<std::string> writesOf(const std::function<void()>& call) {
        std::vector<std::string> keys;
        std::mutex mutex;
        Defaults::standard().setObserver([&](Defaults::Change change, std::string_view key) {
            std::lock_guard lock(mutex);
            keys.emplace_back(change == Defaults::Change::Synchronize ? "<synchronize>" : std::string(key));
        });
        call();
        Defaults::standard().setObserver({});
        return keys;
    }

    static std::vector<std::string> mirrored(std::initializer_list<const char*> keys) {
        std::vector<std::string> all;
        for (const char* key : keys)
            all.push_back(CloudUserDefaults::mirroredKey(key));
        return all;
    }

    static PropertyValue::Data ghost(std::uint8_t fill, std::size_t size = 64) {
        return PropertyValue::Data(size, fill);
    }
};

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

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

// Each save point writes its keys in the order of its table, and no others: the bundles and the story only
// at the full and end-of-game saves, the synchronise only where a save point ends with one.
TEST_F(GlobalDataManagerTest, EachSavePointWritesItsKeysInOrder) {
    withStory();
    GlobalDataManager* manager = GlobalDataManager::sharedInstance();
    ASSERT_TRUE(manager->storyCoordinator());
    // What the parts write by themselves, so the order of the parts can be checked.
    PilotPlayer* player = manager->pilotPlayer();
    const auto playerKeys = writesOf([&] { player->save(); });
    const auto currencyKeys = writesOf([&] { player->saveCurrency(); });
    const auto bundleKeys = writesOf([&] {
        for (int category = 0; category < 4; ++category)
            manager->getLicenseForCategory(category)->save();
        for (int category = 0; category < 4; ++category)
            manager->getEventForCategory(category)->save();
    });
    const auto settingsKeys = writesOf([] {
        WKLSounds::sharedInstance()->save();
        GlobalSettings::sharedInstance()->save();
        ProfileSettings::sharedInstance()->save();
    });
    ASSERT_FALSE(playerKeys.empty());
    ASSERT_EQ(bundleKeys.size(), 4u * 6 + 4) << "four trophies and twenty licence times, four event trophies";
    const std::vector<std::string> sync{"<synchronize>"};
    const std::vector<std::string> ghosts{GlobalSettings::keyForCurrentProfile("trainingghosts")};

    struct Case {
        const char* what;
        std::function<void()> call;
        std::vector<std::string> keys;
    };
    const Case cases[] = {
        {"save", [&] { EXPECT_TRUE(manager->save()); },
         settingsKeys + mirrored({"StoryCoordinator"}) + playerKeys + bundleKeys +
             mirrored({"prog", "besttimes", "newyearseve"}) + ghosts + sync},
        {"endgameSave", [&] { EXPECT_TRUE(manager->endgameSave()); },
         playerKeys + bundleKeys + mirrored({"prog", "besttimes", "newyearseve"}) + sync},
        {"midgameSave", [&] { EXPECT_TRUE(manager->midgameSave()); }, currencyKeys + mirrored({"besttimes"})},
        {"ingameSave", [&] { manager->ingameSave(); }, currencyKeys},
        {"saveStoryData", [&] { EXPECT_TRUE(manager->saveStoryData()); }, mirrored({"StoryCoordinator"})},
        {"ghostSave", [&] { EXPECT_TRUE(manager->ghostSave()); }, ghosts},
        {"bestTimeSave", [&] { EXPECT_TRUE(manager->bestTimeSave()); }, mirrored({"besttimes"})},
        {"eventInfosSave", [&] { EXPECT_TRUE(manager->eventInfosSave()); }, mirrored({"newyearseve"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Something to write, so that every synchronise reaches the file.
        Defaults::standard().set("unsaved", 1);
        EXPECT_EQ(writesOf(c.call), c.keys);
    }
}

// The ghost store keeps one ghost per (licence category, track): the newest. Ghosts reach the disk with
// ghostSave, under the plain key, never mirrored.
TEST_F(GlobalDataManagerTest, TheGhostStoreKeepsTheNewestGhostOfEachPair) {
    GlobalDataManager* manager = GlobalDataManager::sharedInstance();
    EXPECT_TRUE(manager->trainingGhostFor(7, 2).isNull());
    manager->saveTrainingGhostFor(7, 2, ghost(1));
    manager->saveTrainingGhostFor(7, 2, ghost(2));
    manager->saveTrainingGhostFor(3, 2, ghost(3));
    EXPECT_EQ(manager->trainingGhostFor(7, 2), PropertyValue(ghost(2)));
    EXPECT_TRUE(manager->trainingGhostFor(7, 1).isNull()) << "a category never stored";
    EXPECT_TRUE(manager->trainingGhostFor(2, 3).isNull()) << "arguments are track, then category";
    EXPECT_FALSE(Defaults::standard().contains("11trainingghosts")) << "kept in memory until ghostSave";
    ASSERT_TRUE(manager->ghostSave());
    EXPECT_TRUE(Defaults::standard().contains("11trainingghosts"));
    EXPECT_FALSE(CloudUserDefaults::valueForKey("trainingghosts"));

    manager = reloaded();
    EXPECT_EQ(manager->trainingGhostFor(7, 2), PropertyValue(ghost(2)));
    EXPECT_EQ(manager->trainingGhostFor(3, 2), PropertyValue(ghost(3)));
    EXPECT_TRUE(manager->trainingGhostFor(7, 0).isNull());
}

// Everything the career holds comes back after a full save and a rebuild.
TEST_F(GlobalDataManagerTest, AWholeProfileComesBackThroughSaveAndReload) {
    withStory();
    GlobalDataManager* manager = GlobalDataManager::sharedInstance();
    PilotPlayer* player = manager->pilotPlayer();
    player->addGold(1300);
    ASSERT_TRUE(player->addRoza(RozaStats::createRozaStatsFromType(0)));
    ASSERT_TRUE(player->addRoza(RozaStats::createRozaStatsFromType(6)));
    player->rozaWithType(0)->getEquipmentSlots(0)->equipmentArray().front()->setUpgradeTo(3);
    EventBundle* events = manager->getEventForCategory(0);
    for (std::size_t i = 0; i < 3; ++i) {
        events->events()[i]->setBestPos(int(i) + 1);
        events->events()[i]->setBestTime(40.5f + float(i));
        events->events()[i]->save();
    }
    events->updateTrophy();
    manager->bestTimesDic()->addBestTime(5, 2, 6, 6, 43.25f);
    manager->saveTrainingGhostFor(7, 2, ghost(9, 20000));
    static_cast<TestStory*>(manager->storyCoordinator())->done = 12;
    const float progress = EventManager::progressPercent();
    ASSERT_TRUE(manager->save());

    manager = reloaded();
    player = manager->pilotPlayer();
    EXPECT_EQ(player->currentGold(), 1300);
    ASSERT_EQ(player->boatsOwnedList().size(), 2u);
    EXPECT_EQ(player->rozaWithType(0)->getEquipmentSlots(0)->equipmentArray().front()->nbUpgrade(), 3);
    events = manager->getEventForCategory(0);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(events->events()[i]->posBest(), int(i) + 1);
        EXPECT_FLOAT_EQ(events->events()[i]->bestTime(), 40.5f + float(i));
    }
    EXPECT_EQ(events->currentTrophy(), 0) << "the weakest event has none";
    EXPECT_FLOAT_EQ(manager->bestTimesDic()->getBestTrainingTime(6), 43.25f);
    EXPECT_EQ(manager->trainingGhostFor(7, 2), PropertyValue(ghost(9, 20000)));
    ASSERT_TRUE(dynamic_cast<TestStory*>(manager->storyCoordinator()));
    EXPECT_EQ(static_cast<TestStory*>(manager->storyCoordinator())->done, 12);
    EXPECT_FLOAT_EQ(CloudUserDefaults::floatForKey("prog"), progress);
    EXPECT_FLOAT_EQ(EventManager::progressPercent(), progress);
    // And it was on disk, not only in memory.
    Defaults file(Defaults::standard().path());
    EXPECT_EQ(file.snapshot(), Defaults::standard().snapshot());
    EXPECT_TRUE(copies().empty());
}

// Without the story's factory nothing is held and nothing is written; what is stored stays as it was.
// With it, a record that cannot be read is kept aside and the story starts afresh.
TEST_F(GlobalDataManagerTest, TheStoryRecordIsTheStorysOwnBusiness) {
    const PropertyValue foreign("not a record");
    CloudUserDefaults::setObject(foreign, "StoryCoordinator");
    GlobalDataManager* manager = GlobalDataManager::sharedInstance();
    EXPECT_EQ(manager->storyCoordinator(), nullptr);
    EXPECT_TRUE(manager->saveStoryData());
    EXPECT_TRUE(manager->save());
    EXPECT_EQ(CloudUserDefaults::objectForKey("StoryCoordinator"), foreign);
    EXPECT_TRUE(copies().empty());

    withStory();
    manager = reloaded();
    ASSERT_TRUE(dynamic_cast<TestStory*>(manager->storyCoordinator()));
    EXPECT_EQ(static_cast<TestStory*>(manager->storyCoordinator())->done, 0);
    EXPECT_EQ(onlyCopyOf(CloudUserDefaults::mirroredKey("StoryCoordinator")), "not a record");
}

// A ghost store of the wrong shape loads what is well formed and keeps the stored value aside.
TEST_F(GlobalDataManagerTest, GhostsOfTheWrongShapeAreLeftOutAndTheRestLoads) {
    const PropertyValue::Dictionary good{{"t7", ghost(5)}};
    struct Case {
        const char* what;
        PropertyValue stored;
        bool keepsGood;
    };
    const Case cases[] = {
        {"text", PropertyValue("ghosts"), false},
        {"no archive", PropertyValue(ghost(0x42)), false},
        {"an array", PropertyValue(*KeyedArchiver::archive(PropertyValue::Array{1, 2})), false},
        {"a category that is no dictionary",
         PropertyValue(*KeyedArchiver::archive(PropertyValue::Dictionary{{"l2", good}, {"l1", 4}})), true},
        {"a key that is no category",
         PropertyValue(*KeyedArchiver::archive(PropertyValue::Dictionary{{"l2", good}, {"x1", good}})), true},
        {"a category spelt another way",
         PropertyValue(*KeyedArchiver::archive(PropertyValue::Dictionary{{"l2", good}, {"l02", good}})),
         true},
        {"a track key that is no track",
         PropertyValue(*KeyedArchiver::archive(PropertyValue::Dictionary{
             {"l2", PropertyValue::Dictionary{{"t7", ghost(5)}, {"track", ghost(6)}}}})),
         true},
        {"a ghost that is no data",
         PropertyValue(*KeyedArchiver::archive(
             PropertyValue::Dictionary{{"l2", PropertyValue::Dictionary{{"t7", ghost(5)}, {"t8", "fast"}}}})),
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        removeCopies();
        Defaults::standard().set("11trainingghosts", c.stored);
        GlobalDataManager* manager = reloaded();
        EXPECT_EQ(manager->trainingGhostFor(7, 2), c.keepsGood ? PropertyValue(ghost(5)) : PropertyValue());
        EXPECT_TRUE(manager->trainingGhostFor(8, 2).isNull());
        EXPECT_TRUE(manager->trainingGhostFor(7, 1).isNull());
        EXPECT_EQ(copies().size(), 1u);
        EXPECT_EQ(Defaults::standard().object("11trainingghosts"), c.stored) << "left as it was until saved";
    }
}

// A wipe leaves the profile empty on disk too: the old best times do not come back with the next rebuild.
TEST_F(GlobalDataManagerTest, AResetWipesTheBestTimesOnDiskToo) {
    GlobalDataManager* manager = GlobalDataManager::sharedInstance();
    manager->pilotPlayer()->addGold(500);
    manager->bestTimesDic()->addBestTime(5, 2, 6, 6, 43.0f);
    manager->saveTrainingGhostFor(6, 1, ghost(1));
    ProfileSettings::sharedInstance()->setIsTutoOver(true);
    ASSERT_TRUE(manager->save());

    ASSERT_TRUE(manager->reset());
    ASSERT_TRUE(manager->bestTimesDic());
    EXPECT_TRUE(manager->bestTimesDic()->dic().empty());
    manager = reloaded();
    EXPECT_TRUE(manager->bestTimesDic()->dic().empty());
    EXPECT_EQ(manager->bestTimesDic()->getBestTrainingTime(6), BestTimesDictionary::kNoTime);
    EXPECT_TRUE(manager->trainingGhostFor(6, 1).isNull());
    EXPECT_EQ(manager->pilotPlayer()->currentGold(), 0);
    EXPECT_EQ(manager->pilotPlayer()->currentLeague(), 0);
    EXPECT_FALSE(ProfileSettings::sharedInstance()->isTutoOver());
}

// A save that cannot write the file says so; what it could not write stays in memory for the next try.
TEST_F(GlobalDataManagerTest, ASaveThatCannotWriteTheFileSaysSo) {
    GlobalDataManager* manager = GlobalDataManager::sharedInstance();
    manager->pilotPlayer()->addGold(70);
    const std::filesystem::path file(Defaults::standard().path());
    std::filesystem::remove(file);
    std::filesystem::create_directory(file); // nothing can be renamed over a folder
    EXPECT_FALSE(manager->save());
    EXPECT_FALSE(manager->endgameSave());
    EXPECT_TRUE(Defaults::standard().hasUnsavedChanges());
    std::filesystem::remove(file);
    EXPECT_TRUE(manager->save());
    EXPECT_EQ(Defaults(file.string()).snapshot(), Defaults::standard().snapshot());
}

// A game killed at any moment of a full save leaves the profile as one save wrote it, before or after, never
// a mix: the save point's writes and its synchronise form one atomic replacement of the file. What a killed
// save leaves beside it, the next start removes.
// Forks: in a process of its own, where no other test's thread can hold a lock at the fork.
class GlobalDataManagerOwnProcess : public GlobalDataManagerTest {};

TEST_F(GlobalDataManagerOwnProcess, AGameKilledMidSaveReloadsAWholeProfile) {
    OWN_PROCESS();
    const std::string path = Defaults::standard().path();
    ASSERT_TRUE(GlobalDataManager::sharedInstance()->save());
    GlobalDataManager::destroy();
    std::srand(7);
    for (int round = 0; round < 6; ++round) {
        const int spins = std::rand() % 20000;
        // Killed at random, a save seldom leaves its temporary behind: every other round is killed while it
        // is there.
        const auto kill = [&](const std::function<void()>& writeForever) {
            if (round % 2 == 0)
                killWriterMidWrite(path, spins, writeForever);
            else
                killWriterLeavingATemporary(path, writeForever);
        };
        ASSERT_NO_FATAL_FAILURE(kill([] {
            // Each save writes one generation: the gold, a ghost whose every byte is the generation, and
            // a lap, as the save queue runs a save of the career (here on the writer's only thread: a
            // forked process may start none under ThreadSanitizer).
            GlobalDataManager::sharedInstance();
            for (;;) {
                const SaveQueue::Outcome outcome = SaveQueue::careerSave([](GlobalDataManager& manager) {
                    manager.pilotPlayer()->addGold(1);
                    const int gold = manager.pilotPlayer()->currentGold();
                    manager.saveTrainingGhostFor(
                        4, 1, PropertyValue::Data(std::size_t{1} << 18, std::uint8_t(gold)));
                    manager.bestTimesDic()->addBestTime(5, 2, 6, 6, 10000.0f - float(gold));
                    return manager.save();
                });
                if (outcome != SaveQueue::Outcome::Saved)
                    ::_exit(3);
            }
        })) << "round "
            << round;

        // The next start takes away what the killed writer left.
        { const Defaults next(path); }
        EXPECT_EQ(temporariesOf(path), std::vector<std::string>{}) << "round " << round;
        // What the file holds is loaded as the game would load it at the next start.
        std::string bytes;
        ASSERT_TRUE(platform::AtomicFile::read(path, bytes));
        const auto content =
            Defaults::parse(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
        ASSERT_TRUE(content) << "round " << round;
        for (const auto& [key, value] : Defaults::standard().snapshot())
            Defaults::standard().remove(key);
        for (const auto& [key, value] : *content)
            Defaults::standard().set(key, value);
        GlobalDataManager* manager = reloaded();
        const int gold = manager->pilotPlayer()->currentGold();
        const PropertyValue ghost = manager->trainingGhostFor(4, 1);
        if (gold == 0) {
            EXPECT_TRUE(ghost.isNull()) << "round " << round;
        } else {
            ASSERT_TRUE(ghost.data()) << "round " << round;
            EXPECT_EQ(ghost.data()->size(), std::size_t{1} << 18);
            EXPECT_EQ(std::count(ghost.data()->begin(), ghost.data()->end(), std::uint8_t(gold)),
                      std::ptrdiff_t{1} << 18)
                << "round " << round << ": the ghost is of another save than the gold";
            EXPECT_FLOAT_EQ(manager->bestTimesDic()->getBestTrainingTime(6), 10000.0f - float(gold));
        }
        EXPECT_TRUE(copies().empty()) << "round " << round << ": nothing unreadable";
        GlobalDataManager::destroy();
        // The next writer starts from what this one left.
        ASSERT_TRUE(Defaults::standard().synchronize());
    }
}

// The race's end-of-race accounting runs on its own queue, in the order the race runs it, while the main
// thread reads the career and saves it: the career lock keeps every save point whole.
TEST_F(GlobalDataManagerTest, TheEndOfRaceSequenceRunsBesideMainThreadSaves) {
    GlobalDataManager* manager = GlobalDataManager::sharedInstance();
    const std::shared_ptr<platform::DispatchQueue> syncSave = platform::DispatchQueue::serial("syncSave");
    const std::shared_ptr<platform::DispatchQueue> ghosts = platform::DispatchQueue::serial("GhostQueue");
    std::atomic<int> failed{0};
    for (int i = 0; i < 9; ++i) {
        syncSave->async([&, i] {
            std::lock_guard lock(GlobalDataManager::careerLock());
            GlobalDataManager* shared = GlobalDataManager::sharedInstance();
            EventBundle* events = shared->getEventForCategory(0);
            Event* event = events->events()[std::size_t(i)].get();
            const int place = 1 + i % 3;
            event->checkToUnlockLicenseBundle(place);
            shared->pilotPlayer()->addGold(EventManager::calculateCoinGainFor(event, place));
            shared->pilotPlayer()->addTool(EventManager::calculateToolGainFor(event, place));
            event->setBestPos(place);
            event->save();
            shared->pilotPlayer()->addGold(events->updateTrophy());
            EventManager::newlyUnlockedRozaFor(0);
            failed += shared->endgameSave() ? 0 : 1;
        });
        ghosts->async([&, i] {
            GlobalDataManager* shared = GlobalDataManager::sharedInstance();
            shared->saveTrainingGhostFor(i, 0, ghost(std::uint8_t(i)));
            failed += shared->ghostSave() ? 0 : 1;
            shared->ingameSave();
        });
    }
    for (int round = 0; round < 20; ++round) {
        const float progress = EventManager::progressPercent();
        EXPECT_GE(progress, 0.0f);
        EXPECT_LE(progress, 100.0f * 9 / 99 + 0.001f);
        EXPECT_GE(manager->pilotPlayer()->currentGold(), 0);
        failed += manager->save() ? 0 : 1;
    }
    syncSave->sync([] {});
    ghosts->sync([] {});
    EXPECT_EQ(failed.load(), 0);
    const std::int32_t gold = manager->pilotPlayer()->currentGold();
    manager = reloaded();
    EXPECT_EQ(EventManager::completedWithAtLeast(1, 0), 9);
    EXPECT_EQ(manager->pilotPlayer()->currentGold(), gold) << "the last end-of-game save holds everything";
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(manager->trainingGhostFor(i, 0), PropertyValue(ghost(std::uint8_t(i))));
}

} // namespace
