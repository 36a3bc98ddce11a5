/*
 * Checks a MessagePack codec by exact bytes and by round trip. PropertyValue trees are packed,
 * compared with their expected leading bytes and total size, then unpacked again, while
 * hand-written bytes show what unpack accepts and what it answers with nullopt. Later tests bound
 * nesting and claimed counts, and walk the token reader directly without building a PropertyValue.
 */
#include "betatest/BKMessagePack.h"
#include "betatest/BKMessagePackReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using platform::PropertyValue;
using Bytes = std::vector<std::uint8_t>;

namespace {

// A null result from pack becomes empty bytes, so a failed pack shows as a mismatch in the
// expectations instead of a null dereference.
Bytes packed(const PropertyValue& value) {
    const RefPtr<BKMessagePackData> data = BKMessagePack::pack(value);
    return data ? data->bytes() : Bytes{};
}

// The count is clamped to the size, so a pack shorter than the expected head compares unequal
// instead of being read past its end.
Bytes prefix(const Bytes& bytes, std::size_t count) {
    return Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(std::min(count, bytes.size())));
}

// Each element packs as an int 32 of five bytes, so an array's body takes count * 5 bytes.
PropertyValue::Array integers(std::size_t count) {
    return PropertyValue::Array(count, PropertyValue(1));
}

PropertyValue::Dictionary entries(std::size_t count) {
    PropertyValue::Dictionary map;
    // Starting at 1000 keeps each key four characters long up to 9,000 entries: a fixraw byte,
    // four characters and a nil make six bytes an entry.
    for (std::size_t i = 0; i < count; ++i)
        map[std::to_string(1000 + i)] = nullptr;
    return map;
}

} // namespace

TEST(BKMessagePack, PacksEachValueInItsFixedWidthForm) {
    struct Case {
        const char* what;
        PropertyValue value;
        Bytes head; // the first bytes of the pack
        std::size_t size;
    };
    // The lengths sit where the header changes form: 15 and 16 elements, 31 and 32 bytes, 65,535
    // and 65,536 bytes. Lengths are big-endian, so 32 follows 0xda as 0x00 0x20, and the whole
    // pack takes 3 + 32 = 35 bytes.
    const std::vector<Case> cases = {
        {"null", PropertyValue(), {0xc0}, 1},
        {"false", false, {0xc2}, 1},
        {"true", true, {0xc3}, 1},
        {"1 as int 32, never a fixint", 1, {0xd2, 0, 0, 0, 1}, 5},
        {"-1", -1, {0xd2, 0xff, 0xff, 0xff, 0xff}, 5},
        {"2^31-1", 2147483647, {0xd2, 0x7f, 0xff, 0xff, 0xff}, 5},
        {"-2^31", -2147483647 - 1, {0xd2, 0x80, 0, 0, 0}, 5},
        {"2^31 needs int 64", std::int64_t(1) << 31, {0xd3, 0, 0, 0, 0, 0x80, 0, 0, 0}, 9},
        {"1.5 as float 64", 1.5, {0xcb, 0x3f, 0xf8, 0, 0, 0, 0, 0, 0}, 9},
        {"empty fixraw", "", {0xa0}, 1},
        {"31 bytes, fixraw", std::string(31, 'x'), {0xbf, 'x'}, 32},
        {"32 bytes, raw 16", std::string(32, 'x'), {0xda, 0x00, 0x20, 'x'}, 35},
        {"65,535 bytes, raw 16", std::string(65535, 'x'), {0xda, 0xff, 0xff}, 65538},
        {"65,536 bytes, raw 32", std::string(65536, 'x'), {0xdb, 0, 1, 0, 0}, 65541},
        {"data, a raw", PropertyValue::Data{1, 2}, {0xa2, 1, 2}, 3},
        {"fixarray of 15", integers(15), {0x9f, 0xd2}, 1 + 15 * 5},
        {"array 16 of 16", integers(16), {0xdc, 0x00, 0x10, 0xd2}, 3 + 16 * 5},
        {"array 32 of 65,536", integers(65536), {0xdd, 0, 1, 0, 0, 0xd2}, 5 + 65536 * 5},
        {"fixmap of 15", entries(15), {0x8f, 0xa4, '1', '0', '0', '0', 0xc0}, 1 + 15 * 6},
        {"map 16 of 16", entries(16), {0xde, 0x00, 0x10, 0xa4}, 3 + 16 * 6},
    };
    for (const Case& c : cases) {
        const Bytes bytes = packed(c.value);
        EXPECT_EQ(prefix(bytes, c.head.size()), c.head) << c.what;
        EXPECT_EQ(bytes.size(), c.size) << c.what;
        const auto back = BKMessagePack::unpack(bytes);
        ASSERT_TRUE(back) << c.what;
        // Data and strings share the raw form, so bytes that are valid UTF-8 come back as a
        // string. The literal is the content of the one data case; another would need its own
        // expected value.
        EXPECT_EQ(*back, c.value.type() == PropertyValue::Type::Data ? PropertyValue("\x01\x02") : c.value)
            << c.what;
    }
}

TEST(BKMessagePack, HeaderOnlyPacksAreAlwaysTheFiveByteFormAndEmbedVerbatim) {
    // The count fills four big-endian bytes even where pack would choose a shorter header, such as
    // 0x93 for three elements.
    EXPECT_EQ(BKMessagePack::packArrayHeaderOnly(3)->bytes(), (Bytes{0xdd, 0, 0, 0, 3}));
    EXPECT_EQ(BKMessagePack::packMapHeaderOnly(4)->bytes(), (Bytes{0xdf, 0, 0, 0, 4}));
    EXPECT_EQ(BKMessagePack::packRawHeaderOnly(65536)->bytes(), (Bytes{0xdb, 0, 1, 0, 0}));
    EXPECT_TRUE(BKMessagePack::packArrayHeaderOnly(0)->bk_isMessagePack());

    // Marked data goes in as it is; unmarked data is a raw of its bytes.
    const RefPtr<BKMessagePackData> inner = BKMessagePack::pack(PropertyValue::Array{true});
    // The same two bytes as the inner pack, but built directly and so without the mark.
    auto plain = RefPtr<BKMessagePackData>::make(Bytes{0x91, 0xc3});
    EXPECT_EQ(packed(PropertyValue::Array{PropertyValue(inner), PropertyValue(plain)}),
              (Bytes{0x92, 0x91, 0xc3, 0xa2, 0x91, 0xc3}));
}

TEST(BKMessagePack, UnpacksOnlyWholeValuesOfTheOlderFormat) {
    struct Case {
        const char* what;
        Bytes bytes;
        std::optional<PropertyValue> expected;
    };
    const std::vector<Case> cases = {
        {"empty fixraw", {0xa0}, PropertyValue("")},
        {"fixints", {0x92, 0x05, 0xff}, PropertyValue(PropertyValue::Array{5, -1})},
        {"uint 8 to 32, int 8 and 16",
         {0x95, 0xcc, 0xff, 0xcd, 1, 0, 0xce, 0xff, 0xff, 0xff, 0xff, 0xd0, 0x80, 0xd1, 0xff, 0xfe},
         PropertyValue(PropertyValue::Array{255, 256, 4294967295LL, -128, -2})},
        {"float 32", {0xca, 0x3f, 0xc0, 0, 0}, PropertyValue(1.5)},
        {"uint 64 past the signed range keeps its size",
         {0xcf, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff},
         PropertyValue(18446744073709551615.0)},
        {"a number key reads as its text",
         {0x81, 0x07, 0xc3},
         PropertyValue(PropertyValue::Dictionary{{"7", true}})},
        {"raw that is not UTF-8: the data's description", {0xa2, 0xff, 0xfe}, PropertyValue("<fffe>")},
        {"long non-UTF-8 raw: grouped by four", {0xa5, 0xff, 1, 2, 3, 4}, PropertyValue("<ff010203 04>")},
        {"fixarray of 1 with nothing after it", {0x91}, std::nullopt},
        {"nothing", {}, std::nullopt},
        {"cut int 32", {0xd2, 0, 0}, std::nullopt},
        {"cut raw 16 header", {0xda, 0}, std::nullopt},
        {"raw 16 longer than the bytes", {0xda, 0, 3, 'a'}, std::nullopt},
        {"c1", {0xc1}, std::nullopt},
        {"str 8 (d9)", {0xd9, 1, 'a'}, std::nullopt},
        {"bin 8 (c4)", {0xc4, 1, 0}, std::nullopt},
        {"ext (c7)", {0xc7, 1, 1, 0}, std::nullopt},
        {"fixext (d4)", {0xd4, 1, 0}, std::nullopt},
        {"fixext 16 (d8)", {0xd8}, std::nullopt},
        {"a map with an array for a key", {0x81, 0x90, 0xc0}, std::nullopt},
        {"an invalid element spoils its container", {0x92, 0xc3, 0xc1}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BKMessagePack::unpack(c.bytes), c.expected) << c.what;
    // 0x90 is an empty array: the wrong type for the dictionary form, yet a present, empty result
    // for the array form.
    EXPECT_EQ(BKMessagePack::unpackDictionary(Bytes{0x90}), std::nullopt);
    EXPECT_EQ(BKMessagePack::unpackArray(Bytes{0x90}), PropertyValue::Array{});
}

TEST(BKMessagePack, UntrustedNestingAndCountsAreBounded) {
    // Each 0x91 opens an array of one that holds the next, and the final nil completes the
    // innermost, so depth alone can cause the refusal.
    Bytes deep(100, 0x91);
    deep.push_back(0xc0);
    EXPECT_EQ(BKMessagePack::unpack(deep), std::nullopt) << "100 nested arrays stop at depth 64";
    Bytes allowed(BKMessagePack::kMaxDepth, 0x91);
    allowed.push_back(0xc0);
    EXPECT_TRUE(BKMessagePack::unpack(allowed)) << "64 levels are still read";

    // 2^32-1 entries claimed in ten bytes: refused before anything is reserved (the sanitizer's allocator
    // would report a multi-gigabyte reservation).
    const Bytes huge = {0xdd, 0xff, 0xff, 0xff, 0xff, 0xc0, 0xc0, 0xc0, 0xc0, 0xc0};
    EXPECT_EQ(BKMessagePack::unpack(huge), std::nullopt);
    // The header claims three pairs but only two follow. A pair takes at least two bytes, one for
    // the key and one for the value, so three need six.
    const Bytes bigMap = {0xdf, 0, 0, 0, 3, 0xa0, 0xc0, 0xa0, 0xc0};
    EXPECT_EQ(BKMessagePack::unpack(bigMap), std::nullopt) << "three pairs cannot fit in four bytes";
}

TEST(BKMessagePackReader, WalksTokensAndStopsAtTheEnd) {
    const Bytes bytes = {0x82, 0xa1, 'a', 0xd2, 0, 0, 0, 9, 0xa1, 'b', 0x90};
    bk_mp_reader reader;
    bk_mp_init(&reader, bytes.data(), bytes.size());
    std::vector<bk_mp_kind> kinds;
    // A container is a token of its own, followed by its contents, and a raw's bytes are passed
    // over with its header: eleven bytes give five tokens. The end of the input reads as invalid,
    // which ends the loop.
    while (bk_mp_next(&reader) != bk_mp_kind::invalid)
        kinds.push_back(reader.kind);
    EXPECT_EQ(kinds, (std::vector<bk_mp_kind>{bk_mp_kind::map, bk_mp_kind::raw, bk_mp_kind::int32,
                                              bk_mp_kind::raw, bk_mp_kind::array}));
    EXPECT_EQ(bk_mp_next(&reader), bk_mp_kind::invalid) << "invalid stays invalid";
}
