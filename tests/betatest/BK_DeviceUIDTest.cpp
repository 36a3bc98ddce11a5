/*
 * Checks that applications sharing one folder of slots settle on the same 40-digit identifier,
 * while each keeps its own defaults file. The tests build App objects over a fresh TempDir, ask
 * them for the identifier in turn, and look at the slot files and defaults left behind. The order
 * of calls matters, since a later App finds what the earlier ones stored.
 */
#include "betatest/BK_DeviceUID.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/Defaults.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

struct App {
    App(const TempDir& dir, const std::string& name)
        : defaults(dir.path(name + ".plist")), uid(dir.path("slots"), defaults) {}
    // Declared before uid, whose constructor is handed it: members are built in the order of their
    // declaration.
    platform::Defaults defaults;
    BK_DeviceUID uid;
};

} // namespace

TEST(BK_DeviceUID, TwoApplicationsAgreeOnOneIdentifierThroughTheirVotes) {
    TempDir dir;
    App first(dir, "first");
    BK_DeviceUID::Error error;
    const std::string id = first.uid.valueWithError(&error);
    EXPECT_EQ(id.size(), 40u);
    EXPECT_EQ(error.code, 0);
    EXPECT_EQ(error.description, "DeviceUID succesfully retrieved");
    EXPECT_TRUE(std::filesystem::exists(dir.path("slots/slot-0")));

    App second(dir, "second");
    EXPECT_EQ(second.uid.value(), id);
    EXPECT_TRUE(std::filesystem::exists(dir.path("slots/slot-1"))) << "the second app keeps its own copy";

    // A third app after a damaged slot: the lost vote leaves the others' majority.
    ASSERT_TRUE(platform::AtomicFile::write(dir.path("slots/slot-0"), std::string("not a property list")));
    App third(dir, "third");
    EXPECT_EQ(third.uid.value(), id);

    // Later runs read the same record and take no further slot.
    platform::Defaults again(dir.path("first.plist"));
    // A new object starts with nothing cached, so its first call goes to the stored record and the
    // second is answered from memory, as the description checked below says.
    BK_DeviceUID rerun(dir.path("slots"), again);
    EXPECT_EQ(rerun.valueWithError(&error), id);
    EXPECT_EQ(rerun.valueWithError(&error), id);
    EXPECT_EQ(error.description, "DeviceUID in cache from first call");
    // Three applications need at most slot-0 to slot-2, so a slot-3 would mean the rerun had taken
    // one.
    EXPECT_FALSE(std::filesystem::exists(dir.path("slots/slot-3")));
}

TEST(BK_DeviceUID, OptingOutGivesZerosAndItsError) {
    TempDir dir;
    App app(dir, "app");
    const std::string id = app.uid.value();
    app.uid.setOptOut(true);
    BK_DeviceUID::Error error;
    EXPECT_EQ(app.uid.valueWithError(&error), std::string(40, '0'));
    EXPECT_EQ(error.code, 1);
    EXPECT_NE(error.description.find("is opted-out from DeviceUID as of "), std::string::npos);
    // Opting back in must bring back the identifier read before the opt-out, not a fresh one.
    app.uid.setOptOut(false);
    EXPECT_EQ(app.uid.value(), id);
}

TEST(BK_DeviceUID, FreshIdentifiersAreFortyHexDigits) {
    const std::string a = BK_DeviceUID::_generateFreshDeviceUID();
    EXPECT_EQ(a.size(), 40u);
    EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_NE(a, BK_DeviceUID::_generateFreshDeviceUID());
}

// A slot's save cut short leaves its temporary; the next start removes it and keeps the slots.
TEST(BK_DeviceUID, TheStartRemovesTheSlotsLeftoverTemporaries) {
    TempDir dir;
    std::filesystem::create_directories(dir.path("slots"));
    ASSERT_TRUE(platform::AtomicFile::write(dir.path("slots/slot-0"), std::string("a slot")));
    ASSERT_TRUE(platform::AtomicFile::write(dir.path("slots/.slot-1.a1B2c3"), std::string("half a slot")));
    App app(dir, "app");
    // Building the App is enough for the cleaning: no identifier has been asked for yet.
    EXPECT_FALSE(std::filesystem::exists(dir.path("slots/.slot-1.a1B2c3")));
    EXPECT_TRUE(std::filesystem::exists(dir.path("slots/slot-0")));
}

// A reader for reports stores nothing, not even an opt-out: neither a slot nor the defaults change.
TEST(BK_DeviceUID, AReadOnlyReaderStoresNoOptOut) {
    TempDir dir;
    App app(dir, "app");
    app.uid.setReadOnly(true);
    const std::string id = app.uid.value();
    // Both directions are tried, since opting back in would be a write too.
    for (const bool optOut : {true, false})
        app.uid.setOptOut(optOut);
    EXPECT_FALSE(std::filesystem::exists(dir.path("slots/slot-0")));
    EXPECT_TRUE(app.defaults.object("DeviceUID").isNull());
    EXPECT_FALSE(std::filesystem::exists(dir.path("app.plist")));
    EXPECT_EQ(app.uid.value(), id);
}
