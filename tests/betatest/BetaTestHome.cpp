// Gives the test process private XDG folders (data, cache, state, config), so that the component's cache
// folder, the device identifier's slots and the defaults never meet another test process's; and puts the
// component back as a fresh install finds it around every test, since all of them share one process.
#include "ForkedChild.h"
#include "betatest/BetaKit.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

class BetaTestHome : public ::testing::Environment {
public:
    static constexpr const char* kVariable = "WAKELOOP_TEST_BETA_HOME";

    void SetUp() override {
        // A case started in a fresh process works in its parent's folders, as the parent set them for it.
        if (std::getenv(kVariable))
            return;
        std::string pattern = (std::filesystem::temp_directory_path() / "wakeloop-beta-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        _root = pattern;
        ::setenv(kVariable, _root.c_str(), 1);
        for (const char* kind : {"DATA", "CACHE", "STATE", "CONFIG"})
            ::setenv((std::string("XDG_") + kind + "_HOME").c_str(), (_root + "/" + kind).c_str(), 1);
    }
    void TearDown() override {
        if (_root.empty())
            return;
        std::error_code ec;
        std::filesystem::remove_all(_root, ec);
    }

private:
    std::string _root;
};

// Before a test, whatever ran earlier in the process is gone; after it, nothing of the test's work goes on
// between tests. A fresh process is new already, and its parent's folder is not its to empty.
class FreshComponentAroundEachTest : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { reset(); }
    void OnTestEnd(const ::testing::TestInfo&) override { reset(); }
    static void reset() {
        if (!std::getenv(kFreshCaseVariable))
            BetaKit::_testReset();
    }
};

::testing::Environment* const betaTestHome = ::testing::AddGlobalTestEnvironment(new BetaTestHome);

const bool freshComponent = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshComponentAroundEachTest);
    return true;
}();

} // namespace
