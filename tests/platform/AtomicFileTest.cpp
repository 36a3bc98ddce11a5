/*
 * Drives the atomic write and read calls against real files in a fresh temporary directory and
 * judges them by what is on disk as well as by their return values. The tests write first and then
 * look at content, permission bits and the number of directory entries, because a target can hold
 * the right bytes while a temporary still lies beside it. Failures are provoked in two ways, by a
 * directory at the target and by a plain file where the parent directory should be.
 */
#include "platform/AtomicFile.h"

#include "TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

TEST(AtomicFileTest, WritesAndReplacesWithoutLeavingTemporaries) {
    TempDir dir;
    const std::string path = dir.path("save.plist");
    ASSERT_TRUE(platform::AtomicFile::write(path, std::string("first")));
    ASSERT_TRUE(platform::AtomicFile::write(path, std::string("second")));
    std::string text;
    ASSERT_TRUE(platform::AtomicFile::read(path, text));
    EXPECT_EQ(text, "second");
    // A default-constructed iterator is the end, so this counts the entries in the root:
    // save.plist gives 1, and a leftover temporary would make it 2.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.root()), {}), 1) << "no temporary left";
}

TEST(AtomicFileTest, KeepsTheModeOfTheFileItReplaces) {
    TempDir dir;
    const std::string path = dir.path("secret");
    ASSERT_TRUE(platform::AtomicFile::write(path, std::string("a")));
    ::chmod(path.c_str(), 0600);
    ASSERT_TRUE(platform::AtomicFile::write(path, std::string("b")));
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The mask drops the file type bits of st_mode and leaves the nine permission bits.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(AtomicFileTest, FailureLeavesWhatWasThereAndSaysWhy) {
    TempDir dir;
    // A folder in the way of the rename: the write must fail cleanly and leave it and its content alone.
    const std::string path = dir.path("occupied");
    std::filesystem::create_directory(path);
    ASSERT_TRUE(platform::AtomicFile::write(path + "/inside", std::string("good data")));
    std::string error;
    EXPECT_FALSE(platform::AtomicFile::write(path, std::string("new"), &error));
    EXPECT_NE(error.find(path), std::string::npos);
    std::string text;
    ASSERT_TRUE(platform::AtomicFile::read(path + "/inside", text));
    EXPECT_EQ(text, "good data");
    // The count does not descend, so "occupied" is the one entry and the file inside it adds
    // nothing.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.root()), {}), 1) << "no temporary left";

    // A parent that is a file: nowhere to put the temporary.
    ASSERT_TRUE(platform::AtomicFile::write(dir.path("plain"), std::string("x")));
    EXPECT_FALSE(platform::AtomicFile::write(dir.path("plain/child"), std::string("y"), &error));
}

TEST(AtomicFileTest, ReadingAMissingFileFails) {
    std::string text, error;
    EXPECT_FALSE(platform::AtomicFile::read("/nonexistent/wakeloop", text, &error));
    EXPECT_FALSE(error.empty());
}

} // namespace
