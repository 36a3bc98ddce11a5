/*
 * Checks the inflating functions with data the tests pack themselves through zlib, so what comes
 * out can be compared byte for byte. A repeatable byte pattern is packed as a zlib stream, a gzip
 * stream, or a zlib stream behind a hand-built VLZ header, and is handed over in memory or through
 * files in a temporary folder. Failures are reported in two ways: the plain memory calls return 0,
 * the VLZ and file calls return -1.
 */
#include "engine/core/files/VLZipUtils.h"

#include "TempDir.h"

#include <fstream>
#include <gtest/gtest.h>
#include <zlib.h>

namespace {

// compressBound gives the worst-case size, and compress overwrites size with the bytes really
// written, so the second resize cuts off the unused tail.
VLByteBuffer zlibCompress(const VLByteBuffer& data) {
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    VLByteBuffer out(size);
    compress(out.data(), &size, data.data(), static_cast<uLong>(data.size()));
    out.resize(size);
    return out;
}

VLByteBuffer gzipCompress(const VLByteBuffer& data) {
    z_stream s{};
    // 15 is the largest window; adding 16 makes zlib write a gzip header and trailer instead of
    // its own.
    deflateInit2(&s, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    VLByteBuffer out(deflateBound(&s, static_cast<uLong>(data.size())) + 32);
    s.next_in = const_cast<Bytef*>(data.data());
    s.avail_in = static_cast<uInt>(data.size());
    s.next_out = out.data();
    s.avail_out = static_cast<uInt>(out.size());
    // A single call with Z_FINISH completes the stream because the output buffer is at least
    // deflateBound bytes long.
    deflate(&s, Z_FINISH);
    out.resize(s.total_out);
    deflateEnd(&s);
    return out;
}

// The low byte of i * 7 repeats after 256 bytes, so i >> 9 is mixed in to make neighbouring
// 512-byte blocks differ: byte 0 is 0, byte 512 is 1.
VLByteBuffer pattern(std::size_t size) {
    VLByteBuffer data(size);
    for (std::size_t i = 0; i < size; ++i)
        data[i] = static_cast<std::uint8_t>((i * 7) ^ (i >> 9));
    return data;
}

// The fields are big-endian: type at offset 4, version at 6, four zero bytes at 8 and the inflated
// length at 12. A length of 5000 (0x1388) ends the header with 0, 0, 0x13, 0x88.
VLByteBuffer vlzHeader(std::uint16_t type, std::uint16_t version, std::uint32_t length) {
    return {'V',
            'L',
            'Z',
            '!',
            std::uint8_t(type >> 8),
            std::uint8_t(type),
            std::uint8_t(version >> 8),
            std::uint8_t(version),
            0,
            0,
            0,
            0,
            std::uint8_t(length >> 24),
            std::uint8_t(length >> 16),
            std::uint8_t(length >> 8),
            std::uint8_t(length)};
}

void writeFile(const std::string& path, const VLByteBuffer& bytes) {
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // a test opens the file.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

TEST(VLZipUtilsTest, InflateDoublesFromTheHintAndAcceptsZlibAndGzip) {
    const VLByteBuffer original = pattern(700 * 1024);
    for (const VLByteBuffer& packed : {zlibCompress(original), gzipCompress(original)}) {
        VLByteBuffer out;
        ASSERT_EQ(vlInflateMemory(packed.data(), packed.size(), out), original.size());
        EXPECT_EQ(out, original);
        EXPECT_EQ(out.capacity(), 1024u * 1024) << "256 KiB, then 512 KiB, then 1 MiB";
    }
}

TEST(VLZipUtilsTest, TruncatedOrDamagedStreamsFailInsteadOfGrowing) {
    const VLByteBuffer packed = zlibCompress(pattern(300 * 1024));
    VLByteBuffer out;
    EXPECT_EQ(vlInflateMemory(packed.data(), packed.size() / 2, out), 0u);
    EXPECT_TRUE(out.empty());
    // 0x78 0x9c is a valid zlib header, but 0xff opens a block of the reserved type 3, so the
    // damage is met in the data.
    const VLByteBuffer garbage = {0x78, 0x9c, 0xff, 0xff, 0xff, 0xff};
    EXPECT_EQ(vlInflateMemory(garbage.data(), garbage.size(), out), 0u);
    // This stream is whole; the zero hint alone makes the call fail.
    EXPECT_EQ(vlInflateMemoryWithHint(packed.data(), packed.size(), out, 0), 0u);
}

TEST(VLZipUtilsTest, VlzHeaderIsCheckedBeforeAnythingIsAllocated) {
    const VLByteBuffer original = pattern(5000);
    const VLByteBuffer body = zlibCompress(original);
    auto file = [&](std::uint16_t type, std::uint16_t version, std::uint32_t length) {
        VLByteBuffer bytes = vlzHeader(type, version, length);
        bytes.insert(bytes.end(), body.begin(), body.end());
        return bytes;
    };
    VLByteBuffer out;
    const VLByteBuffer good = file(0, 2, 5000);
    ASSERT_EQ(vlInflateVLZData(good.data(), good.size(), out), 5000);
    EXPECT_EQ(out, original);

    // The body inflates to 5000 bytes, so declared lengths of 4000 and 6000 must both be refused:
    // the header has to match exactly.
    struct Case {
        const char* what;
        VLByteBuffer bytes;
    } bad[] = {
        {"version 3", file(0, 3, 5000)},
        {"compression type 1", file(1, 0, 5000)},
        {"length that lies short", file(0, 0, 4000)},
        {"length that lies long", file(0, 0, 6000)},
        {"length of 4 GiB", file(0, 0, 0xffffffffu)},
        {"header only", vlzHeader(0, 0, 10)},
        {"short header", VLByteBuffer{'V', 'L', 'Z', '!'}},
    };
    for (const Case& c : bad) {
        EXPECT_EQ(vlInflateVLZData(c.bytes.data(), c.bytes.size(), out), -1) << c.what;
        // Before the first case, out still holds the 5000 good bytes, so this also shows that a
        // failure clears old output.
        EXPECT_TRUE(out.empty()) << c.what;
    }
}

TEST(VLZipUtilsTest, FilesLoadWholeOrNotAtAll) {
    TempDir dir;
    const VLByteBuffer original = pattern(1500 * 1024);
    writeFile(dir.path("raw.bin"), original);
    writeFile(dir.path("big.gz"), gzipCompress(original));
    writeFile(dir.path("empty.gz"), gzipCompress({}));
    VLByteBuffer vlz = vlzHeader(0, 1, static_cast<std::uint32_t>(original.size()));
    const VLByteBuffer body = zlibCompress(original);
    vlz.insert(vlz.end(), body.begin(), body.end());
    writeFile(dir.path("data.vlz"), vlz);

    VLByteBuffer out;
    EXPECT_EQ(vlLoadFileIntoMemory(dir.path("raw.bin"), out), static_cast<long>(original.size()));
    EXPECT_EQ(out, original);
    EXPECT_EQ(vlInflateGZipFile(dir.path("big.gz"), out), static_cast<long>(original.size()));
    EXPECT_EQ(out, original);
    // A valid gzip file with no content gives 0, which keeps it apart from the -1 of a missing
    // file.
    EXPECT_EQ(vlInflateGZipFile(dir.path("empty.gz"), out), 0);
    EXPECT_EQ(vlInflateVLZFile(dir.path("data.vlz"), out), static_cast<long>(original.size()));
    EXPECT_EQ(out, original);
    for (const char* missing : {"none.bin", "none.gz", "none.vlz"}) {
        EXPECT_EQ(vlLoadFileIntoMemory(dir.path(missing), out), -1);
        EXPECT_EQ(vlInflateVLZFile(dir.path(missing), out), -1);
        EXPECT_EQ(vlInflateGZipFile(dir.path(missing), out), -1);
        EXPECT_TRUE(out.empty());
    }
}

} // namespace
