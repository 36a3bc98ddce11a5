/*
 * Runs the asset generator's command in-process, through an argument list and two string streams,
 * and checks its exit code, its messages and the bundle it leaves on disk. The plain tests each
 * work in a ScratchDir of their own and cover help, bad arguments and failed writes. The
 * GeneratedBundle fixture generates one bundle for its whole suite and loads it into memory, so
 * its tests can compare bytes and decoded pictures without generating again, apart from the one
 * that needs a second run. The last test leaves the command out and checks the version through
 * BundleWriter and BundleInfo.
 */
#include "tools/assetgen/draw/AssetgenCommand.h"
#include "ScratchDir.h"
#include "tools/assetgen/draw/BundleInfo.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/PngImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using assetgen::AssetgenCommand;
namespace fs = std::filesystem;

namespace {

// What one run returned and printed. The two streams are kept apart so that a test can require one
// of them to be empty.
struct Outcome {
    int code = -1;
    std::string out;
    std::string err;
};

Outcome run(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    Outcome o;
    o.code = AssetgenCommand::run(args, out, err);
    o.out = out.str();
    o.err = err.str();
    return o;
}

// Every file of a bundle, by name relative to its root, with its bytes.
std::map<std::string, std::string> snapshot(const fs::path& root) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        // The iterator visits folders as well, and these are skipped, so an empty folder leaves no
        // trace in the snapshot.
        if (!entry.is_regular_file())
            continue;
        std::string bytes;
        platform::AtomicFile::read(entry.path().string(), bytes);
        // The key is relative to the root, so bundles in different folders can be compared, and
        // generic_string joins its parts with forward slashes on every platform.
        files[fs::relative(entry.path(), root).generic_string()] = std::move(bytes);
    }
    return files;
}

} // namespace

TEST(AssetgenCommand, HelpGoesToStandardOutput) {
    for (const char* flag : {"--help", "-h"}) {
        const Outcome o = run({flag});
        EXPECT_EQ(o.code, AssetgenCommand::kOk);
        EXPECT_NE(o.out.find("usage: wkl-assetgen --out DIR"), std::string::npos);
        EXPECT_TRUE(o.err.empty());
    }
}

TEST(AssetgenCommand, BadArgumentsExplainAndExitWithTwo) {
    // Each case pairs an argument list with a piece of the message it must cause. A value may
    // follow its option as the next argument or after an equals sign, and both forms count as the
    // same option, so "--out a --out=b" is a repeat.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{}, "missing --out"},
        {{"--out"}, "--out needs a folder"},
        {{"--out="}, "--out needs a folder"},
        {{"--out", ""}, "--out needs a folder"},
        {{"--frobnicate"}, "unknown argument '--frobnicate'"},
        {{"somewhere"}, "unknown argument 'somewhere'"},
        {{"--out", "a", "--out=b"}, "more than once"},
        {{"--out", "a", "--version"}, "--version needs a version"},
        {{"--version=", "--out", "a"}, "--version needs a version"},
        {{"--version=1", "--out", "a", "--version", "2"}, "--version given more than once"},
    };
    for (const auto& [args, problem] : cases) {
        const Outcome o = run(args);
        EXPECT_EQ(o.code, AssetgenCommand::kBadUsage) << problem;
        EXPECT_NE(o.err.find(problem), std::string::npos) << o.err;
        EXPECT_NE(o.err.find("usage:"), std::string::npos) << o.err;
        EXPECT_TRUE(o.out.empty());
    }
}

TEST(AssetgenCommand, UnwritableOutputFailsNamingThePath) {
    ScratchDir dir;
    std::ofstream(dir / "file") << "not a folder";
    // The parent of the target is a regular file, so no folder can be made there, whatever rights
    // the test runs with.
    const std::string target = (dir / "file" / "bundle").string();
    const Outcome o = run({"--out", target});
    EXPECT_EQ(o.code, AssetgenCommand::kFailed);
    EXPECT_NE(o.err.find(target), std::string::npos) << o.err;
}

TEST(AssetgenCommand, AnAssetThatCannotBeWrittenFailsTheRunNamingIt) {
    ScratchDir dir;
    // A folder already holds the name of one picture, so that file cannot be written while the
    // rest of the bundle can.
    fs::create_directories(dir / "bundle/splash_ipad.png");
    const Outcome o = run({"--out=" + (dir / "bundle").string()});
    EXPECT_EQ(o.code, AssetgenCommand::kFailed);
    EXPECT_NE(o.err.find("splash_ipad.png"), std::string::npos) << o.err;
    // The other assets were still written.
    EXPECT_TRUE(fs::is_regular_file(dir / "bundle/splash_ipad-hd.png"));
}

class GeneratedBundle : public testing::Test {
protected:
    // Runs once for the suite, so the tests share one bundle and must leave files_ as it is.
    // ASSERT_EQ returns from this function when the run fails, and files_ then stays empty.
    static void SetUpTestSuite() {
        dir_ = std::make_unique<ScratchDir>();
        const Outcome o = run({"--out", (dir_->path() / "bundle").string()});
        ASSERT_EQ(o.code, AssetgenCommand::kOk) << o.err;
        files_ = snapshot(dir_->path() / "bundle");
    }
    static void TearDownTestSuite() { dir_.reset(); }

    // Decodes a picture from the snapshot, not from disk. A missing name and bytes that do not
    // decode both give a default PngImage, so the caller finds out only by checking the size or
    // the pixels.
    static platform::PngImage image(const std::string& name) {
        const auto it = files_.find(name);
        if (it == files_.end())
            return {};
        auto decoded = platform::PngImage::decode(reinterpret_cast<const std::uint8_t*>(it->second.data()),
                                                  it->second.size());
        return decoded ? *decoded : platform::PngImage();
    }

    static inline std::unique_ptr<ScratchDir> dir_;
    static inline std::map<std::string, std::string> files_;
};

TEST_F(GeneratedBundle, IsTheSameBytesOnEveryRun) {
    ScratchDir again;
    // This run writes into the scratch folder itself, while the first wrote into a "bundle" folder
    // below one, so a file that recorded its output path would differ too.
    ASSERT_EQ(run({"--out", again.path().string()}).code, AssetgenCommand::kOk);
    const auto second = snapshot(again.path());
    ASSERT_FALSE(second.empty());
    // Equal counts, together with each first-run name being found in the second run, mean that the
    // two sets of names are the same.
    EXPECT_EQ(second.size(), files_.size());
    for (const auto& [name, bytes] : files_) {
        const auto it = second.find(name);
        ASSERT_NE(it, second.end()) << name;
        // The comparison is made inside EXPECT_TRUE so that a failure prints the name and not the
        // binary contents of both files.
        EXPECT_TRUE(it->second == bytes) << name << " differs between two runs";
    }
}

// Full-screen pictures at each device's points (base) and pixels ("-hd"); tablets draw one pixel a point.
TEST_F(GeneratedBundle, HasEverySplashAndTitleBackdropAtItsExactSize) {
    const struct {
        const char* name;
        int width, height;
    } splashes[] = {
        {"splash_retina3_5.png", 480, 320}, {"splash_retina3_5-hd.png", 960, 640},
        {"splash_Retina4.png", 568, 320},   {"splash_Retina4-hd.png", 1136, 640},
        {"splash_ipad.png", 1024, 768},     {"splash_ipad-hd.png", 1024, 768},
        {"mainBG.png", 480, 320},           {"mainBG-hd.png", 960, 640},
        {"mainBGRetina4.png", 568, 320},    {"mainBGRetina4-hd.png", 1136, 640},
        {"mainBG_ipad.png", 1024, 768},     {"mainBG_ipad-hd.png", 1024, 768},
    };
    for (const auto& s : splashes) {
        const platform::PngImage png = image(s.name);
        EXPECT_EQ(png.width, s.width) << s.name;
        EXPECT_EQ(png.height, s.height) << s.name;
    }
}

// The -hd art is the same scene with every pixel doubled, not a different or blurred drawing.
TEST_F(GeneratedBundle, HdSplashesArePixelDoublesOfTheirSmallOnes) {
    for (const auto& [small, large] : {std::pair{"splash_retina3_5.png", "splash_retina3_5-hd.png"},
                                       std::pair{"splash_Retina4.png", "splash_Retina4-hd.png"}}) {
        const platform::PngImage sd = image(small);
        const platform::PngImage hd = image(large);
        // The sizes must hold before the loop runs, because it reads the small picture at half the
        // large one's coordinates.
        ASSERT_EQ(hd.width, sd.width * 2) << large;
        ASSERT_EQ(hd.height, sd.height * 2) << large;
        // Pixel (x, y) of the large picture must equal (x / 2, y / 2) of the small one in all four
        // bytes: (4, 2), (5, 2), (4, 3) and (5, 3) all look at (2, 1). Counting the differences
        // gives one failure for a bad picture instead of thousands.
        int mismatches = 0;
        for (int y = 0; y < hd.height; ++y)
            for (int x = 0; x < hd.width; ++x)
                mismatches += std::equal(hd.pixel(x, y), hd.pixel(x, y) + 4, sd.pixel(x / 2, y / 2)) ? 0 : 1;
        EXPECT_EQ(mismatches, 0) << large;
    }
    EXPECT_EQ(image("splash_ipad.png").pixels, image("splash_ipad-hd.png").pixels);
}

TEST(AssetgenCommand, TheVersionGoesIntoTheBundleInfo) {
    ScratchDir dir;
    assetgen::BundleWriter bundle(dir.path());
    ASSERT_TRUE(bundle.prepare());
    bundle.setVersion("4.2.1");
    assetgen::BundleInfo::write(bundle);
    std::string info;
    ASSERT_TRUE(platform::AtomicFile::read((dir / "Info.plist").string(), info));
    // The newline and tab are part of the match, so the version must be the string right after its
    // own key. Finding 4.2.1 elsewhere in the file is not enough.
    EXPECT_NE(info.find("<key>CFBundleVersion</key>\n\t<string>4.2.1</string>"), std::string::npos) << info;
}
