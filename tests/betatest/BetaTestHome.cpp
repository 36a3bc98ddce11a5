// Gives the test process private XDG folders (data, cache, state, config), so that the component's cache
// folder, the device identifier's slots and the defaults never meet another test process's.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

class BetaTestHome : public ::testing::Environment {
public:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "wakeloop-beta-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        _root = pattern;
        for (const char* kind : {"DATA", "CACHE", "STATE", "CONFIG"})
            ::setenv((std::string("XDG_") + kind + "_HOME").c_str(), (_root + "/" + kind).c_str(), 1);
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(_root, ec);
    }

private:
    std::string _root;
};

::testing::Environment* const betaTestHome = ::testing::AddGlobalTestEnvironment(new BetaTestHome);

} // namespace
