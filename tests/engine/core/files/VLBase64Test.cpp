#include "engine/core/files/VLBase64.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

std::string decode(const std::string& text, bool* ok = nullptr) {
    std::vector<std::uint8_t> out;
    const std::size_t n = vlBase64Decode(text.data(), text.size(), out);
    if (ok)
        *ok = n > 0 || text.empty() || text == "=";
    return std::string(out.begin(), out.end());
}

TEST(VLBase64Test, DecodesGroupsPaddingAndSkipsForeignCharacters) {
    struct Case {
        const char* text;
        const char* bytes;
    } cases[] = {
        {"TWFu", "Man"},
        {"TWE=", "Ma"},    // three characters and "=": two bytes
        {"TQ==", "M"},     // two characters and "=": one byte
        {"TW\nFu", "Man"}, // a line break inside changes nothing
        {"  T W F u  ", "Man"},
        {"TWFu=ignored", "Man"}, // "=" ends the data
        {"TWE", "Ma"},           // the same without padding
        {"TQ", "M"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decode(c.text), c.bytes) << c.text;
}

TEST(VLBase64Test, OneLoneCharacterIsAnErrorAndGivesNothing) {
    for (const char* text : {"T=", "TWFuT=", "T"}) {
        std::vector<std::uint8_t> out{1, 2, 3};
        EXPECT_EQ(vlBase64Decode(text, std::strlen(text), out), 0u) << text;
        EXPECT_TRUE(out.empty()) << text;
    }
}

TEST(VLBase64Test, DecodeIntoReportsTheLength) {
    const std::string text = "AAECAwQF"; // 0..5
    std::vector<std::uint8_t> buffer(text.size() * 3 / 4 + 1);
    std::size_t length = 99;
    EXPECT_EQ(vlBase64DecodeInto(text.data(), text.size(), buffer.data(), length), 0);
    ASSERT_EQ(length, 6u);
    for (std::uint8_t i = 0; i < 6; ++i)
        EXPECT_EQ(buffer[i], i);
}

} // namespace
