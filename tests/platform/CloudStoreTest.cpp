/*
 * Plays two running copies of the game by pointing two stores at one property list file, with a
 * separate notification centre for each. One store sets values and synchronizes, which puts them
 * in the file; the other takes them in when its centre posts that the game became active, or when
 * it is asked directly to check. The tests then compare the reason and keys carried by the
 * notification with the values now readable from the receiving store.
 */
#include "platform/CloudStore.h"

#include "TempDir.h"

#include <gtest/gtest.h>

namespace {

using platform::CloudStore;
using platform::Notification;
using platform::NotificationCenter;
using platform::PropertyValue;

// Two copies of the game on one simulated cloud: each has its own store object and notification centre.
struct TwoCopies {
    // Declaration order matters: the directory and centres must exist before the stores built from
    // them, and heardByB before the subscription whose callback appends to it. Destruction runs in
    // reverse, so the subscription goes first. The callback captures this, so the object must stay
    // where it was built.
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
    // The first contents this store meets are reported as an initial sync, and the later change
    // below as a server change.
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
    // The order is not alphabetical here: the key with a new value comes before the removed one.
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
    // This key is already in the file with another value that b has not taken in. b's own pending
    // value must win, while its other key is added beside it.
    copies.b.set("?22!iCloudgold", "local wins");
    ASSERT_TRUE(copies.b.synchronize());
    EXPECT_TRUE(copies.a.checkForExternalChanges());
    EXPECT_EQ(copies.a.stringForKey("11iCloudgold"), "GEZDG");
    EXPECT_EQ(copies.a.stringForKey("?22!iCloudgold"), "local wins");
    // An array holding an empty value is refused by set itself, before any synchronize.
    EXPECT_FALSE(copies.a.set("bad", PropertyValue::Array{PropertyValue()}));
}

} // namespace
