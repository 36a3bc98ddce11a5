#include "platform/core/SharedLibrary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using platform::SharedLibrary;

// libm is on every machine that runs the game; its cos is the one the program already calls.
TEST(SharedLibraryTest, BindsTheCallsOfALibraryOpenedByName) {
    SharedLibrary library("libm.so.6", "a test");
    double (*cosine)(double) = nullptr;
    library.bind(cosine, "cos");
    ASSERT_NE(cosine, nullptr);
    EXPECT_TRUE(library.complete());
    EXPECT_DOUBLE_EQ(cosine(0.5), std::cos(0.5));
}

// Whatever is missing leaves the call null and the library incomplete, so that its user refuses to run on it
// instead of calling through null.
TEST(SharedLibraryTest, AMissingLibraryOrCallLeavesItIncomplete) {
    struct Case {
        const char* soname;
        const char* call;
    };
    for (const Case c : {Case{"libwakeloop-none.so.1", "cos"}, Case{"libm.so.6", "wakeloop_no_such_call"}}) {
        SCOPED_TRACE(std::string(c.soname) + " " + c.call);
        SharedLibrary library(c.soname, "a test");
        double (*call)(double) = &std::cos;
        library.bind(call, c.call);
        EXPECT_EQ(call, nullptr);
        EXPECT_FALSE(library.complete());
    }
}

} // namespace
