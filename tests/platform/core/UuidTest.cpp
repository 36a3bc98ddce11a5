#include "platform/core/Uuid.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

namespace {

TEST(UuidTest, VersionFourInUpperCaseAndNeverRepeated) {
    // 8-4-4-4-12 hex digits; the version nibble 4; the variant bits 10 (8, 9, A or B).
    const std::regex form("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}");
    std::set<std::string> seen;
    for (int i = 0; i < 10000; ++i) {
        const std::string id = platform::Uuid::generate();
        ASSERT_EQ(id.size(), 36u) << id;
        ASSERT_TRUE(std::regex_match(id, form)) << id;
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 10000u);
}

} // namespace
