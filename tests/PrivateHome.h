#pragma once

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

// Gives the test process a home of its own for saved data, state, the cache (the crash reporter's reports
// among it) and the cloud store, so that tests that write the defaults file or a pending crash report never
// meet another process's, in test programs run side by side. Include it in one source file of a test
// program.
// A death test's child inherits the folder (it is passed on in the environment), so the parent can read
// what the child wrote.
class PrivateHome : public ::testing::Environment {
public:
    static constexpr const char* kVariable = "WAKELOOP_TEST_PRIVATE_HOME";

    void SetUp() override {
        const char* inherited = std::getenv(kVariable);
        std::string root = inherited ? inherited : std::string();
        if (root.empty()) {
            std::string pattern = (std::filesystem::temp_directory_path() / "wakeloop-home-XXXXXX").string();
            root = ::mkdtemp(pattern.data()) ? pattern : std::string();
            ASSERT_FALSE(root.empty()) << "no private home folder";
            ::setenv(kVariable, root.c_str(), 1);
            _owned = true;
        }
        _root = root;
        ::setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
        ::setenv("XDG_STATE_HOME", (root + "/state").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (root + "/cache").c_str(), 1);
    }
    void TearDown() override {
        if (!_owned)
            return;
        std::error_code ec;
        std::filesystem::remove_all(_root, ec);
    }

    static std::string root() {
        const char* r = std::getenv(kVariable);
        return r ? r : "";
    }

private:
    std::string _root;
    bool _owned = false;
};

// Registered before main runs, so that the folder exists before any test reaches the defaults.
inline ::testing::Environment* const privateHomeEnvironment =
    ::testing::AddGlobalTestEnvironment(new PrivateHome);
