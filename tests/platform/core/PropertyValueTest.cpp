/*
 * Tests the loosely typed value behind property lists, and two small neighbours: translated texts
 * and seeded random numbers. Values are read as types they may not hold, then written to binary
 * property lists and read back, with damaged input built by hand to reach the reader's refusals.
 * The localization test stores its table through the same binary writer, and the random test runs
 * two equally seeded sources in step.
 */
#include "platform/core/PropertyValue.h"
#include "platform/core/Localization.h"
#include "platform/core/Random.h"

#include "TempDir.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/CompilerWarnings.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

using platform::PropertyValue;

TEST(PropertyValueTest, LenientReadsNeverMisbehave) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The conversions are independent of one another: "YES" is true yet reads as 0, and " 3.5"
    // skips its leading space, giving 3 as an integer and 3.5 as a double. Fractions are cut
    // towards zero, so -2.9 becomes -2, not -3.
    const struct {
        PropertyValue value;
        bool asBool;
        std::int64_t asInteger;
        double asDouble;
    } cases[] = {
        {PropertyValue(), false, 0, 0},
        {true, true, 1, 1},
        {-7, true, -7, -7},
        {2.9, true, 2, 2.9},
        {-2.9, true, -2, -2.9},
        {1e300, true, std::numeric_limits<std::int64_t>::max(), 1e300}, // saturates, no overflow
        {-1e300, true, std::numeric_limits<std::int64_t>::min(), -1e300},
        {"YES", true, 0, 0},
        {"42", true, 42, 42},
        {" 3.5", true, 3, 3.5},
        {"garbage", false, 0, 0},
        {PropertyValue::Data{1}, false, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.value.toBool(), c.asBool) << c.value.toString();
        EXPECT_EQ(c.value.toInteger(), c.asInteger) << c.value.toString();
        EXPECT_DOUBLE_EQ(c.value.toDouble(), c.asDouble) << c.value.toString();
    }
    EXPECT_EQ(PropertyValue(nan).toInteger(), 0);
    EXPECT_FALSE(PropertyValue(nan).toBool());
}

TEST(PropertyValueTest, PropertyListsRoundTripAndHostileOnesAreRefused) {
    // These sit at the edges of the format: both ends of the 64-bit range, a key with a character
    // beyond the 16-bit plane, and empty containers that must come back as their own type rather
    // than null.
    const PropertyValue value = PropertyValue::Dictionary{{"min", std::numeric_limits<std::int64_t>::min()},
                                                          {"max", std::numeric_limits<std::int64_t>::max()},
                                                          {"unicode \xF0\x9F\x9A\xA4", "\xE6\xB3\xA2"},
                                                          {"empty", PropertyValue::Array{}},
                                                          {"data", PropertyValue::Data{}},
                                                          {"real", -0.5}};
    auto bytes = value.toBinaryPlist();
    ASSERT_TRUE(bytes);
    EXPECT_EQ(PropertyValue::fromPlist(*bytes), value);

    // Nesting deeper than any save needs is refused rather than recursed into.
    std::string deep;
    for (int i = 0; i < 5000; ++i)
        deep += "<array>";
    deep = "<?xml version=\"1.0\"?><plist version=\"1.0\">" + deep;
    std::string error;
    EXPECT_FALSE(PropertyValue::fromPlist(
        std::span(reinterpret_cast<const std::uint8_t*>(deep.data()), deep.size()), &error));
    EXPECT_FALSE(PropertyValue(PropertyValue::Array{PropertyValue()}).toBinaryPlist(&error))
        << "null cannot be stored";

    // Binary files built by hand: a dictionary keyed by a number, and an array that contains itself.
    const auto binary = [](std::vector<std::uint8_t> objects, std::vector<std::uint8_t> offsets) {
        std::vector<std::uint8_t> bytes = {'b', 'p', 'l', 'i', 's', 't', '0', '0'};
        // GCC sees the growth past the eight magic bytes as a write out of their bounds.
        WKL_GCC_BOUNDS_FALSE_ALARM_BEGIN
        bytes.insert(bytes.end(), objects.begin(), objects.end());
        WKL_GCC_BOUNDS_FALSE_ALARM_END
        const auto table = static_cast<std::uint8_t>(bytes.size());
        bytes.insert(bytes.end(), offsets.begin(), offsets.end());
        // The trailer gives one byte each to offsets and object references, then the object count,
        // the top object (0) and the start of the offset table. With six object bytes after the
        // magic, the table starts at 8 + 6 = 14.
        const std::uint8_t trailer[32] = {
            0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, static_cast<std::uint8_t>(offsets.size()),
            0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, table};
        bytes.insert(bytes.end(), trailer, trailer + 32);
        return bytes;
    };
    // In the first, 0xD1 at offset 8 is a dictionary of one pair whose key is object 1 and value
    // object 2; object 1, at 11, is the integer 5, and object 2, at 13, is true. In the second,
    // 0xA1 is an array of one element that refers to object 0, the array itself, so following it
    // blindly would never end.
    for (const auto& hostile : {binary({0xD1, 1, 2, 0x10, 5, 0x09}, {8, 11, 13}), binary({0xA1, 0}, {8})}) {
        EXPECT_FALSE(PropertyValue::fromPlist(hostile, &error));
        EXPECT_NE(error.find("damaged"), std::string::npos) << error;
    }
    // 0x51 is a one-character string and takes two bytes like the integer it replaces, so the
    // offsets stay valid and only the key's type differs from the refused file.
    EXPECT_EQ(PropertyValue::fromPlist(binary({0xD1, 1, 2, 0x51, 'k', 0x09}, {8, 11, 13})),
              PropertyValue(PropertyValue::Dictionary{{"k", true}}))
        << "the same shape with a string key reads";
}

TEST(LocalizationTest, TextsAreTheirOwnKeysUnlessATableSaysOtherwise) {
    TempDir dir;
    const std::string path = dir.path("Localizable.plist");
    ASSERT_TRUE(platform::AtomicFile::write(
        path, *PropertyValue(PropertyValue::Dictionary{{"Touch to Start", "Appuyez"}, {"number", 3}})
                   .toBinaryPlist()));
    platform::Localization texts;
    EXPECT_EQ(texts.text("Touch to Start"), "Touch to Start") << "no table yet";
    ASSERT_TRUE(texts.loadTable("Localizable", path));
    EXPECT_EQ(texts.text("Touch to Start"), "Appuyez");
    EXPECT_EQ(texts.text("number"), "number") << "entries that are not text are skipped";
    // No table named "Sharing" was loaded, so the text falls back to its key although the default
    // table translates it.
    EXPECT_EQ(texts.text("Touch to Start", "Sharing"), "Touch to Start");
    EXPECT_FALSE(texts.loadTable("Broken", dir.path("missing.plist")));
}

TEST(RandomTest, SeededSourcesRepeatAndStayInRange) {
    platform::Random a(7), b(7);
    for (int i = 0; i < 1000; ++i) {
        const std::uint32_t x = a.next();
        EXPECT_EQ(x, b.next());
        EXPECT_LE(x, platform::Random::kMax);
        const int r = a.between(-3, 3);
        // The result is dropped on purpose: b must make the same draws as a, or the comparison of
        // next() in the following pass would fail.
        b.between(-3, 3);
        EXPECT_GE(r, -3);
        EXPECT_LE(r, 3);
        const double u = a.unit();
        b.unit();
        EXPECT_GE(u, 0.0);
        EXPECT_LT(u, 1.0);
    }
    platform::Random::srand(11);
    const int first = platform::Random::rand();
    platform::Random::srand(11);
    EXPECT_EQ(platform::Random::rand(), first);
}

} // namespace
