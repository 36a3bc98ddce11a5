/*
 * Exercises the encoding of crash report fields and the buffered, size-limited file they go
 * through, without a real descriptor. Each file is given -1 and fakeWrite, which appends to the
 * FakeDisk that the fixture publishes through the global pointer `disk`. Small writes wait in the
 * file's buffer, so a test flushes, closes or writes more than the buffer holds before it compares
 * bytes. The pointer is set only while a test runs, and fakeWrite uses it unchecked.
 */
#include "analytics/crashasync/crash_writer_pack.h"
#include "analytics/crashasync/crash_async_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// A stand-in for write(2): records each call, takes at most `chunk` bytes, and can be told to be
// interrupted or to fail.
struct FakeDisk {
    std::vector<std::uint8_t> bytes;
    std::vector<std::size_t> calls;
    int interruptions = 0;
    bool failing = false;
    std::size_t chunk = SIZE_MAX;
};
FakeDisk* disk = nullptr;

ssize_t fakeWrite(int, const void* data, std::size_t length) {
    // The length is recorded before the outcome is decided, so interrupted and failed attempts
    // count as calls too; the test of a failed write relies on that.
    disk->calls.push_back(length);
    if (disk->interruptions > 0) {
        --disk->interruptions;
        errno = EINTR;
        return -1;
    }
    if (disk->failing) {
        errno = ENOSPC;
        return -1;
    }
    // A chunk below the length makes a short write: of 300 bytes with a chunk of 50, this call
    // takes 50 and the file must offer the remaining 250 again.
    const std::size_t taken = length < disk->chunk ? length : disk->chunk;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    disk->bytes.insert(disk->bytes.end(), bytes, bytes + taken);
    return static_cast<ssize_t>(taken);
}

class crash_writer_packTest : public ::testing::Test {
protected:
    void SetUp() override { disk = &_disk; }
    void TearDown() override { disk = nullptr; }
    FakeDisk _disk;
};

TEST_F(crash_writer_packTest, encodesEachTypeAsTheWireFormatHasIt) {
    const std::int32_t minusOne = -1;
    const std::int32_t minusTwo = -2;
    const std::int32_t enumMinusOne = -1;
    const std::int64_t sintMinusThree = -3;
    const std::uint64_t big = 300;
    const bool yes = true;
    const std::string text = "SIGSEGV";
    crash_async_file file(-1, crash_async_file::kDefaultLimit, fakeWrite);
    std::size_t total = 0;
    total += crash_writer_pack(&file, 1, CRASH_PACK_INT32, &minusOne);
    total += crash_writer_pack(&file, 2, CRASH_PACK_SINT32, &minusTwo);
    total += crash_writer_pack(&file, 3, CRASH_PACK_SINT64, &sintMinusThree);
    total += crash_writer_pack(&file, 4, CRASH_PACK_UINT64, &big);
    total += crash_writer_pack(&file, 5, CRASH_PACK_BOOL, &yes);
    total += crash_writer_pack(&file, 6, CRASH_PACK_STRING, text.data(), text.size());
    total += crash_writer_pack(&file, 7, CRASH_PACK_ENUM, &enumMinusOne);
    ASSERT_TRUE(file.flush());
    // A tag is the field number shifted left by three plus the wire type: 6 << 3 | 2 = 0x32 for
    // the string, whose length 7 follows. A varint holds seven bits a byte, lowest first, with the
    // top bit set on all but the last: 300 = 2 * 128 + 44 gives 0xac (44 + 0x80), then 0x02.
    const std::vector<std::uint8_t> expected = {
        0x08, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x01, // -1 as int32: ten bytes
        0x10, 0x03,                                                       // zigzag(-2) = 3
        0x18, 0x05,                                                       // zigzag(-3) = 5
        0x20, 0xac, 0x02,                                                 // 300
        0x28, 0x01,                                                       // true
        0x32, 0x07, 'S',  'I',  'G',  'S',  'E',  'G',  'V',  0x38, 0xff,
        0xff, 0xff, 0xff, 0x0f}; // an enum: unsigned 32-bit
    EXPECT_EQ(expected, _disk.bytes);
    EXPECT_EQ(expected.size(), total);
    // The sizing pass answers the same sizes without writing.
    EXPECT_EQ(11u, crash_writer_pack(nullptr, 1, CRASH_PACK_INT32, &minusOne));
    EXPECT_EQ(2u + text.size(), crash_writer_pack(nullptr, 6, CRASH_PACK_STRING, text.data(), text.size()));
}

TEST_F(crash_writer_packTest, fieldNumbersBeyondTwoToTheTwentyNineTakeWiderTags) {
    const std::uint32_t zero = 0;
    std::uint8_t bytes[10];
    // The shift by three sets the width: 15 << 3 = 120 fits in seven bits, while 16 << 3 = 128
    // needs a second byte. Field 1 << 29 shifts to 1 << 32, which 32-bit arithmetic would cut to
    // 0, and (1 << 61) - 1 is the largest field whose shifted value still fits in 64 bits.
    for (const auto& [field, tagBytes] :
         std::vector<std::pair<std::uint64_t, std::size_t>>{{15, 1},
                                                            {16, 2},
                                                            {(1ull << 28) - 1, 5},
                                                            {1ull << 29, 5},
                                                            {1ull << 32, 6},
                                                            {(1ull << 61) - 1, 10}}) {
        EXPECT_EQ(tagBytes, crash_pack_varint(field << 3, bytes)) << field;
        // The extra byte is the value: a zero is still encoded, as one byte, and not left out.
        EXPECT_EQ(tagBytes + 1, crash_writer_pack(nullptr, field, CRASH_PACK_UINT32, &zero)) << field;
    }
    EXPECT_EQ(0u, crash_pack_zigzag(0));
    EXPECT_EQ(1u, crash_pack_zigzag(-1));
    EXPECT_EQ(2u, crash_pack_zigzag(1));
    EXPECT_EQ(UINT64_MAX, crash_pack_zigzag(INT64_MIN));
}

TEST_F(crash_writer_packTest, bufferedSmallWritesAndDirectLargeOnes) {
    crash_async_file file(-1, crash_async_file::kDefaultLimit, fakeWrite);
    const std::vector<std::uint8_t> small(100, 1);
    const std::vector<std::uint8_t> large(crash_async_file::kBufferSize + 1, 2);
    ASSERT_TRUE(file.write(small.data(), small.size()));
    ASSERT_TRUE(file.write(small.data(), small.size()));
    EXPECT_TRUE(_disk.calls.empty()); // still in the buffer
    ASSERT_TRUE(file.write(large.data(), large.size()));
    // The buffer goes out first, then the large write in one call of its own.
    EXPECT_EQ((std::vector<std::size_t>{200, large.size()}), _disk.calls);
    EXPECT_EQ(200u + large.size(), _disk.bytes.size());
}

TEST_F(crash_writer_packTest, interruptedAndShortWritesAreRepeated) {
    _disk.interruptions = 2;
    _disk.chunk = 50;
    crash_async_file file(-1, crash_async_file::kDefaultLimit, fakeWrite);
    const std::vector<std::uint8_t> data(300, 7);
    // Two calls end in EINTR, then six take 50 bytes each. Nothing flushes before the comparison,
    // so all 300 bytes must go out within this one write.
    ASSERT_TRUE(file.write(data.data(), data.size()));
    EXPECT_EQ(data, _disk.bytes);
    EXPECT_FALSE(file.failed());
}

TEST_F(crash_writer_packTest, aFailedWriteStopsEverythingAfterIt) {
    crash_async_file file(-1, crash_async_file::kDefaultLimit, fakeWrite);
    const std::vector<std::uint8_t> data(300, 7);
    _disk.failing = true;
    EXPECT_FALSE(file.write(data.data(), data.size()));
    // The disk works again from here, so the refusals below can come only from the failure the
    // file remembers; the unchanged call count shows that it does not try the disk again.
    _disk.failing = false;
    const std::size_t callsAtFailure = _disk.calls.size();
    EXPECT_FALSE(file.write(data.data(), 10));
    EXPECT_FALSE(file.flush());
    EXPECT_FALSE(file.close());
    EXPECT_EQ(callsAtFailure, _disk.calls.size());
    EXPECT_TRUE(_disk.bytes.empty());
}

TEST_F(crash_writer_packTest, aWritePastTheLimitWritesNothingAndAShorterOneStillFits) {
    const std::vector<std::uint8_t> bytes(100, 3);
    struct Case {
        const char* what;
        std::size_t limit;
        std::vector<std::size_t> writes;
        std::vector<bool> taken;
        std::size_t size;
    };
    // In the second row 8 bytes are taken, 4 more would make 12 and are refused whole, and 2 then
    // fit exactly at 10. A limit of 0 means no limit.
    const Case cases[] = {
        {"up to the limit", 10, {8, 2, 1}, {true, true, false}, 10},
        {"past it, then shorter", 10, {8, 4, 2}, {true, false, true}, 10},
        {"one byte past an empty file", 10, {11, 10}, {false, true}, 10},
        {"no limit", 0, {100, 100, 100}, {true, true, true}, 300},
    };
    for (const Case& c : cases) {
        // Assigning a new value empties the disk but keeps its address, so the global pointer set
        // by the fixture stays valid.
        _disk = FakeDisk();
        crash_async_file file(-1, c.limit, fakeWrite);
        for (std::size_t i = 0; i < c.writes.size(); ++i)
            EXPECT_EQ(c.taken[i], file.write(bytes.data(), c.writes[i])) << c.what << ", write " << i;
        EXPECT_EQ(c.size, file.size()) << c.what;
        // Reaching the limit is not a failure: unlike after a write error, the file goes on taking
        // writes and closes successfully.
        EXPECT_FALSE(file.failed()) << c.what;
        EXPECT_TRUE(file.close()) << c.what;
        EXPECT_EQ(c.size, _disk.bytes.size()) << c.what;
    }

    // A field that would pass the limit leaves nothing of itself, not even its tag.
    _disk = FakeDisk();
    crash_async_file file(-1, 3, fakeWrite);
    const std::uint64_t wide = 1u << 20;
    // 1 << 20 needs 21 bits, so three varint bytes and the tag make 4, one over the limit of 3.
    // The result is the encoded size even when nothing was stored, so it does not tell whether the
    // field was taken.
    EXPECT_EQ(4u, crash_writer_pack(&file, 1, CRASH_PACK_UINT64, &wide));
    EXPECT_EQ(0u, file.size());
    const bool yes = true;
    crash_writer_pack(&file, 2, CRASH_PACK_BOOL, &yes);
    EXPECT_TRUE(file.close());
    EXPECT_EQ((std::vector<std::uint8_t>{0x10, 0x01}), _disk.bytes);
}

} // namespace
