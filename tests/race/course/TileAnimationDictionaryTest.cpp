/*
 * Checks how a plist of tile animations becomes records looked up by start gid, and what unusable
 * input gives. The fixture writes each body into a scratch folder and returns the path without
 * extension, which is the form dictionaryFromPlist takes. A last test builds a single record
 * directly, with no file.
 */
#include "race/course/TileAnimationDictionary.h"

#include "TempDir.h"
#include "platform/core/AutoreleasePool.h"
#include "race/course/TileAnimationInfo.h"

#include <fstream>
#include <gtest/gtest.h>

namespace {

class TileAnimationDictionaryTest : public testing::Test {
protected:
    // NAME.plist in the scratch folder; the path without its extension.
    std::string writePlist(const std::string& name, const std::string& body) {
        // The stream is a temporary, closed at the end of this statement, so the whole file is on
        // disk before a test loads it.
        std::ofstream(_dir.path(name + ".plist"))
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" << body << "</plist>\n";
        return _dir.path(name);
    }

    TempDir _dir;
    AutoreleasePool _pool;
};

// Each key is a start gid; its entry gives the end gid, the looping and the delay. Entries that are not a
// gid with a dictionary are left out; missing values read as zero.
TEST_F(TileAnimationDictionaryTest, ReadsOneAnimationPerStartGid) {
    // Of four keys two survive: "coin" is no number and 90 holds a string. Entry 77 gives its end
    // gid as a string, which still reads as 80, and omits loop and delay.
    const std::string file =
        writePlist("anims", "<dict>"
                            "<key>56</key><dict><key>endGID</key><integer>60</integer><key>loop</key><true/>"
                            "<key>delay</key><real>0.25</real></dict>"
                            "<key>77</key><dict><key>endGID</key><string>80</string></dict>"
                            "<key>coin</key><dict><key>endGID</key><integer>1</integer></dict>"
                            "<key>90</key><string>not an animation</string>"
                            "</dict>");
    RefPtr<TileAnimationDictionary> dictionary = TileAnimationDictionary::dictionaryFromPlist(file);
    ASSERT_TRUE(dictionary);
    ASSERT_EQ(dictionary->animations().size(), 2u);
    const TileAnimationInfo* coin = dictionary->getAnimationForGid(56);
    ASSERT_TRUE(coin);
    EXPECT_EQ(coin->endGid(), 60);
    EXPECT_TRUE(coin->isLooping());
    EXPECT_FLOAT_EQ(coin->timeBetweenFrames(), 0.25f);
    const TileAnimationInfo* reward = dictionary->getAnimationForGid(77);
    ASSERT_TRUE(reward);
    EXPECT_EQ(reward->endGid(), 80);
    EXPECT_FALSE(reward->isLooping());
    EXPECT_EQ(reward->timeBetweenFrames(), 0);
    // 60 is only the end gid of the animation starting at 56, and a lookup matches start gids
    // alone.
    EXPECT_EQ(dictionary->getAnimationForGid(60), nullptr);
}

TEST_F(TileAnimationDictionaryTest, AFileThatIsNoDictionaryGivesNone) {
    EXPECT_EQ(TileAnimationDictionary::dictionaryFromPlist(_dir.path("missing")), nullptr);
    EXPECT_EQ(TileAnimationDictionary::dictionaryFromPlist(writePlist("array", "<array/>")), nullptr);
    // The dict is never closed, so this is malformed XML, whereas the array above parses but has
    // the wrong root.
    EXPECT_EQ(TileAnimationDictionary::dictionaryFromPlist(writePlist("broken", "<dict><key>1</key>")),
              nullptr);
}

TEST(TileAnimationInfoTest, KeepsWhatItIsMadeWith) {
    // Without the fixture the test needs its own pool, which must outlive the plain pointer below.
    AutoreleasePool pool;
    const TileAnimationInfo* info = TileAnimationInfo::infoWith(3, 9, true, 0.5f);
    EXPECT_EQ(info->startGid(), 3);
    EXPECT_EQ(info->endGid(), 9);
    EXPECT_TRUE(info->isLooping());
    EXPECT_EQ(info->timeBetweenFrames(), 0.5f);
}

} // namespace
