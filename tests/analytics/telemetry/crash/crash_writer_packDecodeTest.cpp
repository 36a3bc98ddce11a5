/*
 * Checks the crash writer's field packing against an independent reader, the decoder generated by
 * protobuf-c. Values go through crash_writer_pack into a temporary file, come back as raw bytes,
 * and are unpacked and compared field by field. Total size and the first bytes are checked too, so
 * an error in width or byte order shows up directly.
 */
#include "analytics/crashasync/crash_writer_pack.h"

#include "tests/analytics/telemetry/crash/fixed_width.pb-c.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <vector>

namespace {

// Packs every fixed-width field into a temporary file and reads it back.
std::vector<std::uint8_t> packFixedWidth(std::uint32_t u32, std::int32_t s32, float f, std::uint64_t u64,
                                         std::int64_t s64, double d) {
    std::FILE* temporary = std::tmpfile();
    EXPECT_NE(nullptr, temporary);
    crash_async_file file(fileno(temporary), crash_async_file::kDefaultLimit);
    // 300 does not fit in the seven value bits of one varint byte, so it takes two, three with its
    // tag.
    const std::uint64_t after = 300;
    crash_writer_pack(&file, 1, CRASH_PACK_FIXED32, &u32);
    crash_writer_pack(&file, 2, CRASH_PACK_SFIXED32, &s32);
    crash_writer_pack(&file, 3, CRASH_PACK_FLOAT, &f);
    crash_writer_pack(&file, 4, CRASH_PACK_FIXED64, &u64);
    crash_writer_pack(&file, 5, CRASH_PACK_SFIXED64, &s64);
    crash_writer_pack(&file, 6, CRASH_PACK_DOUBLE, &d);
    crash_writer_pack(&file, 7, CRASH_PACK_UINT64, &after);
    EXPECT_TRUE(file.flush());
    // Nothing has gone through stdio yet, so ftell gives the descriptor's offset, which the flush
    // has moved to the end of the written bytes.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(ftell(temporary)));
    std::rewind(temporary);
    EXPECT_EQ(bytes.size(), std::fread(bytes.data(), 1, bytes.size(), temporary));
    std::fclose(temporary);
    return bytes;
}

TEST(crash_writer_packDecodeTest, TheDecoderReadsEveryFixedWidthTypeBack) {
    struct Case {
        std::uint32_t u32;
        std::int32_t s32;
        float f;
        std::uint64_t u64;
        std::int64_t s64;
        double d;
    };
    // The zero row must be as long as the others, 45 bytes: the writer does not leave out default
    // values.
    const Case cases[] = {
        {0, 0, 0.0f, 0, 0, 0.0},
        {0x01020304, -1, -1.5f, 0x0102030405060708, -2, 3.25},
        {UINT32_MAX, INT32_MIN, FLT_MAX, UINT64_MAX, INT64_MIN, -DBL_MIN},
        {1, INT32_MAX, std::numeric_limits<float>::infinity(), 1, INT64_MAX, DBL_MAX},
    };
    for (const Case& c : cases) {
        const std::vector<std::uint8_t> bytes = packFixedWidth(c.u32, c.s32, c.f, c.u64, c.s64, c.d);
        // Six tags of one byte, 3 x 4 and 3 x 8 value bytes, then the varint field that must still line up.
        ASSERT_EQ(6u + 12u + 24u + 3u, bytes.size());
        // Null if the bytes do not parse. The message is allocated by the decoder and must be
        // released with the matching free call and the same allocator, here the default one.
        WkcrashTest__FixedWidth* message =
            wkcrash_test__fixed_width__unpack(nullptr, bytes.size(), bytes.data());
        ASSERT_NE(nullptr, message);
        EXPECT_EQ(c.u32, message->fixed32_value);
        EXPECT_EQ(c.s32, message->sfixed32_value);
        EXPECT_EQ(c.f, message->float_value);
        EXPECT_EQ(c.u64, message->fixed64_value);
        EXPECT_EQ(c.s64, message->sfixed64_value);
        EXPECT_EQ(c.d, message->double_value);
        EXPECT_EQ(300u, message->after);
        wkcrash_test__fixed_width__free_unpacked(message, nullptr);
    }
    // Little-endian on the wire whatever the processor: 0x01020304 as 04 03 02 01 after tag 0x0d.
    const std::vector<std::uint8_t> bytes = packFixedWidth(0x01020304, 0, 0, 0, 0, 0);
    EXPECT_EQ((std::vector<std::uint8_t>{0x0d, 0x04, 0x03, 0x02, 0x01}),
              std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 5));
    const std::uint64_t one = 1;
    // Without a file the call only returns the encoded size: one tag byte plus 8 or 4 value bytes.
    EXPECT_EQ(9u, crash_writer_pack(nullptr, 4, CRASH_PACK_FIXED64, &one));
    EXPECT_EQ(5u, crash_writer_pack(nullptr, 1, CRASH_PACK_FIXED32, &one));
}

} // namespace
