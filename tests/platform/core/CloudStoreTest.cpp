#include "platform/core/CloudStore.h"

#include "TempDir.h"
#include "platform/core/PlistFile.h"
#include "support/DamagedFile.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using platform::CloudStore;
using platform::Notification;
using platform::NotificationCenter;
using platform::PropertyValue;

// Two copies of the game on one simulated cloud: each has its own store object and notification centre.
struct TwoCopies {
    TempDir dir;
    NotificationCenter centerA, centerB;
    CloudStore a{dir.path("cloud.plist"), centerA};
    CloudStore b{dir.path("cloud.plist"), centerB};
    std::vector<Notification> heardByB;
    NotificationCenter::Subscription subscription = centerB.observe(
        CloudStore::kDidChangeExternally, [this](const Notification& n) { heardByB.push_back(n); });
};

TEST(CloudStoreTest, ChangesByAnotherCopyArriveWithReasonAndKeys) {
    TwoCopies copies;
    copies.a.set("11iCloudprog", 40.0);
    copies.a.set("11iCloudname", "Ace");
    ASSERT_TRUE(copies.a.synchronize());
    EXPECT_TRUE(copies.heardByB.empty()) << "nothing is noticed before the game becomes active";

    copies.centerB.post(NotificationCenter::kDidBecomeActive);
    ASSERT_EQ(copies.heardByB.size(), 1u);
    const Notification& first = copies.heardByB[0];
    EXPECT_EQ(first.userInfo.at(CloudStore::kChangeReasonKey).toInteger(), CloudStore::InitialSyncChange);
    EXPECT_EQ(first.userInfo.at(CloudStore::kChangedKeysKey),
              (PropertyValue::Array{"11iCloudname", "11iCloudprog"}));
    EXPECT_DOUBLE_EQ(copies.b.doubleForKey("11iCloudprog"), 40.0);

    copies.a.set("11iCloudprog", 60.0);
    copies.a.remove("11iCloudname");
    ASSERT_TRUE(copies.a.synchronize());
    EXPECT_TRUE(copies.b.checkForExternalChanges());
    ASSERT_EQ(copies.heardByB.size(), 2u);
    EXPECT_EQ(copies.heardByB[1].userInfo.at(CloudStore::kChangeReasonKey).toInteger(),
              CloudStore::ServerChange);
    EXPECT_EQ(copies.heardByB[1].userInfo.at(CloudStore::kChangedKeysKey),
              (PropertyValue::Array{"11iCloudprog", "11iCloudname"}));
    EXPECT_FALSE(copies.b.checkForExternalChanges()) << "an unchanged file is no change";
    EXPECT_EQ(copies.heardByB.size(), 2u);
}

TEST(CloudStoreTest, SynchronizeMergesInsteadOfOverwritingTheOtherCopy) {
    TwoCopies copies;
    copies.a.set("?22!iCloudgold", "MFRGG");
    ASSERT_TRUE(copies.a.synchronize());
    copies.b.set("11iCloudgold", "GEZDG");
    copies.b.set("?22!iCloudgold", "local wins");
    ASSERT_TRUE(copies.b.synchronize());
    EXPECT_TRUE(copies.a.checkForExternalChanges());
    EXPECT_EQ(copies.a.stringForKey("11iCloudgold"), "GEZDG");
    EXPECT_EQ(copies.a.stringForKey("?22!iCloudgold"), "local wins");
    EXPECT_FALSE(copies.a.set("bad", PropertyValue::Array{PropertyValue()}));
    // A key the file cannot hold would fail every later synchronise.
    EXPECT_FALSE(copies.a.set(std::string_view("a\0b", 3), 1));
    EXPECT_TRUE(copies.a.synchronize());
}

// A store file that is there but cannot be read used to be taken for absent and written over, keeping its
// mode. Each case makes the file unreadable in its own way; the store must keep it aside, start afresh, and
// write a new file of its own mode. (One that its permissions keep from being read stays where it is: see
// SaveFilesTest.)
TEST(CloudStoreTest, AnUnreadableFileIsKeptAsideAndANewOneWritten) {
    const struct {
        const char* what;
        void (*spoil)(const std::string& path);
        const char* logged;
    } cases[] = {
        {"a directory",
         [](const std::string& path) {
             std::filesystem::remove(path);
             std::filesystem::create_directories(path + "/inside");
         },
         "Is a directory"},
        {"a link to itself",
         [](const std::string& path) {
             std::filesystem::remove(path);
             std::filesystem::create_symlink(path, path);
         },
         "Too many levels of symbolic links"},
        // Far over any store: refused by its size before anything of it is read.
        {"300 MB", [](const std::string& path) { damageFile(path, Damage::Huge); }, "over the limit of"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string path = dir.path("cloud.plist");
        NotificationCenter center;
        {
            CloudStore first(path, center);
            first.set("kept", "old");
            ASSERT_TRUE(first.synchronize());
        }
        c.spoil(path);
        const std::uint64_t readBefore = bytesReadByProcess();
        ::testing::internal::CaptureStderr();
        CloudStore store(path, center);
        const std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_LT(bytesReadByProcess() - readBefore, 16u << 20) << "not read";
        store.set("new", "value");
        ASSERT_TRUE(store.synchronize());

        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0644u);
        PropertyValue::Dictionary written;
        ASSERT_EQ(platform::PlistFile::load(path, written, "test").load, platform::PlistFile::Load::Loaded);
        EXPECT_EQ(written.count("new"), 1u);
        EXPECT_EQ(store.stringForKey("kept"), "") << "the store starts afresh";
        EXPECT_NE(log.find(c.logged), std::string::npos) << log;
        EXPECT_EQ(log.find("empty property list"), std::string::npos) << log;
        std::vector<std::string> aside;
        for (const auto& entry : std::filesystem::directory_iterator(dir.root()))
            if (entry.path().filename().string().starts_with("cloud.plist.corrupt-"))
                aside.push_back(entry.path().string());
        ASSERT_EQ(aside.size(), 1u) << "kept aside, not written over";
        EXPECT_NE(log.find(aside[0]), std::string::npos) << log;
    }
}

} // namespace
