/*
 * Checks what becomes of text that is not UTF-8 in a property list. mendedText() is tried on its
 * own first; then damaged files, binary and XML, are parsed, written and parsed again, and the
 * second read must equal the first with nothing logged. The damaged binary files are made by
 * patching the bytes of a valid one, the XML ones as plain strings.
 */
#include "platform/core/PlistCodec.h"

#include "platform/core/PlistFile.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using platform::PlistCodec;
using platform::PropertyValue;

const std::string kFFFD = "\xEF\xBF\xBD";

// A view that owns nothing: the string has to outlive the span.
std::span<const std::uint8_t> bytesOf(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The binary form of `content`, with byte strings swapped afterwards: the writer itself takes UTF-8 only.
std::string binaryWith(const PropertyValue::Dictionary& content,
                       const std::vector<std::pair<std::string, std::string>>& swaps) {
    const auto bytes = PropertyValue(content).toBinaryPlist();
    EXPECT_TRUE(bytes);
    std::string text = bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
    // Swaps have to keep the length, as "cafX" and "caf\xE9" are both 4 bytes: a binary plist
    // stores string lengths and object offsets, which a longer or shorter text would leave wrong.
    // Just the first match is replaced, so the placeholder must not occur earlier in the file.
    for (const auto& [from, to] : swaps) {
        const std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos)
            text.replace(at, from.size(), to);
    }
    return text;
}

// The header claims UTF-8 even when the body holds a lone \xE9, which is the contradiction the XML
// case needs.
std::string xml(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + body +
           "</dict></plist>";
}

} // namespace

// One byte per replacement, as the labels draw text: each byte that starts no UTF-8 sequence, and each NUL.
TEST(PlistCodecTest, MendedTextReplacesEachByteThatIsNotText) {
    // The count follows bytes, not characters: \xED\xA0\x80 would be the surrogate U+D800 and
    // gives three replacements, and \xE2\x80, the start of a three-byte sequence, gives two.
    const std::pair<std::string, std::string> cases[] = {
        {"caf\xC3\xA9 \xF0\x9F\x9A\xA4", "caf\xC3\xA9 \xF0\x9F\x9A\xA4"}, // UTF-8 stays
        {"caf\xE9", "caf" + kFFFD},                                       // Latin-1
        {std::string("a\0b", 3), "a" + kFFFD + "b"},                      // NUL
        {"\xE2\x80", kFFFD + kFFFD},                                      // cut short
        {"\xC0\xAF", kFFFD + kFFFD},                                      // overlong
        {"\xED\xA0\x80", kFFFD + kFFFD + kFFFD},                          // a surrogate
        {"\xF4\x90\x80\x80", kFFFD + kFFFD + kFFFD + kFFFD},              // past the last plane
    };
    for (const auto& [text, mended] : cases) {
        EXPECT_EQ(PlistCodec::mendedText(text), mended);
        EXPECT_TRUE(PlistCodec::isText(PlistCodec::mendedText(text)));
    }
}

// Whatever the reader hands out, binary or XML, in values or keys at any depth, the writer writes back and
// the reader reads the same again; the read names the file and the first key in one log line.
TEST(PlistCodecTest, TextThatIsNotUtf8ReadsAsReplacementAndWritesBack) {
    const std::string latin1 = "caf\xE9", mended = "caf" + kFFFD;
    // The é makes the writer store "é!" as big-endian UTF-16, bytes 00 E9 00 21, so the swap can
    // turn one unit into D800. That unit gives one replacement, while &#xD800; in XML gives three,
    // one for each byte of its UTF-8 form ED A0 80. Paths in `firstKey` join keys and array
    // indices: "a/b/1" is the second element of the array under b in a.
    const struct {
        const char* what;
        std::string bytes;
        PropertyValue::Dictionary expected;
        const char* firstKey;
    } cases[] = {
        {"binary value", binaryWith({{"name", "cafX"}}, {{"cafX", latin1}}), {{"name", mended}}, "\"name\""},
        {"binary key",
         binaryWith({{"cafX", 1}, {"gold", 2}}, {{"cafX", latin1}}),
         {{mended, 1}, {"gold", 2}},
         "\"caf\xEF\xBF\xBD\""},
        {"binary, nested",
         binaryWith({{"a", PropertyValue::Dictionary{{"b", PropertyValue::Array{"x", "cafX"}}}}},
                    {{"cafX", latin1}}),
         {{"a", PropertyValue::Dictionary{{"b", PropertyValue::Array{"x", mended}}}}},
         "\"a/b/1\""},
        {"binary, NUL",
         binaryWith({{"name", "aXb"}}, {{"aXb", std::string("a\0b", 3)}}),
         {{"name", "a" + kFFFD + "b"}},
         "\"name\""},
        {"UTF-16, lone surrogate",
         binaryWith({{"name", "\xC3\xA9!"}}, {{std::string("\0\xE9\0!", 4), std::string("\xD8\0\0!", 4)}}),
         {{"name", kFFFD + "!"}},
         "\"name\""},
        {"UTF-16, NUL",
         binaryWith({{"name", "\xC3\xA9!"}}, {{std::string("\0\xE9\0!", 4), std::string("\0\0\0!", 4)}}),
         {{"name", kFFFD + "!"}},
         "\"name\""},
        {"XML",
         xml("<key>" + latin1 + "</key><array><string>" + latin1 + "</string></array>"),
         {{mended, PropertyValue::Array{mended}}},
         "\"caf\xEF\xBF\xBD/0\""},
        {"XML, surrogate escape",
         xml("<key>name</key><string>a&#xD800;</string>"),
         {{"name", "a" + kFFFD + kFFFD + kFFFD}},
         "\"name\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        ::testing::internal::CaptureStderr();
        const auto read = platform::PlistFile::parse(bytesOf(c.bytes), &error, "save file /home/a.plist");
        const std::string log = ::testing::internal::GetCapturedStderr();
        ASSERT_TRUE(read) << error;
        EXPECT_EQ(PropertyValue(*read), PropertyValue(c.expected));
        EXPECT_NE(log.find("save file /home/a.plist: "), std::string::npos) << log;
        EXPECT_NE(log.find(std::string("first under ") + c.firstKey), std::string::npos) << log;
        // The first newline being the last character proves there is a single line, even though
        // the XML case mends both a key and a value.
        EXPECT_EQ(log.find('\n'), log.size() - 1) << "one line: " << log;

        const auto written = PropertyValue(*read).toBinaryPlist(&error);
        ASSERT_TRUE(written) << error;
        ::testing::internal::CaptureStderr();
        const auto again = platform::PlistFile::parse(*written, &error);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "nothing left to mend";
        ASSERT_TRUE(again) << error;
        EXPECT_EQ(*again, *read);
    }
}
