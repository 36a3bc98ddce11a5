/*
 * Reads application facts from a property list, first from the bundle the program runs with and
 * then from files made for the test. Facts come back as optionals or as a list, so a fact that is
 * missing or of the wrong type reads as absent and does not raise an error. Whether the file as a
 * whole could be read is told separately by loaded(), and that must be checked to tell a bad file
 * from a missing key.
 */
#include "platform/core/BundleInfo.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/Paths.h"

#include "TempDir.h"

#include <gtest/gtest.h>

namespace {

using platform::BundleInfo;

TEST(BundleInfoTest, TheGeneratedBundleTellsWhatItIs) {
    const BundleInfo& info = BundleInfo::main();
    EXPECT_EQ(info.path(), platform::Paths::bundlePath("Info.plist"));
    ASSERT_TRUE(info.loaded());
    EXPECT_EQ(info.identifier(), "net.wakeloop.game");
    EXPECT_EQ(info.name(), "Wakeloop");
    EXPECT_EQ(info.displayName(), "Wakeloop");
    EXPECT_EQ(info.executable(), "wakeloop");
    // A fatal check, because the next line dereferences the optional.
    ASSERT_TRUE(info.version());
    EXPECT_FALSE(info.version()->empty());
    EXPECT_EQ(info.shortVersion(), info.version());
    EXPECT_EQ(info.supportedInterfaceOrientations(),
              (std::vector<std::string>{"UIInterfaceOrientationLandscapeLeft",
                                        "UIInterfaceOrientationLandscapeRight"}));
    EXPECT_EQ(info.string("UIApplicationExitsOnSuspend"), std::nullopt);
}

TEST(BundleInfoTest, MissingDamagedOrMistypedFactsReadAsAbsent) {
    TempDir dir;
    const std::string damaged = dir.path("damaged.plist"), odd = dir.path("odd.plist");
    // The text breaks off inside an open key element, so the file exists but cannot be parsed.
    const std::string torn = "<?xml version=\"1.0\"?><plist><dict><key>";
    ASSERT_TRUE(platform::AtomicFile::write(damaged, torn));
    // This one is well formed but mistyped: the name is an integer, and the orientations are a
    // single string instead of an array.
    ASSERT_TRUE(platform::AtomicFile::write(
        odd, std::string("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
                         "<key>CFBundleName</key><integer>7</integer>"
                         "<key>UISupportedInterfaceOrientations</key><string>sideways</string>"
                         "<key>CFBundleIdentifier</key><string>net.example</string></dict></plist>")));
    // A missing file and a torn one must look the same to the caller: not loaded, with empty
    // answers.
    for (const std::string& path : {dir.path("missing.plist"), damaged}) {
        const BundleInfo info(path);
        EXPECT_FALSE(info.loaded()) << path;
        EXPECT_EQ(info.identifier(), std::nullopt) << path;
        EXPECT_TRUE(info.supportedInterfaceOrientations().empty()) << path;
    }
    const BundleInfo info(odd);
    // A wrong type costs only the entry that has it: the file still counts as loaded and the
    // identifier beside it stays readable.
    EXPECT_TRUE(info.loaded());
    EXPECT_EQ(info.identifier(), "net.example");
    EXPECT_EQ(info.name(), std::nullopt);
    EXPECT_TRUE(info.supportedInterfaceOrientations().empty());
    std::string left;
    ASSERT_TRUE(platform::AtomicFile::read(damaged, left));
    EXPECT_EQ(left, torn) << "a damaged bundle file is only read, never moved or rewritten";
}

} // namespace
