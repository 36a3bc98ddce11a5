/*
 * Checks the byte-level helpers of NSDataZip on fixed vectors, on random buffers from fixed seeds
 * and on damaged input. The base32 and compression tests mostly work as round trips: encode,
 * decode, and compare with the original buffer. Decoders answer with an optional result, so a
 * refusal is an empty optional, while an empty buffer inside a filled optional is a success. The
 * tests share no state.
 */
#include "app/settings/NSDataZip.h"

#include <zlib.h>

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

using Data = NSDataZip::Data;

// Builds the buffer from a string view, so a literal passed here ends at its first zero byte. Data
// with zeros inside has to be written as a list.
Data bytes(std::string_view text) {
    return Data(text.begin(), text.end());
}

// Takes the engine by reference, so successive calls continue one sequence and give different
// buffers. The distribution works on int because the standard does not allow a byte type as its
// parameter.
Data randomBytes(std::mt19937& engine, std::size_t size) {
    std::uniform_int_distribution<int> byte(0, 255);
    Data out(size);
    for (auto& b : out)
        b = static_cast<std::uint8_t>(byte(engine));
    return out;
}

TEST(NSDataZipTest, Base32LengthsAndTheStandardVectorsWithoutPadding) {
    struct Case {
        const char* plain;
        const char* encoded;
    };
    // RFC 4648's test vectors with their "=" padding left off.
    const Case cases[] = {{"", ""},
                          {"f", "MY"},
                          {"fo", "MZXQ"},
                          {"foo", "MZXW6"},
                          {"foob", "MZXW6YQ"},
                          {"fooba", "MZXW6YTB"},
                          {"foobar", "MZXW6YTBOI"}};
    for (const Case& c : cases) {
        EXPECT_EQ(NSDataZip::base32String(bytes(c.plain)), c.encoded) << c.plain;
        // The comparison with a plain buffer also fails on a refusal, so the "" case demands a
        // filled optional holding zero bytes.
        EXPECT_EQ(NSDataZip::dataWithBase32String(c.encoded), bytes(c.plain)) << c.encoded;
    }
    // Five bits go into a character, rounded up: 3 bytes are 24 bits and need 5 characters, 5
    // bytes are 40 bits and need exactly 8.
    const std::size_t lengths[][2] = {{1, 2}, {2, 4}, {3, 5}, {4, 7}, {5, 8}};
    for (const auto& [in, out] : lengths)
        EXPECT_EQ(NSDataZip::base32String(Data(in, 0xFF)).size(), out) << in << " bytes";
}

TEST(NSDataZipTest, Base32DecodingIsStrict) {
    EXPECT_EQ(NSDataZip::dataWithBase32String("MY"), Data{0x66});
    EXPECT_EQ(NSDataZip::dataWithBase32String("my"), Data{0x66}) << "lower case is accepted";
    EXPECT_EQ(NSDataZip::dataWithBase32String("MzXw6"), bytes("foo"));
    // Ten characters carry 50 bits: 6 whole bytes and 2 spare bits.
    EXPECT_EQ(NSDataZip::dataWithBase32String("MZXW6YTBOI")->size(), 6u) << "length 10 gives 6 bytes";
    // In "MZ", M is 01100 and Z is 11001. The first eight bits give 0x66 and the spare two are 01,
    // so it is refused, while "MY" ends in 00 and passes.
    const char* refused[] = {
        "MZ",        // the spare low bits of the last character are not zero
        "MZXW6YTBO", // length 9: 1 modulo 8
        "M",         // 1 modulo 8
        "MZX",       // 3 modulo 8
        "MZXW6Y",    // 6 modulo 8
        "MY======",  // padding is not in this alphabet
        "M1",        // '1' is not a base32 digit
        "M8",        // neither is '8'
        "M Y",       // nor a space
        "M\xC3\xA9", // nor anything beyond ASCII
    };
    for (const char* text : refused)
        EXPECT_FALSE(NSDataZip::dataWithBase32String(text)) << text;
}

TEST(NSDataZipTest, Base32RoundTripsRandomBuffers) {
    std::mt19937 engine(7);
    // Sizes 0 to 63 cover each remainder modulo 5, and so each possible length of the last group,
    // as well as the empty buffer.
    for (std::size_t size = 0; size < 64; ++size) {
        const Data original = randomBytes(engine, size);
        const std::string text = NSDataZip::base32String(original);
        // Integer form of rounding 8 * size / 5 up: 1 byte gives 12 / 5 = 2, 4 bytes give 36 / 5 =
        // 7.
        EXPECT_EQ(text.size(), (8 * size + 4) / 5);
        EXPECT_EQ(NSDataZip::dataWithBase32String(text), original) << size << " bytes";
    }
}

TEST(NSDataZipTest, ZlibAndGzipRoundTripPastTheDeflateStep) {
    std::mt19937 engine(11);
    // Random bytes do not compress, so the deflated stream needs several 16 KiB steps.
    for (std::size_t size : {1u, 100u, 16384u, 40000u}) {
        const Data original = randomBytes(engine, size);
        const auto zlib = NSDataZip::zlibDeflate(original);
        const auto gzip = NSDataZip::gzipDeflate(original);
        // Stops the test here on a failure, because the lines below dereference both results.
        ASSERT_TRUE(zlib && gzip);
        EXPECT_EQ((*zlib)[0], 0x78) << "zlib header";
        EXPECT_EQ((*gzip)[0], 0x1F) << "gzip magic";
        EXPECT_EQ((*gzip)[1], 0x8B);
        EXPECT_EQ(NSDataZip::zlibInflate(*zlib), original) << size;
        EXPECT_EQ(NSDataZip::gzipInflate(*gzip), original) << size;
        EXPECT_EQ(NSDataZip::gzipInflate(*zlib), original) << "gzip inflation detects a zlib header";
        EXPECT_FALSE(NSDataZip::zlibInflate(*gzip)) << "zlib inflation refuses a gzip stream";
    }
    // A well-compressed stream: the output outgrows the input a thousandfold.
    const Data zeros(1 << 20, 0);
    // One MiB squeezed below 2048 bytes means a factor above 512, so inflation has to keep
    // enlarging its output far beyond the size of its input.
    const auto packed = NSDataZip::zlibDeflate(zeros);
    ASSERT_TRUE(packed);
    EXPECT_LT(packed->size(), 2048u);
    EXPECT_EQ(NSDataZip::zlibInflate(*packed), zeros);
}

TEST(NSDataZipTest, EmptyBuffersComeBackEmpty) {
    for (auto operation : {&NSDataZip::zlibInflate, &NSDataZip::zlibDeflate, &NSDataZip::gzipInflate,
                           &NSDataZip::gzipDeflate}) {
        // Zero bytes are not a valid zlib or gzip stream, so for the two inflating calls this is a
        // case of its own: a filled, empty result instead of a refusal.
        const auto result = operation({});
        ASSERT_TRUE(result);
        EXPECT_TRUE(result->empty());
    }
}

TEST(NSDataZipTest, BadStreamsInflateToNothing) {
    const Data original = bytes("a ghost of a lap, sampled every frame, again and again and again");
    const Data good = *NSDataZip::zlibDeflate(original);
    // A zlib stream ends in a four-byte checksum. Dropping five bytes removes it and also the last
    // byte of the deflated data.
    Data truncated(good.begin(), good.end() - 5);
    Data corrupt = good;
    corrupt[good.size() / 2] ^= 0x55;
    Data badChecksum = good;
    // The last byte belongs to the checksum, so the data itself still decodes in full and the
    // mismatch alone must cause the refusal.
    badChecksum.back() ^= 1;
    const Data cases[] = {Data{0x78}, // a single byte
                          truncated,      corrupt, badChecksum, bytes("PK\x03\x04 not a zlib stream"),
                          Data(100, 0xFF)};
    for (const Data& data : cases) {
        EXPECT_FALSE(NSDataZip::zlibInflate(data)) << data.size() << " bytes";
        EXPECT_FALSE(NSDataZip::gzipInflate(data)) << data.size() << " bytes";
    }
}

TEST(NSDataZipTest, InflationStopsAtTheCap) {
    // Exactly the cap is accepted; one byte more is refused rather than allocated.
    for (const std::size_t size : {NSDataZip::kMaxInflatedBytes, NSDataZip::kMaxInflatedBytes + 1}) {
        const auto packed = NSDataZip::zlibDeflate(Data(size, 'z'));
        ASSERT_TRUE(packed);
        const auto inflated = NSDataZip::zlibInflate(*packed);
        // One expectation serves both passes: a value at the cap, none at one byte more.
        EXPECT_EQ(inflated.has_value(), size == NSDataZip::kMaxInflatedBytes) << size;
        if (inflated) {
            EXPECT_EQ(inflated->size(), size);
            // Looks at capacity and not just size, since a buffer that grows by doubling could
            // reserve more than the cap while its contents stay within it.
            EXPECT_LE(inflated->capacity(), NSDataZip::kMaxInflatedBytes);
        }
    }
}

TEST(NSDataZipTest, Crc32) {
    EXPECT_EQ(NSDataZip::crc32({}), 0u);
    // The usual check value of CRC-32, taken over the nine ASCII digits.
    EXPECT_EQ(NSDataZip::crc32(bytes("123456789")), 0xCBF43926u);
    const Data sample = bytes("The quick brown fox jumps over the lazy dog");
    EXPECT_EQ(NSDataZip::crc32(sample), ::crc32(0, sample.data(), static_cast<uInt>(sample.size())));
}

TEST(NSDataZipTest, RangeOfNullTerminatedBytes) {
    // The zeros sit at offsets 2 and 4 of 6 bytes. A found range runs from the start up to the
    // zero and leaves it out, so start 3 gives length 1.
    const Data data = {'a', 'b', 0, 'c', 0, 'd'};
    struct Case {
        int start;
        NSDataZip::Range range;
    };
    const NSDataZip::Range none{NSDataZip::kNotFound, 0};
    const Case cases[] = {
        {0, {0, 2}}, // "ab"
        {2, {2, 0}}, // starts on the zero
        {3, {3, 1}}, // "c"
        {5, none},   // no zero after "d"
        {6, none},   // at the end
        {99, none},  // beyond it
        {-1, none},  // before it
    };
    for (const Case& c : cases)
        EXPECT_EQ(NSDataZip::rangeOfNullTerminatedBytesFrom(data, c.start), c.range) << c.start;
    EXPECT_EQ(NSDataZip::rangeOfNullTerminatedBytesFrom({}, 0), none);
}

} // namespace
