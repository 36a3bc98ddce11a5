#include "career/CloudUserDefaults.h"

#include "app/settings/GlobalSettings.h"
#include "app/settings/NSDataZip.h"
#include "career/Event.h"
#include "career/EventBundle.h"
#include "career/EventManager.h"
#include "career/PilotPlayer.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/CloudStore.h"
#include "platform/core/Defaults.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/NotificationCenter.h"

#include "CareerTestSupport.h"
#include "PrivateHome.h"

#include <gtest/gtest.h>

namespace {

using platform::CloudStore;
using platform::Defaults;

class CloudUserDefaultsTest : public ::testing::Test {
protected:
    void TearDown() override {
        GlobalSettings::sharedInstance()->changeProfile(0);
        CloudUserDefaults::flushiCloud();
        for (const auto& [key, value] : Defaults::standard().snapshot())
            Defaults::standard().remove(key);
    }
};

TEST_F(CloudUserDefaultsTest, OldFormatKeysAreThoseOfEarlierVersionsOnly) {
    struct Case {
        const char* key;
        bool old;
    };
    const Case cases[] = {
        {"iCloudgold", true},    {"?2!iCloudname", true},   {"?3!iCloud", true},
        {"11iCloudgold", false}, {"?22!iCloudgold", false}, {"?33!iCloudprog", false},
        {"icloudgold", false},   {"?2iCloudgold", false},   {"gold", false},
    };
    CloudStore& cloud = CloudStore::defaultStore();
    EXPECT_FALSE(CloudUserDefaults::hasOldICloudInfos()) << "an empty cloud";
    for (const Case& c : cases) {
        cloud.set(c.key, 1);
        EXPECT_EQ(CloudUserDefaults::hasOldICloudInfos(), c.old) << c.key;
        cloud.remove(c.key);
    }
}

TEST_F(CloudUserDefaultsTest, FlushEmptiesTheCloudOnDiskAndSynchronizeWritesTheDefaults) {
    CloudStore& cloud = CloudStore::defaultStore();
    cloud.set("iCloudgold", "MZXW6");
    cloud.set("11iCloudprog", 40.0);
    ASSERT_TRUE(cloud.synchronize());
    CloudUserDefaults::flushiCloud();
    EXPECT_TRUE(cloud.snapshot().empty());
    platform::NotificationCenter quiet;
    EXPECT_TRUE(CloudStore(cloud.path(), quiet).snapshot().empty()) << "the file is emptied too";

    Defaults::standard().set("11iCloudname", "Ann");
    EXPECT_TRUE(CloudUserDefaults::synchronize());
    EXPECT_EQ(Defaults(Defaults::standard().path()).stringForKey("11iCloudname"), "Ann");
}

TEST_F(CloudUserDefaultsTest, KeysResolveToTheCurrentProfileOnEveryCall) {
    GlobalSettings::sharedInstance()->changeProfile(2);
    CloudUserDefaults::setInteger(5, "linguini");
    EXPECT_EQ(Defaults::standard().object("?33!iCloudlinguini"), platform::PropertyValue(5));
    EXPECT_EQ(CloudUserDefaults::integerForKey("linguini"), 5);
    GlobalSettings::sharedInstance()->changeProfile(0);
    EXPECT_EQ(CloudUserDefaults::mirroredKey("linguini"), "11iCloudlinguini");
    EXPECT_EQ(CloudUserDefaults::integerForKey("linguini"), 0);
    EXPECT_FALSE(CloudUserDefaults::valueForKey("linguini"));
    CloudUserDefaults::setInteger(7, "linguini");
    GlobalSettings::sharedInstance()->changeProfile(2);
    EXPECT_EQ(CloudUserDefaults::integerForKey("linguini"), 5) << "profiles never share a value";
    CloudUserDefaults::removeObjectForKey("linguini");
    EXPECT_FALSE(Defaults::standard().contains("?33!iCloudlinguini"));
    EXPECT_TRUE(Defaults::standard().contains("11iCloudlinguini"));
}

TEST_F(CloudUserDefaultsTest, ValuesArePresentEvenWhenZeroAndReadAcrossNumberKinds) {
    for (const char* key : {"zero", "no", "empty"})
        EXPECT_FALSE(CloudUserDefaults::valueForKey(key)) << key;
    CloudUserDefaults::setInteger(0, "zero");
    CloudUserDefaults::setBool(false, "no");
    CloudUserDefaults::setString("", "empty");
    for (const char* key : {"zero", "no", "empty"})
        EXPECT_TRUE(CloudUserDefaults::valueForKey(key)) << key;

    CloudUserDefaults::setFloat(2.75f, "prog");
    EXPECT_EQ(CloudUserDefaults::integerForKey("prog"), 2) << "a float read as an integer truncates";
    EXPECT_FLOAT_EQ(CloudUserDefaults::floatForKey("prog"), 2.75f);
    EXPECT_TRUE(CloudUserDefaults::boolForKey("prog"));
    CloudUserDefaults::setInteger(3, "count");
    EXPECT_FLOAT_EQ(CloudUserDefaults::floatForKey("count"), 3.0f);
    CloudUserDefaults::setString("MZXW6", "gold");
    EXPECT_EQ(CloudUserDefaults::stringForKey("gold"), platform::PropertyValue("MZXW6"));
    EXPECT_EQ(CloudUserDefaults::objectForKey("gold"), CloudUserDefaults::stringForKey("gold"));
    CloudUserDefaults::setObject(platform::PropertyValue::Data{1, 2, 3}, "ghost");
    EXPECT_EQ(CloudUserDefaults::integerForKey("ghost"), 0) << "data is no number";
    EXPECT_FALSE(CloudUserDefaults::boolForKey("ghost"));
    EXPECT_TRUE(CloudUserDefaults::objectForKey("missing").isNull());
    CloudUserDefaults::setObject(nullptr, "ghost");
    EXPECT_FALSE(CloudUserDefaults::valueForKey("ghost")) << "storing nothing removes the key";
}

// The copy of a profile to and from the cloud, with the career loaded and the cloud's changes heard.
class CloudCopyTest : public CareerDataTest {
protected:
    using Status = CloudUserDefaults::CopyStatus;
    using Dictionary = platform::PropertyValue::Dictionary;

    void SetUp() override {
        CareerDataTest::SetUp();
        CloudUserDefaults::registerForNotifications();
        CloudUserDefaults::setRebuildHandler([this] {
            ++_rebuilds;
            GlobalDataManager::destroy();
            GlobalDataManager::sharedInstance();
        });
    }
    void TearDown() override {
        platform::DispatchQueue::main().drain();
        CloudUserDefaults::removeNotifications();
        CloudUserDefaults::setRebuildHandler({});
        EXPECT_EQ(CloudUserDefaults::pendingDownloads(), std::vector<int>{})
            << "a download left waiting for the next test";
        CloudStore::defaultStore().checkForExternalChanges();
        CloudUserDefaults::flushiCloud();
        GlobalSettings::sharedInstance()->setCurrentProfile(0);
        CareerDataTest::TearDown();
    }

    // The keys of the store that begin with `prefix`.
    static Dictionary only(const Dictionary& all, const std::string& prefix) {
        Dictionary some;
        for (const auto& [key, value] : all)
            if (key.starts_with(prefix))
                some.emplace(key, value);
        return some;
    }
    static Dictionary without(Dictionary all, const std::string& prefix) {
        std::erase_if(all, [&prefix](const auto& entry) { return entry.first.starts_with(prefix); });
        return all;
    }
    static void fill(Dictionary values) {
        for (auto& [key, value] : values)
            Defaults::standard().set(key, std::move(value));
    }
    // The cloud as another device leaves it: written to the shared file, then noticed by this one.
    static void anotherDeviceUploads(const Dictionary& values) {
        platform::NotificationCenter elsewhere;
        CloudStore device(CloudStore::defaultStore().path(), elsewhere);
        for (const auto& [key, value] : values)
            device.set(key, value);
        ASSERT_TRUE(device.synchronize());
    }
    static void postChange(Dictionary userInfo) {
        platform::NotificationCenter::defaultCenter().post(CloudStore::kDidChangeExternally,
                                                           std::move(userInfo), &CloudStore::defaultStore());
        platform::DispatchQueue::main().drain();
    }

    int _rebuilds = 0;
};

// An upload of profile 1 writes the profile's mirrored keys, after the full save, in place of its old
// cloud keys; the other profiles' keys, old-format keys and the plain per-profile keys stay as they were.
TEST_F(CloudCopyTest, AnUploadReplacesOnlyTheProfilesCloudKeys) {
    CloudStore& cloud = CloudStore::defaultStore();
    const Dictionary others{{"11iCloudgold", "GEZTA"}, {"?33!iCloudname", "Cat"}, {"?2!iCloudname", "Old"}};
    for (const auto& [key, value] : others)
        cloud.set(key, value);
    cloud.set("?22!iCloudstale", 1);
    ASSERT_TRUE(cloud.synchronize());
    GlobalSettings::sharedInstance()->setCurrentProfile(1);
    GlobalDataManager::sharedInstance()->pilotPlayer()->addGold(300);
    fill({{"?33!iCloudgold", "GM"}});

    EXPECT_EQ(CloudUserDefaults::uploadToiCloudFor(1), Status::Done);
    const Dictionary local = only(Defaults::standard().snapshot(), "?22!iCloud");
    ASSERT_TRUE(local.contains("?22!iCloudgold")) << "the full save ran first";
    EXPECT_EQ(only(cloud.snapshot(), "?22!iCloud"), local);
    EXPECT_EQ(without(cloud.snapshot(), "?22!iCloud"), others);
    platform::NotificationCenter quiet;
    EXPECT_EQ(CloudStore(cloud.path(), quiet).snapshot(), cloud.snapshot()) << "and it is on disk";
}

// A profile with nothing saved is not uploaded: the cloud keeps its copy. A profile that is not there is
// neither uploaded nor downloaded.
TEST_F(CloudCopyTest, CopiesThatWouldLoseDataAreRefused) {
    CloudStore& cloud = CloudStore::defaultStore();
    cloud.set("?33!iCloudname", "Cat");
    ASSERT_TRUE(cloud.synchronize());
    const Dictionary before = cloud.snapshot();
    EXPECT_EQ(CloudUserDefaults::uploadToiCloudFor(2), Status::NothingToUpload);
    EXPECT_EQ(cloud.snapshot(), before);
    EXPECT_EQ(CloudUserDefaults::uploadToiCloudFor(3), Status::Failed);
    EXPECT_EQ(CloudUserDefaults::downloadiCloudDataFor(-1), Status::Failed);
    EXPECT_EQ(_rebuilds, 0);
}

// A cloud copy with text that is not UTF-8 in it (another device's Latin-1 name) used to be refused whole
// by the download, or to stop every later save once taken in: it reads with U+FFFD, downloads, and the
// profile saves.
TEST_F(CloudCopyTest, ACloudCopyWithTextThatIsNotUtf8DownloadsAndSaves) {
    CloudStore& cloud = CloudStore::defaultStore();
    fill({{"?22!iCloudname", "Local"}, {"?22!iCloudgold", "GM"}});
    ASSERT_TRUE(platform::AtomicFile::write(
        cloud.path(), std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
                                  "<key>?22!iCloudname</key><string>Sk\xff\xfeper</string>"
                                  "<key>?22!iCloudtool</key><string>GE</string></dict></plist>")));
    ASSERT_TRUE(cloud.checkForExternalChanges());
    GlobalSettings::sharedInstance()->setCurrentProfile(1);

    EXPECT_EQ(CloudUserDefaults::downloadiCloudDataFor(1), Status::Done);
    EXPECT_EQ(_rebuilds, 1);
    const std::string mended = "Sk\xEF\xBF\xBD\xEF\xBF\xBDper";
    EXPECT_EQ(GlobalDataManager::sharedInstance()->pilotPlayer()->name(), mended);
    EXPECT_FALSE(Defaults::standard().snapshot().contains("?22!iCloudgold")) << "replaced, not merged";
    ASSERT_TRUE(GlobalDataManager::sharedInstance()->save());
    EXPECT_EQ(Defaults(Defaults::standard().path()).stringForKey("?22!iCloudname"), mended) << "on disk";
}

// A download of profile 1 replaces its mirrored keys with the cloud's, rebuilds the career from them and
// writes them; the other profiles and profile 1's plain keys stay as they were.
TEST_F(CloudCopyTest, ADownloadReplacesOnlyTheProfilesMirroredKeys) {
    const std::string seven = NSDataZip::base32String(NSDataZip::bytesOf("700"));
    const Dictionary kept{{"11iCloudgold", "GEZTA"},
                          {"?33!iCloudname", "Cat"},
                          {"?22!menuPosition", 3},
                          {"?22!music_volume", 0.5}};
    fill(kept);
    fill({{"?22!iCloudstale", 7}, {"?22!iCloudname", "Local"}});
    // A large value travels whole; a key of an earlier version's format is not the profile's.
    const Dictionary copy{{"?22!iCloudname", "Skipper"},
                          {"?22!iCloudgold", seven},
                          {"?22!iCloudbig", platform::PropertyValue::Data(std::size_t{4} << 20, 0x5a)}};
    anotherDeviceUploads(copy);
    anotherDeviceUploads({{"?2!iCloudname", "Old"}});
    // The game hears of it when it becomes active; nothing is pending yet, so nothing is copied.
    ASSERT_TRUE(CloudStore::defaultStore().checkForExternalChanges());
    CloudStore::defaultStore().set("?33!iCloudname", "Cloud cat");
    GlobalSettings::sharedInstance()->setCurrentProfile(1);
    const WeakRef<GlobalDataManager> old(GlobalDataManager::sharedInstance());

    EXPECT_EQ(CloudUserDefaults::downloadiCloudDataFor(1), Status::Done);
    EXPECT_EQ(CloudUserDefaults::pendingDownloads(), std::vector<int>{});
    EXPECT_EQ(_rebuilds, 1);
    EXPECT_FALSE(old.get());
    EXPECT_EQ(GlobalDataManager::sharedInstance()->pilotPlayer()->name(), "Skipper");
    EXPECT_EQ(GlobalDataManager::sharedInstance()->pilotPlayer()->currentGold(), 700);
    const Dictionary now = Defaults::standard().snapshot();
    for (const auto& [key, value] : copy)
        EXPECT_EQ(now.at(key), value) << key;
    EXPECT_FALSE(now.contains("?22!iCloudstale")) << "replaced, not merged";
    EXPECT_FALSE(now.contains("?2!iCloudname"));
    EXPECT_FLOAT_EQ(CloudUserDefaults::floatForKey("prog"), EventManager::progressPercent());
    for (const auto& [key, value] : kept)
        EXPECT_EQ(now.at(key), value) << key;
    EXPECT_EQ(Defaults(Defaults::standard().path()).snapshot(), now) << "written to disk";
}

// A download that finds nothing of the profile in the cloud changes nothing and waits; the change that then
// brings the profile copies that profile's keys only and finishes the download on the main queue, so the
// next full save writes the downloaded career, not the old one.
TEST_F(CloudCopyTest, ADownloadFromAnEmptyCloudWaitsForTheCloud) {
    const Dictionary local{{"11iCloudgold", "GEZTA"},
                           {"?22!iCloudname", "Local"},
                           {"?22!iCloudgone", 1},
                           {"?33!iCloudname", "Cat"}};
    fill(local);
    GlobalSettings::sharedInstance()->setCurrentProfile(1);
    GlobalDataManager::sharedInstance();
    const Dictionary before = Defaults::standard().snapshot();
    EXPECT_EQ(CloudUserDefaults::downloadiCloudDataFor(1), Status::Pending);
    EXPECT_EQ(CloudUserDefaults::pendingDownloads(), std::vector<int>{1});
    EXPECT_EQ(Defaults::standard().snapshot(), before);
    EXPECT_EQ(_rebuilds, 0);
    // A cloud with another profile in it holds nothing of this one either: replacing the profile's keys
    // with nothing would wipe it.
    anotherDeviceUploads({{"?33!iCloudname", "Dog"}});
    ASSERT_TRUE(CloudStore::defaultStore().checkForExternalChanges());
    EXPECT_EQ(CloudUserDefaults::downloadiCloudDataFor(1), Status::Pending);
    EXPECT_EQ(Defaults::standard().snapshot(), before);

    anotherDeviceUploads({{"?22!iCloudname", "Skipper"}, {"?33!iCloudname", "Cow"}});
    ASSERT_TRUE(CloudStore::defaultStore().checkForExternalChanges());
    EXPECT_EQ(CloudUserDefaults::pendingDownloads(), std::vector<int>{}) << "claimed by the handler";
    EXPECT_EQ(Defaults::standard().snapshot(), before) << "the copy waits for the main queue";
    platform::DispatchQueue::main().drain();
    EXPECT_EQ(_rebuilds, 1);
    EXPECT_EQ(Defaults::standard().stringForKey("?22!iCloudname"), "Skipper");
    EXPECT_EQ(Defaults::standard().stringForKey("?33!iCloudname"), "Cat") << "another profile's key";
    EXPECT_EQ(Defaults::standard().stringForKey("11iCloudgold"), "GEZTA");
    GlobalDataManager* manager = GlobalDataManager::sharedInstance();
    EXPECT_EQ(manager->pilotPlayer()->name(), "Skipper");
    ASSERT_TRUE(manager->save());
    EXPECT_EQ(Defaults(Defaults::standard().path()).stringForKey("?22!iCloudname"), "Skipper")
        << "the next save keeps the download";
    EXPECT_EQ(Defaults::standard().floatForKey("?22!iCloudprog"), EventManager::progressPercent());
}

// A download started for one profile keeps another's waiting, whether it waits too or completes at once:
// each profile's download completes when the cloud brings that profile, and the player is told of each.
TEST_F(CloudCopyTest, DownloadsOfTwoProfilesWaitEachForItsOwnProfile) {
    fill({{"11iCloudname", "Zero"}, {"?22!iCloudname", "One"}, {"?33!iCloudname", "Two"}});
    GlobalDataManager::sharedInstance();
    EXPECT_EQ(CloudUserDefaults::downloadiCloudDataFor(1), Status::Pending);
    EXPECT_EQ(CloudUserDefaults::downloadiCloudDataFor(2), Status::Pending);
    EXPECT_EQ(CloudUserDefaults::pendingDownloads(), (std::vector<int>{1, 2}));
    // Profile 0 is in the cloud already: its download completes and leaves the others waiting.
    anotherDeviceUploads({{"11iCloudname", "Cloud zero"}});
    ASSERT_TRUE(CloudStore::defaultStore().checkForExternalChanges());
    platform::DispatchQueue::main().drain();
    EXPECT_EQ(CloudUserDefaults::downloadiCloudDataFor(0), Status::Done);
    EXPECT_EQ(CloudUserDefaults::pendingDownloads(), (std::vector<int>{1, 2}));
    EXPECT_EQ(Defaults::standard().stringForKey("?22!iCloudname"), "One");

    anotherDeviceUploads({{"?33!iCloudname", "Cloud two"}});
    ASSERT_TRUE(CloudStore::defaultStore().checkForExternalChanges());
    platform::DispatchQueue::main().drain();
    EXPECT_EQ(Defaults::standard().stringForKey("?33!iCloudname"), "Cloud two");
    EXPECT_EQ(Defaults::standard().stringForKey("?22!iCloudname"), "One");
    EXPECT_EQ(CloudUserDefaults::pendingDownloads(), std::vector<int>{1});

    anotherDeviceUploads({{"?22!iCloudname", "Cloud one"}});
    ASSERT_TRUE(CloudStore::defaultStore().checkForExternalChanges());
    platform::DispatchQueue::main().drain();
    EXPECT_EQ(Defaults::standard().stringForKey("?22!iCloudname"), "Cloud one");
    EXPECT_EQ(Defaults::standard().stringForKey("?33!iCloudname"), "Cloud two");
    EXPECT_EQ(CloudUserDefaults::pendingDownloads(), std::vector<int>{});
}

// Notices that do not complete a download change nothing: other reasons, no reason, no download pending,
// nothing of the pending profile, and the same notice twice. A named key the cloud no longer holds is
// removed locally.
TEST_F(CloudCopyTest, OnlyAServerChangeOrAnInitialSyncOfThePendingProfileCounts) {
    using Array = platform::PropertyValue::Array;
    fill({{"?22!iCloudname", "Local"}, {"?22!iCloudgone", 1}, {"?33!iCloudname", "Cat"}});
    const Array keys{"?22!iCloudname", "?33!iCloudname", "?22!iCloudgone"};
    const std::string reason = CloudStore::kChangeReasonKey;
    const std::string changed = CloudStore::kChangedKeysKey;
    struct Case {
        const char* what;
        bool pending;
        Dictionary userInfo;
    };
    const Case ignored[] = {
        {"nothing pending", false, {{reason, 0}, {changed, keys}}},
        {"a quota violation", true, {{reason, 2}, {changed, keys}}},
        {"an account change", true, {{reason, 3}, {changed, keys}}},
        {"no reason", true, {{changed, keys}}},
        {"a reason that is text", true, {{reason, "0"}, {changed, keys}}},
        {"only another profile's keys", true, {{reason, 1}, {changed, Array{"?33!iCloudname", "11iCloudx"}}}},
        {"no keys", true, {{reason, 1}}},
    };
    const Dictionary before = Defaults::standard().snapshot();
    for (const Case& c : ignored) {
        SCOPED_TRACE(c.what);
        // An empty cloud file: the download waits.
        if (c.pending) {
            EXPECT_EQ(CloudUserDefaults::downloadiCloudDataFor(1), Status::Pending);
        }
        postChange(c.userInfo);
        EXPECT_EQ(Defaults::standard().snapshot(), before);
        EXPECT_EQ(!CloudUserDefaults::pendingDownloads().empty(), c.pending);
        EXPECT_EQ(_rebuilds, 0);
    }

    ASSERT_EQ(CloudUserDefaults::pendingDownloads(), std::vector<int>{1});
    CloudStore::defaultStore().set("?22!iCloudname", "Skipper");
    CloudStore::defaultStore().set("?33!iCloudname", "Dog");
    postChange({{reason, 0}, {changed, keys}});
    postChange({{reason, 0}, {changed, keys}});
    EXPECT_EQ(_rebuilds, 1) << "the second notice finds nothing pending";
    EXPECT_EQ(Defaults::standard().stringForKey("?22!iCloudname"), "Skipper");
    EXPECT_FALSE(Defaults::standard().contains("?22!iCloudgone"));
    EXPECT_EQ(Defaults::standard().stringForKey("?33!iCloudname"), "Cat");
}

// The safety tests compare the progress of the profile that is copied: live for the current profile, its
// stored progress for another slot, against the slot's progress in the cloud.
TEST_F(CloudCopyTest, TheSafetyTestsCompareTheCopiedProfilesProgress) {
    EventBundle* events = GlobalDataManager::sharedInstance()->getEventForCategory(0);
    for (int i = 0; i < 4; ++i)
        events->events()[std::size_t(i)]->setBestPos(1);
    const double live = EventManager::progressPercent();
    ASSERT_GT(live, 0);
    CloudStore& cloud = CloudStore::defaultStore();
    struct Case {
        const char* what;
        int slot;
        double local; // stored "prog" of a slot that is not current
        double inCloud;
        bool upload, download;
    };
    const Case cases[] = {
        {"current, equal", 0, 0, live, true, true},
        {"current, more in the cloud", 0, 0, live + 20, false, true},
        {"current, less in the cloud", 0, 0, live - 1, true, false},
        {"another slot, equal", 1, 40, 40, true, true},
        {"another slot, more in the cloud", 1, 40, 60, false, true},
        {"another slot, less in the cloud", 2, 80, 60, true, false},
        {"another slot, nothing anywhere", 2, 0, 0, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string prefix = CloudUserDefaults::profilePrefix(c.slot);
        cloud.set(prefix + "prog", c.inCloud);
        if (c.slot != 0)
            Defaults::standard().set(prefix + "prog", float(c.local));
        EXPECT_EQ(CloudUserDefaults::isSafeToUploadCurrentProfile(c.slot), c.upload);
        EXPECT_EQ(CloudUserDefaults::isSafeToDownloadCurrentProfile(c.slot), c.download);
    }
    cloud.set("11iCloudprog", live + 20);
    EXPECT_FALSE(CloudUserDefaults::isSafeToUploadCurrentProfile());
    EXPECT_TRUE(CloudUserDefaults::isSafeToDownloadCurrentProfile());
}

} // namespace
