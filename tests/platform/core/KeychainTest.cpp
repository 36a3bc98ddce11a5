/*
 * Runs a keychain against a real file in a temporary folder and checks the status of each
 * operation, what a second keychain reads back from the same path, and the mode of the file.
 * Changes reach the disk during the call that makes them, so a failed write shows in that call's
 * status.
 */
#include "platform/core/Keychain.h"

#include "TempDir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using platform::Keychain;
using Status = platform::Keychain::Status;

// A file that cannot be examined gives 0, which never equals the expected 0600, so a missing file
// fails the check.
unsigned modeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0;
}

TEST(KeychainTest, ItemsFollowGenericPasswordRulesAndPersist) {
    TempDir dir;
    const std::string path = dir.path("keychain.plist");
    const platform::PropertyValue::Data token{'t', 'o', 'k'}, other{'n', 'e', 'w'};
    {
        // This keychain lives only in the inner block, so the lookups after it are answered by a
        // new object that has to read the file.
        Keychain k(path);
        EXPECT_EQ(k.add("SHR_AUTH_Twitter", "alice", token), Status::Success);
        EXPECT_EQ(k.add("SHR_AUTH_Twitter", "alice", other), Status::DuplicateItem);
        EXPECT_EQ(k.update("SHR_AUTH_Twitter", "bob", other), Status::ItemNotFound);
        EXPECT_EQ(k.set("SHR_AUTH_Twitter", "bob", other), Status::Success);
        EXPECT_EQ(k.add("", "x", token), Status::Param);
        EXPECT_EQ(k.remove("Telemetry", "x"), Status::ItemNotFound);
    }
    Keychain k(path);
    EXPECT_EQ(k.find("SHR_AUTH_Twitter", "alice"), token);
    EXPECT_EQ(k.accounts("SHR_AUTH_Twitter"), (std::vector<std::string>{"alice", "bob"}));
    EXPECT_EQ(k.remove("SHR_AUTH_Twitter", "alice"), Status::Success);
    EXPECT_FALSE(k.find("SHR_AUTH_Twitter", "alice"));
}

TEST(KeychainTest, TheFileIsOnlyEverReadableByThePlayer) {
    TempDir dir;
    const std::string path = dir.path("keychain.plist");
    // The umask belongs to the whole process and is put back at the end. With 0 it removes no
    // permission bits, so 0600 has to come from the keychain itself.
    const mode_t saved = ::umask(0); // the most permissive environment
    Keychain k(path);
    EXPECT_EQ(k.add("svc", "acct", {1}), Status::Success);
    EXPECT_EQ(modeOf(path), 0600u);
    ::chmod(path.c_str(), 0644); // loosened by someone else: the next write tightens it
    EXPECT_EQ(k.update("svc", "acct", {2}), Status::Success);
    EXPECT_EQ(modeOf(path), 0600u);
    ::umask(saved);
}

TEST(KeychainTest, AFailedWriteChangesNothing) {
    TempDir dir;
    const std::string path = dir.path("keychain.plist");
    Keychain k(path);
    // The file's place is then taken by a folder, so no write can succeed.
    std::filesystem::create_directory(path);
    // A folder with something in it cannot be removed as an empty one, so the path stays blocked.
    std::filesystem::create_directory(path + "/inside");
    EXPECT_EQ(k.add("svc", "acct", {1}), Status::IOError);
    EXPECT_FALSE(k.find("svc", "acct")) << "memory stays as the file is";
}

} // namespace
