/*
 * Builds small PlistValue trees and compares the XML that PlistWriter::write makes of them,
 * calling escape and base64 directly as well. The first test spells out a whole document; later
 * ones use between to cut a single element's text out of the output. Refused input is checked at
 * two stages, since some values are turned down when built and others only when written.
 */
#include "tools/assetgen/draw/PlistWriter.h"
#include "tools/assetgen/draw/PlistValue.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

using assetgen::PlistValue;
using assetgen::PlistWriter;

namespace {

const std::string kHeader = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                            "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                            "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                            "<plist version=\"1.0\">\n";

// Takes the first `open` and the first `close` after it, so it suits documents with one such
// element. A missing opening tag gives a marker that equals no expected value; a missing closing
// tag makes the count huge, and substr returns the rest of the text.
std::string between(const std::string& text, const std::string& open, const std::string& close) {
    const auto from = text.find(open);
    if (from == std::string::npos)
        return "<missing>";
    const auto start = from + open.size();
    return text.substr(start, text.find(close, start) - start);
}

} // namespace

TEST(PlistWriter, WritesEveryKindInInsertionOrder) {
    PlistValue root;
    // set returns a reference to the stored value, so the calls below fill the dictionary inside
    // root, not a copy. Each reference is used before its parent gets another key.
    PlistValue& frames = root.set("frames", PlistValue::dict());
    PlistValue& frame = frames.set("boat<1>.png", PlistValue::dict());
    frame.setString("frame", "{{0,0},{64,32}}");
    frame.setBoolean("rotated", false);
    root.set("empty", PlistValue::array());
    PlistValue& list = root.set("list", PlistValue::array());
    list.append(PlistValue::integer(-42));
    list.append(PlistValue::real(0.5));
    list.append(PlistValue::boolean(true));
    list.append(PlistValue::dict());
    // Three bytes split into the sextets 21, 52, 45 and 12, which gives V0tM without padding.
    root.set("blob", PlistValue::data({'W', 'K', 'L'}));
    root.setInteger("format", 2);

    EXPECT_EQ(PlistWriter::write(root), kHeader + "<dict>\n"
                                                  "\t<key>frames</key>\n"
                                                  "\t<dict>\n"
                                                  "\t\t<key>boat&lt;1&gt;.png</key>\n"
                                                  "\t\t<dict>\n"
                                                  "\t\t\t<key>frame</key>\n"
                                                  "\t\t\t<string>{{0,0},{64,32}}</string>\n"
                                                  "\t\t\t<key>rotated</key>\n"
                                                  "\t\t\t<false/>\n"
                                                  "\t\t</dict>\n"
                                                  "\t</dict>\n"
                                                  "\t<key>empty</key>\n"
                                                  "\t<array/>\n"
                                                  "\t<key>list</key>\n"
                                                  "\t<array>\n"
                                                  "\t\t<integer>-42</integer>\n"
                                                  "\t\t<real>0.5</real>\n"
                                                  "\t\t<true/>\n"
                                                  "\t\t<dict/>\n"
                                                  "\t</array>\n"
                                                  "\t<key>blob</key>\n"
                                                  "\t<data>V0tM</data>\n"
                                                  "\t<key>format</key>\n"
                                                  "\t<integer>2</integer>\n"
                                                  "</dict>\n"
                                                  "</plist>\n");
}

TEST(PlistWriter, ReplacingAKeyKeepsItsPlace) {
    PlistValue root;
    root.setInteger("z", 1);
    root.setInteger("a", 2);
    root.setInteger("m", 3);
    // The new value also changes the kind, from integer to string, while the key stays second.
    root.setString("a", "again");
    EXPECT_EQ(root.keys(), (std::vector<std::string>{"z", "a", "m"}));
    ASSERT_NE(root.find("a"), nullptr);
    EXPECT_EQ(root.find("a")->asString(), "again");
    EXPECT_EQ(root.find("b"), nullptr);
    const std::string xml = PlistWriter::write(root);
    EXPECT_LT(xml.find("<key>z</key>"), xml.find("<key>a</key>"));
    EXPECT_LT(xml.find("<key>a</key>"), xml.find("<key>m</key>"));
}

TEST(PlistWriter, EscapesMarkupInStringsAndKeys) {
    // Input counts as plain text, so an entity already in it is escaped again: "&amp;" becomes
    // "&amp;amp;" and reads back as it was. Quotes stay as they are because the text stands
    // between tags, never in an attribute.
    const std::pair<std::string, std::string> cases[] = {
        {"plain", "plain"},
        {"fish & chips", "fish &amp; chips"},
        {"<dict>", "&lt;dict&gt;"},
        {"&amp;", "&amp;amp;"},
        {"a]]>b", "a]]&gt;b"},
        {"tab\tline\nend\r", "tab\tline\nend\r"},
        {"Über \"quotes\" 'n' ñ", "Über \"quotes\" 'n' ñ"},
        {"", ""},
    };
    for (const auto& [raw, escaped] : cases) {
        EXPECT_EQ(PlistWriter::escape(raw), escaped);
        PlistValue root;
        // One text serves as key and value, so both paths through the writer are held to the same
        // escaping.
        root.setString(raw, raw);
        const std::string xml = PlistWriter::write(root);
        EXPECT_EQ(between(xml, "<key>", "</key>"), escaped);
        EXPECT_EQ(between(xml, "<string>", "</string>"), escaped);
    }
}

TEST(PlistWriter, RefusesWhatXmlCannotCarry) {
    PlistValue text;
    // \a is the control character 0x07, which XML 1.0 does not allow even as a character
    // reference.
    text.setString("bell", "ding\a");
    EXPECT_THROW(PlistWriter::write(text), std::invalid_argument);
    PlistValue key;
    // The explicit length of 7 keeps the NUL inside the key; built from the bare literal, the
    // string would end at "nul".
    key.setInteger(std::string("nul\0key", 7), 1);
    EXPECT_THROW(PlistWriter::write(key), std::invalid_argument);
    // Non-finite numbers are refused when the value is made, before there is anything to write.
    EXPECT_THROW(PlistValue::real(std::numeric_limits<double>::quiet_NaN()), std::invalid_argument);
    EXPECT_THROW(PlistValue::real(-std::numeric_limits<double>::infinity()), std::invalid_argument);
    EXPECT_THROW(PlistValue::array().set("k", PlistValue::integer(1)), std::logic_error);
    EXPECT_THROW(PlistValue::dict().append(PlistValue::integer(1)), std::logic_error);
}

TEST(PlistWriter, Base64MatchesTheStandardVectors) {
    auto encode = [](std::string_view s) {
        return PlistWriter::base64(std::vector<std::uint8_t>(s.begin(), s.end()));
    };
    // One leftover byte gives two characters and "==", two give three characters and "=", and full
    // groups of three need no padding.
    EXPECT_EQ(encode(""), "");
    EXPECT_EQ(encode("f"), "Zg==");
    EXPECT_EQ(encode("fo"), "Zm8=");
    EXPECT_EQ(encode("foo"), "Zm9v");
    EXPECT_EQ(encode("foob"), "Zm9vYg==");
    EXPECT_EQ(encode("fooba"), "Zm9vYmE=");
    EXPECT_EQ(encode("foobar"), "Zm9vYmFy");
    // High bytes must not sign-extend into neighbouring sextets.
    EXPECT_EQ(PlistWriter::base64(std::vector<std::uint8_t>{0xff, 0xfe, 0x80, 0x00, 0xfb}), "//6AAPs=");
}

TEST(PlistWriter, RealsAndIntegersReadBackExactly) {
    for (const double v : {0.1, 1.0 / 3.0, -2.5e-7, 1e300, 2.0, -0.0}) {
        PlistValue root;
        root.setReal("v", v);
        const std::string text = between(PlistWriter::write(root), "<real>", "</real>");
        double back = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), back);
        EXPECT_EQ(ec, std::errc()) << text;
        // from_chars stops at the first character it cannot use, so the end must be checked to
        // rule out trailing text.
        EXPECT_EQ(end, text.data() + text.size()) << text;
        EXPECT_EQ(back, v) << text;
        // -0.0 == 0.0 is true, so the comparison above would not notice a lost sign.
        EXPECT_EQ(std::signbit(back), std::signbit(v)) << text;
    }
    PlistValue root;
    // The minimum has no positive counterpart in 64 bits, so a writer that negated it before
    // printing digits would overflow.
    root.setInteger("min", std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(between(PlistWriter::write(root), "<integer>", "</integer>"), "-9223372036854775808");
}
