#include "platform/core/OpenURL.h"

#include "TempDir.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// PATH set for one test and put back after it.
class ScopedPath {
public:
    explicit ScopedPath(const std::string& value) {
        if (const char* old = std::getenv("PATH"))
            _old = old;
        ::setenv("PATH", value.c_str(), 1);
    }
    ~ScopedPath() { ::setenv("PATH", _old.c_str(), 1); }

private:
    std::string _old;
};

TEST(OpenURL, OnlyPrintableHttpAndHttpsAddressesAreHandedOn) {
    struct Case {
        const char* url;
        bool opened;
    };
    const Case cases[] = {
        {"https://wakeloop.example.org/", true},
        {"http://wakeloop.example.org/news?a=1&b=2", true},
        {"https://", false},
        {"", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"HTTPS://wakeloop.example.org", false},
        {"https://wakeloop.example.org/a b", false},
        {"https://wakeloop.example.org/\n--help", false},
        {"-https://x", false},
    };
    std::vector<std::string> handed;
    platform::setURLOpener([&](const std::string& url) {
        handed.push_back(url);
        return true;
    });
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        EXPECT_EQ(platform::openURL(c.url), c.opened) << c.url;
        if (c.opened)
            expected.emplace_back(c.url);
    }
    platform::setURLOpener(nullptr);
    EXPECT_EQ(handed, expected) << "a refused address never reaches the opener";
}

// The desktop's opener, found on PATH, gets the address as its one argument and runs on its own: the call
// returns without waiting for it. Without one, nothing is started and the answer is NO.
TEST(OpenURL, TheDesktopOpenerRunsDetachedWithTheAddress) {
    TempDir dir;
    const std::string seen = dir.path("seen");
    {
        std::ofstream script(dir.path("xdg-open"));
        script << "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > " << seen << ".part && mv " << seen << ".part "
               << seen << "\n";
    }
    std::filesystem::permissions(dir.path("xdg-open"), std::filesystem::perms::owner_all);
    {
        ScopedPath path(dir.root() + ":/usr/bin:/bin");
        ASSERT_TRUE(platform::openURL("https://wakeloop.example.org/get"));
    }
    // The opener renames what it wrote into place as its last step: the file shows whole or not at all.
    while (!std::filesystem::exists(seen))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::ifstream in(seen);
    std::stringstream content;
    content << in.rdbuf();
    const std::string text = content.str();
    EXPECT_EQ(text, "1|https://wakeloop.example.org/get");

    TempDir empty;
    ScopedPath path(empty.root());
    EXPECT_FALSE(platform::openURL("https://wakeloop.example.org/get"));
}

} // namespace
