/*
 * Checks the conversion between UTF-8 and UTF-32 with a table of byte strings and the code points
 * expected from them. Malformed input does not fail: each bad byte becomes one U+FFFD.
 */
#include "engine/core/text/VLUnicode.h"

#include <gtest/gtest.h>

namespace {

TEST(VLUnicodeTest, DecodesUTF8AndReplacesWhatIsMalformedByteByByte) {
    struct Case {
        const char* bytes;
        std::u32string expected;
    };
    const Case cases[] = {
        {"Gold 120", U"Gold 120"},
        {"\xC3\xA9t\xC3\xA9", U"\u00E9t\u00E9"},
        {"\xE2\x80\xA6", U"\u2026"},
        {"\xF0\x9F\x9A\xA4", U"\U0001F6A4"},
        {"a\xFFz", U"a\uFFFDz"},                           // never a lead byte
        {"\xE2\x80", U"\uFFFD\uFFFD"},                     // cut short
        {"\xC0\xAF", U"\uFFFD\uFFFD"},                     // overlong slash
        {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},           // a surrogate
        {"\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"}, // past the last plane
    };
    for (const Case& c : cases) {
        EXPECT_EQ(vlUTF8ToUTF32(c.bytes), c.expected) << c.bytes;
        // Replaced bytes cannot be recovered, since U+FFFD encodes as its own three bytes, so only
        // intact strings are converted back.
        if (c.expected.find(U'\uFFFD') == std::u32string::npos) {
            EXPECT_EQ(vlUTF32ToUTF8(c.expected), c.bytes) << "round trip";
        }
    }
    // The overload that fills a given string must replace the old contents, not append to them or
    // leave a tail.
    std::u32string reused = U"something long already in here";
    vlUTF8ToUTF32("ab", reused);
    EXPECT_EQ(reused, U"ab");
}

} // namespace
