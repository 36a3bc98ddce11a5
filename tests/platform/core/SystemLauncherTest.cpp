/*
 * Checks starting programs found through PATH, first with a real process and then with a fake in
 * its place. The first test writes a small shell script into a temporary directory at the head of
 * PATH, starts it, and learns from a file what arguments it was given. PATH and the fake are both
 * shared by the whole process, so each test puts back what it changed once it is done with it.
 */
#include "platform/core/SystemLauncher.h"

#include "TempDir.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <thread>

namespace {

using platform::SystemLauncher;

// What the program wrote to `path`, once it has: it renames the file into place as its last step, so the
// file shows whole or not at all.
std::string waitForFile(const std::string& path) {
    // Ends only when the file appears, so call it only after a start that succeeded.
    while (!std::filesystem::exists(path))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::ifstream in(path);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

// The program gets each argument as it stands: nothing a shell would read in one (quotes, "$(...)", a
// line break, a leading dash) does anything.
TEST(SystemLauncher, TheProgramOnPathGetsItsArgumentsVerbatim) {
    TempDir dir;
    const std::string seen = dir.path("seen");
    {
        // The block closes the stream, so the script is written out in full, and no longer open
        // for writing, before it is started.
        std::ofstream script(dir.path("mailer"));
        // The brackets show where each argument begins and ends: one split at a space or line
        // break would show as two pairs.
        script << "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]' \"$a\"; done > " << seen << ".part && mv "
               << seen << ".part " << seen << "\n";
    }
    std::filesystem::permissions(dir.path("mailer"), std::filesystem::perms::owner_all);
    // Has the right place and name but no execute permission, so the lookup must check more than
    // that a file exists.
    std::ofstream(dir.path("plain")) << "not a program";
    // A copy, since setenv may invalidate what getenv returned. The new PATH has an empty entry
    // between its two colons, and keeps the system's directories because the script calls mv.
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", (dir.root() + "::/usr/bin:/bin").c_str(), 1);

    EXPECT_TRUE(SystemLauncher::isOnPath("mailer"));
    EXPECT_FALSE(SystemLauncher::isOnPath("plain")) << "not executable";
    EXPECT_FALSE(SystemLauncher::isOnPath("nothing-of-that-name"));
    EXPECT_EQ(SystemLauncher::findOnPath(dir.path("mailer")), dir.path("mailer"))
        << "a path is taken as it is";
    ASSERT_TRUE(SystemLauncher::start({"mailer", "--subject", "a \"b\" $(touch x)\nTo: c", "-x y"}));
    EXPECT_FALSE(SystemLauncher::start({"nothing-of-that-name"}));
    EXPECT_FALSE(SystemLauncher::start({}));
    ::setenv("PATH", oldPath.c_str(), 1);

    EXPECT_EQ(waitForFile(seen), "[--subject][a \"b\" $(touch x)\nTo: c][-x y]");
    // A shell that expanded "$(touch x)" would have left this file in its working directory.
    EXPECT_FALSE(std::filesystem::exists("x"));
}

TEST(SystemLauncher, AFakeAnswersForTheDesktop) {
    std::vector<SystemLauncher::Arguments> started;
    // The lambda holds `started` by reference, so the fake must be replaced before this test
    // returns.
    SystemLauncher::setFake({.start =
                                 [&](const SystemLauncher::Arguments& arguments) {
                                     started.push_back(arguments);
                                     return arguments.front() == "xdg-email";
                                 },
                             .isOnPath = [](std::string_view program) { return program == "xdg-email"; }});
    EXPECT_TRUE(SystemLauncher::isOnPath("xdg-email"));
    EXPECT_FALSE(SystemLauncher::isOnPath("sh"));
    EXPECT_TRUE(SystemLauncher::start({"xdg-email", "--attach", "/tmp/m.eml"}));
    EXPECT_FALSE(SystemLauncher::start({"xdg-open", "https://example.com"}));
    // The refused call counts too: the fake sees both, and its return value becomes the result of
    // start().
    EXPECT_EQ(started.size(), 2u);
    SystemLauncher::setFake({});
    EXPECT_FALSE(SystemLauncher::isOnPath("xdg-email")) << "an empty fake answers no";
    SystemLauncher::clearFake();
    EXPECT_TRUE(SystemLauncher::isOnPath("sh"));
}

} // namespace
