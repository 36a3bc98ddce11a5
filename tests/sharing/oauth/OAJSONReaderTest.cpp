/*
 * Reads JSON texts into property values and checks both the values and the refusals. Accepted
 * texts are looked up by member name and index; refused ones must yield no value and leave a
 * message in the error string.
 */
#include "sharing/oauth/OAJSONReader.h"

#include <gtest/gtest.h>

namespace {

using platform::PropertyValue;

TEST(OAJSONReaderTest, ReadsObjectsArraysAndScalars) {
    const auto value = OAJSONReader::read(
        R"({"user":{"name":"Ana","url":null,"ids":[1,-2,18446744073709551615,2.5]},"ok":true,"e":"\ud83d\ude00"})");
    ASSERT_TRUE(value);
    EXPECT_EQ((*value)["user"]["name"], PropertyValue("Ana"));
    EXPECT_TRUE((*value)["user"]["url"].isNull());
    EXPECT_EQ((*value)["user"].dictionary()->count("url"), 1u) << "a null member is kept as null";
    EXPECT_EQ((*value)["user"]["ids"][1], PropertyValue(-2));
    // This number is 2^64 - 1, too large for a signed 64-bit integer, and is read as a real.
    EXPECT_EQ((*value)["user"]["ids"][2].type(), PropertyValue::Type::Real);
    EXPECT_EQ((*value)["user"]["ids"][3], PropertyValue(2.5));
    EXPECT_EQ((*value)["ok"], PropertyValue(true));
    EXPECT_EQ((*value)["e"], PropertyValue("\xF0\x9F\x98\x80")) << "a surrogate pair is one character";
}

TEST(OAJSONReaderTest, RefusesWhatIsNotOneSmallJsonText) {
    // 64 nested arrays are the deepest accepted; one more level is refused.
    std::string deepest = std::string(64, '[') + std::string(64, ']');
    EXPECT_TRUE(OAJSONReader::read(deepest));
    const std::string tooDeep = std::string(65, '[') + std::string(65, ']');
    const std::string cases[] = {
        tooDeep,     R"({"a":1} x)", R"({"a":1}{})", "",     "{",
        R"({"a":})", "\"\xC3\"",     R"("\ud83d")",  "[1,]", "nul",
    };
    for (const std::string& text : cases) {
        std::string error;
        EXPECT_FALSE(OAJSONReader::read(text, &error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
}

} // namespace
