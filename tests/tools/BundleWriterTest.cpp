/*
 * Checks how BundleWriter puts files below its root: nested names, refused names, failed writes
 * and a root it cannot use. Each test calls prepare() before it writes anything, then compares the
 * writer's two records, the names written and the failures, with its return values and with what
 * is on disk. A failed write returns false and adds a failure, and later writes still go ahead.
 */
#include "tools/assetgen/draw/BundleWriter.h"
#include "ScratchDir.h"

#include "platform/core/AtomicFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using assetgen::BundleWriter;
namespace fs = std::filesystem;

namespace {

// Drops the result of the read, so a file that cannot be read shows up through the comparison with
// the expected text.
std::string readFile(const fs::path& path) {
    std::string out;
    platform::AtomicFile::read(path.string(), out);
    return out;
}

bool anyFailureMentions(const BundleWriter& bundle, const std::string& text) {
    for (const std::string& f : bundle.failures())
        if (f.find(text) != std::string::npos)
            return true;
    return false;
}

} // namespace

TEST(BundleWriter, WritesIntoNestedFoldersAndKeepsTheOrder) {
    ScratchDir dir;
    BundleWriter bundle(dir / "bundle");
    ASSERT_TRUE(bundle.prepare());
    platform::PngImage image(3, 2);
    // Red and alpha get different values, so channels that changed places between writing and
    // reading would show.
    image.pixel(2, 1)[0] = 200;
    image.pixel(2, 1)[3] = 255;
    EXPECT_TRUE(bundle.writeText("sheets/ui/menu.plist", "<plist/>"));
    EXPECT_TRUE(bundle.writePng("sheets/ui/menu.png", image));
    EXPECT_TRUE(bundle.makeFolder("maps/empty"));
    EXPECT_TRUE(bundle.ok());
    // Only files are listed, in the order of the calls; the folder made after them is not.
    EXPECT_EQ(bundle.written(), (std::vector<std::string>{"sheets/ui/menu.plist", "sheets/ui/menu.png"}));

    EXPECT_EQ(readFile(dir / "bundle/sheets/ui/menu.plist"), "<plist/>");
    const auto back = platform::PngImage::read((dir / "bundle/sheets/ui/menu.png").string());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->pixels, image.pixels);
    EXPECT_TRUE(fs::is_directory(dir / "bundle/maps/empty"));
}

TEST(BundleWriter, RefusesNamesThatLeaveTheBundleOrAreAmbiguous) {
    ScratchDir dir;
    BundleWriter bundle(dir / "bundle");
    ASSERT_TRUE(bundle.prepare());
    // Some of these, such as "a//b" and "./a", would stay inside the bundle, but each is a second
    // spelling of a plainer name.
    const std::string names[] = {"",     "/etc/escape", "../escape", "a/../../escape",
                                 "a//b", "./a",         "a/",        "a\\b"};
    for (const std::string& name : names) {
        EXPECT_FALSE(bundle.writeText(name, "x")) << "'" << name << "'";
        EXPECT_FALSE(bundle.makeFolder(name)) << "'" << name << "'";
    }
    // Each name is refused once as a file and once as a folder, so the 8 names give 16 failures.
    EXPECT_EQ(bundle.failures().size(), 2 * std::size(names));
    EXPECT_TRUE(bundle.written().empty());
    EXPECT_FALSE(fs::exists(dir / "escape"));
    // Not even the folder "a" of "a/../../escape" may be left behind, as it would be if parents
    // were made before the name was checked.
    EXPECT_TRUE(fs::is_empty(dir / "bundle"));
}

TEST(BundleWriter, FailuresNameTheFileAndTheRunGoesOn) {
    ScratchDir dir;
    BundleWriter bundle(dir / "bundle");
    ASSERT_TRUE(bundle.prepare());
    // A folder where the file should go, and a file where a folder should go.
    fs::create_directories(dir / "bundle/splash.png");
    std::ofstream(dir / "bundle/fonts") << "in the way";

    EXPECT_FALSE(bundle.writePng("splash.png", platform::PngImage(2, 2)));
    EXPECT_FALSE(bundle.writeText("fonts/title.fnt", "info"));
    EXPECT_TRUE(bundle.writeText("after.txt", "still written"));
    EXPECT_FALSE(bundle.writeText("after.txt", "again")); // two writers of one name is a generator bug

    EXPECT_FALSE(bundle.ok());
    // Each refused write adds one failure, in call order, so indexes 0 and 1 belong to the picture
    // and the font.
    ASSERT_EQ(bundle.failures().size(), 3u);
    EXPECT_NE(bundle.failures()[0].find("splash.png"), std::string::npos) << bundle.failures()[0];
    EXPECT_NE(bundle.failures()[1].find("fonts/title.fnt"), std::string::npos) << bundle.failures()[1];
    EXPECT_TRUE(anyFailureMentions(bundle, "twice"));
    // The refused second write must leave the first content in place.
    EXPECT_EQ(readFile(dir / "bundle/after.txt"), "still written");
}

TEST(BundleWriter, CannotPrepareARootThatIsAFile) {
    ScratchDir dir;
    std::ofstream(dir / "taken") << "x";
    BundleWriter bundle(dir / "taken");
    // The constructor accepts the path although a file stands there; prepare() is the step that
    // reports it.
    EXPECT_FALSE(bundle.prepare());
    EXPECT_TRUE(anyFailureMentions(bundle, (dir / "taken").string()));
}
