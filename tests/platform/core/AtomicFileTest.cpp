/*
 * Covers atomic writing, reading with a size limit, removal, and the clean-up of temporaries left
 * by writers that died. Each case builds its files in its own temporary directory, calls one
 * operation, then inspects return value, error text, errno, log output and the directory itself.
 * The clean-up tests set names that must go beside near misses that must stay, and stand in for a
 * live writer by holding a file lock. Such a lock has to be taken before the clean-up call and
 * kept open until the kept files have been checked.
 */
#include "platform/core/AtomicFile.h"

#include "TempDir.h"
#include "support/DamagedFile.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

TEST(AtomicFileTest, WritesAndReplacesWithoutLeavingTemporaries) {
    TempDir dir;
    const std::string path = dir.path("save.plist");
    ASSERT_TRUE(platform::AtomicFile::write(path, std::string("first")));
    ASSERT_TRUE(platform::AtomicFile::write(path, std::string("second")));
    std::string text;
    ASSERT_TRUE(platform::AtomicFile::read(path, text));
    EXPECT_EQ(text, "second");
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
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(AtomicFileTest, RemovesAFileAndNothingElse) {
    TempDir dir;
    const std::string path = dir.path("queue.plist");
    ASSERT_TRUE(platform::AtomicFile::write(path, std::string("x")));
    EXPECT_TRUE(platform::AtomicFile::remove(path));
    EXPECT_FALSE(std::filesystem::exists(path));
    // Removal is idempotent, so a caller need not check for existence first.
    EXPECT_TRUE(platform::AtomicFile::remove(path)) << "a file that is not there is removed";

    // A folder in its place stays, with what it holds, and the failure says why.
    std::filesystem::create_directory(path);
    ASSERT_TRUE(platform::AtomicFile::write(path + "/inside", std::string("good data")));
    std::string error;
    EXPECT_FALSE(platform::AtomicFile::remove(path, &error));
    // The message must name the path, since the caller gets no other hint of which file failed.
    EXPECT_NE(error.find(path), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(path + "/inside"));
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

// A start removes what killed writers of its file left, and nothing else: not a temporary a live writer
// (another copy of the game) holds, nor names of other patterns or other files, nor what is no plain file.
// A file over the reader's limit is refused by its size, unread, and so is one that never ends.
TEST(AtomicFileTest, AFileOverTheLimitIsRefusedUnread) {
    TempDir dir;
    const std::string path = dir.path("record");
    // One hundred bytes allow both sides of the boundary to be tried: a limit of 100 accepts the
    // file and a limit of 99 refuses it, so the limit is inclusive.
    ASSERT_TRUE(platform::AtomicFile::write(path, std::string(100, 'x')));
    std::string text = "untouched", error;
    EXPECT_TRUE(platform::AtomicFile::read(path, text, &error, 100)) << error;
    EXPECT_EQ(text.size(), 100u);
    text = "untouched";
    EXPECT_FALSE(platform::AtomicFile::read(path, text, &error, 99));
    // errno is part of the result here, so it is checked right after the call, before other
    // library calls can change it.
    EXPECT_EQ(errno, EFBIG);
    EXPECT_EQ(error, "100 bytes, over the limit of 99");
    // A refused read must leave the caller's string alone, neither cleared nor partly filled.
    EXPECT_EQ(text, "untouched");

    damageFile(path, Damage::Huge);
    // The counter covers the whole process, so the test takes a difference and allows up to 1 MiB
    // for unrelated reads. That is still far below the 64 MiB limit passed to read.
    const std::uint64_t readBefore = bytesReadByProcess();
    EXPECT_FALSE(platform::AtomicFile::read(path, text, &error, 64u << 20));
    EXPECT_EQ(errno, EFBIG);
    EXPECT_LT(bytesReadByProcess() - readBefore, 1u << 20) << "not read";
    // No size to go by: read up to a byte past the limit.
    EXPECT_FALSE(platform::AtomicFile::read("/dev/zero", text, &error, 1u << 20));
    EXPECT_EQ(errno, EFBIG);
    // 1u << 20 is 1048576. The text says "more than" because the full length is unknown, unlike
    // the exact "100 bytes" above.
    EXPECT_EQ(error, "more than 1048576 bytes, over the limit of 1048576");
}

TEST(AtomicFileTest, StaleTemporariesOfTheFileAreRemovedAndNothingElse) {
    TempDir dir;
    const std::string path = dir.path("defaults.plist");
    ASSERT_TRUE(platform::AtomicFile::write(path, std::string("saved")));
    // A temporary's name is a dot, the target's file name, another dot and six letters or digits.
    // XXXXXX fits that pattern too, so it also counts as stale.
    const std::vector<std::string> stale{".defaults.plist.a1B2c3", ".defaults.plist.XXXXXX"};
    // Each name breaks one condition: held01 will be locked, abc is too short, abcdefg too long,
    // ab-def has a hyphen, the next belongs to another file, the one after lacks the leading dot,
    // and the last two become a directory and a symbolic link.
    const std::vector<std::string> kept{".defaults.plist.held01",  ".defaults.plist.abc",
                                        ".defaults.plist.abcdefg", ".defaults.plist.ab-def",
                                        ".cloud.plist.a1B2c3",     "defaults.plist.a1B2c3",
                                        ".defaults.plist.dir001",  ".defaults.plist.link01"};
    for (const std::string& name : stale)
        ASSERT_TRUE(platform::AtomicFile::write(dir.path(name), std::string("half a sa")));
    for (const std::string& name : kept)
        ASSERT_TRUE(platform::AtomicFile::write(dir.path(name), std::string("other")));
    // The loop above made plain files under these two names. They are swapped for a directory and
    // a link so that the names match the pattern and the file type alone can save them.
    std::filesystem::remove(dir.path(".defaults.plist.dir001"));
    std::filesystem::create_directory(dir.path(".defaults.plist.dir001"));
    std::filesystem::remove(dir.path(".defaults.plist.link01"));
    // The link points at the real file, so the final read of "saved" also shows that the clean-up
    // did not reach through it.
    std::filesystem::create_symlink(path, dir.path(".defaults.plist.link01"));
    const int held = ::open(dir.path(".defaults.plist.held01").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    // flock ties the lock to this open file description, so another open of the same file
    // conflicts with it even inside one process. That lets the test play a second, living writer.
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    ::testing::internal::CaptureStderr();
    EXPECT_EQ(platform::AtomicFile::removeStaleTemporaries(path, "defaults file"), stale.size());
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("defaults file " + path + ": removed 2 temporaries"), std::string::npos) << log;
    // The first newline must also be the last character, which means exactly one line was logged
    // for both removals.
    EXPECT_EQ(log.find('\n'), log.size() - 1) << "one line: " << log;
    for (const std::string& name : stale)
        EXPECT_FALSE(std::filesystem::exists(dir.path(name))) << name;
    // symlink_status looks at the link itself and does not follow it, so this checks that link01
    // is still there and not merely its target.
    for (const std::string& name : kept)
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(dir.path(name)))) << name;
    std::string text;
    ASSERT_TRUE(platform::AtomicFile::read(path, text));
    EXPECT_EQ(text, "saved");

    ::testing::internal::CaptureStderr();
    EXPECT_EQ(platform::AtomicFile::removeStaleTemporaries(path, "defaults file"), 0u);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "nothing to say";
    // Its writer gone, the held one is stale too.
    ::close(held);
    // Closing the only descriptor released the lock. held01 already matched the name pattern, so
    // it is now the one file removed.
    EXPECT_EQ(platform::AtomicFile::removeStaleTemporaries(path, "defaults file"), 1u);
}

// A kit's folder of files with made-up names: every temporary no writer holds goes, in subfolders too when
// asked, and names of other patterns stay.
TEST(AtomicFileTest, StaleTemporariesOfAFolderAreRemovedWhateverTheirFile) {
    TempDir dir;
    std::filesystem::create_directories(dir.path("session_info/abc"));
    // The part between the leading dot and the last dot may be anything, dots included:
    // ".TelemetrySenderIndex.info.Zz09Ab" splits into "TelemetrySenderIndex.info" and the suffix
    // "Zz09Ab".
    const std::vector<std::string> stale{".0B1C2D3E-4F50-6172-8394-A5B6C7D8E9F0.a1B2c3",
                                         ".TelemetrySenderIndex.info.Zz09Ab", ".permissions.mpack.q1w2e3"};
    const std::string nested = "session_info/abc/.session.mpack.r4t5y6";
    // In turn: "archive" has seven characters, the second name has no leading dot, "ab-def" has a
    // hyphen, "..abcdef" has nothing between its dots, and the last one is locked below.
    const std::vector<std::string> kept{".telemetryStored12_139.archive", "TelemetrySenderIndex.info",
                                        ".a.ab-def", "..abcdef", ".held.mpack.held01"};
    for (const std::string& name : stale)
        ASSERT_TRUE(platform::AtomicFile::write(dir.path(name), std::string("half")));
    for (const std::string& name : kept)
        ASSERT_TRUE(platform::AtomicFile::write(dir.path(name), std::string("whole")));
    ASSERT_TRUE(platform::AtomicFile::write(dir.path(nested), std::string("half")));
    const int held = ::open(dir.path(".held.mpack.held01").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    EXPECT_EQ(platform::AtomicFile::removeStaleTemporariesIn(dir.path(""), "kit folder"), stale.size());
    EXPECT_TRUE(std::filesystem::exists(dir.path(nested))) << "not asked to look in subfolders";
    // The first pass already took the three at the top level, so the recursive one finds just the
    // nested file and returns 1.
    EXPECT_EQ(platform::AtomicFile::removeStaleTemporariesIn(dir.path(""), "kit folder", true), 1u);
    for (const std::string& name : stale)
        EXPECT_FALSE(std::filesystem::exists(dir.path(name))) << name;
    EXPECT_FALSE(std::filesystem::exists(dir.path(nested)));
    for (const std::string& name : kept)
        EXPECT_TRUE(std::filesystem::exists(dir.path(name))) << name;
    ::close(held);
    // A folder that does not exist is no error, just nothing removed.
    EXPECT_EQ(platform::AtomicFile::removeStaleTemporariesIn(dir.path("missing"), "kit folder", true), 0u);
}

} // namespace
