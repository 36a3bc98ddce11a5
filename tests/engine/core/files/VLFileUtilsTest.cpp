#include "engine/core/files/VLFileUtils.h"
#include "engine/core/scene/VLDirector.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/PlistFile.h"

#include "TempDir.h"

#include <fstream>
#include <gtest/gtest.h>

namespace {

using platform::DeviceProfile;

// A private bundle folder, and a fresh resolver for the device under test with the game's suffix settings.
class VLFileUtilsTest : public ::testing::Test {
protected:
    void TearDown() override {
        DeviceProfile::setCurrent(DeviceProfile::forKind(DeviceProfile::Kind::Retina));
        VLDirector::sharedDirector()->setContentScaleFactor(1);
    }

    RefPtr<VLFileUtils> resolverFor(DeviceProfile::Kind kind, float scale) {
        DeviceProfile::setCurrent(DeviceProfile::forKind(kind));
        VLDirector::sharedDirector()->setContentScaleFactor(scale);
        auto utils = RefPtr<VLFileUtils>::make();
        utils->setBundle(_bundle.root());
        utils->setEnableFallbackSuffixes(false);
        utils->setiPhoneRetinaDisplaySuffix("-hd");
        utils->setiPadSuffix("-hd");
        utils->setiPadRetinaDisplaySuffix("-ipadhd");
        return utils;
    }

    void touch(const std::string& name) {
        std::filesystem::create_directories(std::filesystem::path(_bundle.path(name)).parent_path());
        std::ofstream(_bundle.path(name)) << "x";
    }

    TempDir _bundle;
};

TEST_F(VLFileUtilsTest, SearchOrderFollowsTheDevice) {
    struct Case {
        DeviceProfile::Kind kind;
        float scale;
        std::vector<std::string> order;
    } cases[] = {
        {DeviceProfile::Kind::Phone, 1, {"iphone", "default"}},
        {DeviceProfile::Kind::Retina, 2, {"iphonehd", "iphone", "default"}},
        {DeviceProfile::Kind::Retina4, 2, {"iphone5hd", "iphonehd", "iphone5", "iphone", "default"}},
        {DeviceProfile::Kind::Tablet, 1, {"ipad", "default"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(resolverFor(c.kind, c.scale)->searchResolutionsOrder(), c.order);

    auto tablet = resolverFor(DeviceProfile::Kind::Tablet, 1);
    tablet->setEnableiPhoneResourcesOniPad(true);
    EXPECT_EQ(tablet->searchResolutionsOrder(),
              (std::vector<std::string>{"ipad", "iphone5hd", "iphonehd", "default"}));
}

TEST_F(VLFileUtilsTest, RetinaPrefersTheHdFileAndFallsBackToThePlainOne) {
    touch("tree.png");
    touch("tree-hd.png");
    touch("rock.png");
    auto utils = resolverFor(DeviceProfile::Kind::Retina, 2);
    int type = -1;
    EXPECT_EQ(utils->fullPathForFilename("tree.png", &type), _bundle.path("tree-hd.png"));
    EXPECT_EQ(type, 2);
    EXPECT_EQ(utils->fullPathForFilename("rock.png", &type), _bundle.path("rock.png"));
    EXPECT_EQ(type, 1) << "the plain name belongs to the phone";
    EXPECT_EQ(utils->fullPathForFilename("tree-hd.png"), _bundle.path("tree-hd.png")) << "not suffixed twice";
    EXPECT_EQ(utils->fullPathForFilename("missing.png"), "");
    EXPECT_EQ(utils->fullPathFromRelativePath("missing.png"), "missing.png");

    auto phone = resolverFor(DeviceProfile::Kind::Phone, 1);
    EXPECT_EQ(phone->fullPathForFilename("tree.png"), _bundle.path("tree.png"));
}

TEST_F(VLFileUtilsTest, TabletReadsTheHdArtAsItsOwn) {
    touch("splash_ipad-hd.png");
    auto utils = resolverFor(DeviceProfile::Kind::Tablet, 1);
    int type = -1;
    EXPECT_EQ(utils->fullPathForFilename("splash_ipad.png", &type), _bundle.path("splash_ipad-hd.png"));
    EXPECT_EQ(type, 5);
}

TEST_F(VLFileUtilsTest, CompressedContainersTakeTheSuffixBeforeBothExtensions) {
    touch("atlas-hd.pvr.vlz");
    touch("sub/fx-hd.pvr.gz");
    auto utils = resolverFor(DeviceProfile::Kind::Retina, 2);
    EXPECT_EQ(utils->fullPathForFilename("atlas.pvr.vlz"), _bundle.path("atlas-hd.pvr.vlz"));
    EXPECT_EQ(utils->fullPathForFilename("sub/fx.pvr.gz"), _bundle.path("sub/fx-hd.pvr.gz"));
}

TEST_F(VLFileUtilsTest, AnswersAreCachedUntilPurged) {
    touch("tree.png");
    auto utils = resolverFor(DeviceProfile::Kind::Retina, 2);
    EXPECT_EQ(utils->fullPathForFilename("tree.png"), _bundle.path("tree.png"));
    touch("tree-hd.png");
    EXPECT_EQ(utils->fullPathForFilename("tree.png"), _bundle.path("tree.png"));
    utils->purgeCachedEntries();
    EXPECT_EQ(utils->fullPathForFilename("tree.png"), _bundle.path("tree-hd.png"));
}

TEST_F(VLFileUtilsTest, StandardPathDropsTheDeviceSuffix) {
    auto retina = resolverFor(DeviceProfile::Kind::Retina, 2);
    EXPECT_EQ(retina->standarizePath("tree-hd.png"), "tree.png");
    EXPECT_EQ(retina->standarizePath("art/./tree-hd.png"), "art/tree.png");
    EXPECT_EQ(retina->standarizePath("tree.png"), "tree.png");
    auto phone = resolverFor(DeviceProfile::Kind::Phone, 1);
    EXPECT_EQ(phone->standarizePath("tree-hd.png"), "tree-hd.png");
    EXPECT_EQ(VLFileUtils::removeSuffix("-hd", "a-hd/x.png"), "") << "folders are left alone";
}

// The suffix counts only directly before the extension (before both of a compressed container's), so
// names that merely contain it keep their letters and still find their own device files.
TEST_F(VLFileUtilsTest, SuffixesCountOnlyDirectlyBeforeTheExtension) {
    const struct {
        const char* path;
        const char* stripped; // empty: no suffix there
    } cases[] = {
        {"a/x-hd.png", "a/x.png"},
        {"a/x-hd-hd.png", "a/x-hd.png"},
        {"x-hdr.png", ""},
        {"x-hd-glow.png", ""},
        {"atlas-hd.pvr.vlz", "atlas.pvr.vlz"},
        {"atlas.pvr-hd.gz", ""},
        {"x-hd", "x"},
        {"-hd.png", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VLFileUtils::removeSuffix("-hd", c.path), c.stripped) << c.path;

    touch("x-hdr.png");
    touch("x-hdr-hd.png");
    auto retina = resolverFor(DeviceProfile::Kind::Retina, 2);
    int type = -1;
    EXPECT_EQ(retina->fullPathForFilename("x-hdr.png", &type), _bundle.path("x-hdr-hd.png"));
    EXPECT_EQ(type, 2);
    EXPECT_EQ(retina->standarizePath("x-hdr.png"), "x-hdr.png");
    EXPECT_EQ(retina->standarizePath("x-hdr-hd.png"), "x-hdr.png");
    EXPECT_EQ(retina->fullPathForFilename("x-hdr-hd.png"), _bundle.path("x-hdr-hd.png"))
        << "not suffixed twice";
}

TEST_F(VLFileUtilsTest, LookupFileOfVersionOneRenamesAndOthersAreIgnored) {
    touch("new.png");
    auto utils = resolverFor(DeviceProfile::Kind::Phone, 1);
    using platform::PropertyValue;
    for (int version : {2, 1}) {
        PropertyValue::Dictionary root;
        root["metadata"] = PropertyValue::Dictionary{{"version", version}};
        root["filenames"] = PropertyValue::Dictionary{{"old.png", "new.png"}};
        ASSERT_TRUE(platform::PlistFile::write(_bundle.path("lookup.plist"), root, nullptr));
        utils->purgeCachedEntries();
        utils->loadFilenameLookupDictionaryFromFile("lookup.plist");
        EXPECT_EQ(utils->fullPathForFilename("old.png"), version == 1 ? _bundle.path("new.png") : "")
            << version;
    }
}

TEST_F(VLFileUtilsTest, DirectoryModeLooksInTheDeviceFolders) {
    touch("resources-iphonehd/tree.png");
    touch("resources-iphone/bush.png");
    auto utils = resolverFor(DeviceProfile::Kind::Retina, 2);
    utils->setSearchMode(1);
    int type = -1;
    EXPECT_EQ(utils->fullPathForFilename("tree.png", &type), _bundle.path("resources-iphonehd/tree.png"));
    EXPECT_EQ(type, 2);
    EXPECT_EQ(utils->fullPathForFilename("bush.png", &type), _bundle.path("resources-iphone/bush.png"));
    EXPECT_EQ(type, 1);
}

} // namespace
