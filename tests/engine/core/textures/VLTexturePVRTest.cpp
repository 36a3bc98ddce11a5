/*
 * Checks how VLTexturePVR reads PVR containers of version 2 and 3, and how it uploads them to GL.
 * The builders make small files in memory field by field, so a test can make the header disagree
 * with the bytes that follow it. One group of tests hands these bytes straight to the unpack
 * methods and compares the resulting level table; the other writes them to a temporary directory
 * and goes through the file and URL loaders, which also undo the compression and create the GL
 * texture.
 */
#include "engine/core/textures/VLTexturePVR.h"
#include "platform/core/RefPtr.h"

#include "TempDir.h"
#include "engine/core/VLGLTestContext.h"
#include "engine/core/render/VLConfiguration.h"

#include <cstring>

#include <fstream>
#include <zlib.h>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Writes the lowest byte first whatever the host's byte order: 52 becomes 0x34, 0, 0, 0. The
// caller must have sized the buffer to at least `at` + 4 bytes, since nothing is checked here.
void put32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// `dataLength` is what the header claims and `actualData` what really follows, so the two can be
// set apart to build a damaged file. Height goes before width in the header, the reverse of the
// parameter order.
Bytes v2File(std::uint32_t w, std::uint32_t h, std::uint32_t pixelType, std::uint32_t dataLength,
             std::uint32_t alphaMask, std::size_t actualData) {
    // The filler also stays in the header fields not set below, such as those at 12 and 24, so a
    // file that unpacks shows that the loader accepts non-zero values there.
    Bytes b(52 + actualData, 0x5a);
    put32(b, 0, 52);
    put32(b, 4, h);
    put32(b, 8, w);
    put32(b, 16, pixelType);
    put32(b, 20, dataLength);
    put32(b, 40, alphaMask);
    put32(b, 44, 0x21525650);
    return b;
}

// `metadata` is both written to the header and added to the size, so by default the two agree and
// pixel data starts at 52 + `metadata`. The 64-bit format is stored as two words, low half first.
Bytes v3File(std::uint64_t format, std::uint32_t flags, std::uint32_t w, std::uint32_t h,
             std::uint32_t levels, std::uint32_t metadata, std::size_t actualData) {
    Bytes b(52 + metadata + actualData, 0x33);
    put32(b, 0, 0x03525650);
    put32(b, 4, flags);
    put32(b, 8, static_cast<std::uint32_t>(format));
    put32(b, 12, static_cast<std::uint32_t>(format >> 32));
    put32(b, 24, h);
    put32(b, 28, w);
    put32(b, 44, levels);
    put32(b, 48, metadata);
    return b;
}

constexpr std::uint64_t kRGBA8888 = 0x08080808'61626772ull; // "rgba" 8,8,8,8

// Comparing the whole list checks the number of levels along with the size of each.
std::vector<std::uint32_t> levelSizes(const VLTexturePVR& pvr) {
    std::vector<std::uint32_t> sizes;
    for (const auto& m : pvr.mipmaps())
        sizes.push_back(m.len);
    return sizes;
}

class VLTexturePVRTest : public VLGLTestContext {};

TEST_F(VLTexturePVRTest, LevelTablesFollowTheBlockRules) {
    // PVRTC4, 16x16, five levels: 4x4 blocks of 8 bytes, never fewer than 2x2 blocks.
    auto pvrtc = RefPtr<VLTexturePVR>::make();
    // 16x16 is 4x4 blocks, 16 * 8 = 128 bytes. 8x8 is 2x2 blocks, 32 bytes, and the three smaller
    // levels are held at that minimum, so the data adds up to 128 + 4 * 32 = 256.
    Bytes file = v3File(3, 0, 16, 16, 5, 0, 256);
    ASSERT_TRUE(pvrtc->unpackPVRv3Data(file.data(), file.size()));
    EXPECT_EQ(levelSizes(*pvrtc), (std::vector<std::uint32_t>{128, 32, 32, 32, 32}));
    EXPECT_EQ(pvrtc->format(), 8);

    // Version 2 RGBA8888 4x4 with two levels: the data length decides how many levels there are.
    auto v2 = RefPtr<VLTexturePVR>::make();
    // At 4 bytes a pixel, 4x4 takes 64 bytes and 2x2 takes 16, which uses up the 80 bytes after
    // two levels. The non-zero alpha mask is what hasAlpha is expected to reflect.
    file = v2File(4, 4, 0x12, 64 + 16, 0xff, 80);
    ASSERT_TRUE(v2->unpackPVRv2Data(file.data(), file.size()));
    EXPECT_EQ(levelSizes(*v2), (std::vector<std::uint32_t>{64, 16}));
    EXPECT_TRUE(v2->hasAlpha());

    // A last level shorter than its size keeps the bytes that remain.
    auto shortLast = RefPtr<VLTexturePVR>::make();
    // The second level, 2x2, would need 16 bytes but only 10 are left. The 8 bytes of metadata
    // move the first level to 52 + 8 = 60.
    file = v3File(kRGBA8888, 0, 4, 4, 2, 8, 64 + 10);
    ASSERT_TRUE(shortLast->unpackPVRv3Data(file.data(), file.size()));
    EXPECT_EQ(levelSizes(*shortLast), (std::vector<std::uint32_t>{64, 10}));
    EXPECT_EQ(shortLast->mipmaps()[0].offset, 60u) << "data starts after the metadata";

    // Only compressed levels are held to at least 2x2 blocks: uncompressed RGBA8888 4x2 has levels of
    // 4x2, 2x1 and 1x1 pixels, not three levels padded out to 2x2.
    auto small = RefPtr<VLTexturePVR>::make();
    file = v3File(kRGBA8888, 0, 4, 2, 3, 0, 32 + 8 + 4);
    ASSERT_TRUE(small->unpackPVRv3Data(file.data(), file.size()));
    EXPECT_EQ(levelSizes(*small), (std::vector<std::uint32_t>{32, 8, 4}));
}

TEST_F(VLTexturePVRTest, VersionThreeFlagsForcePremultipliedAlpha) {
    auto pvr = RefPtr<VLTexturePVR>::make();
    // The 2 after the format is the flags word; the file is otherwise an ordinary 2x2 image with
    // one level of 16 bytes.
    Bytes file = v3File(kRGBA8888, 2, 2, 2, 1, 0, 16);
    ASSERT_TRUE(pvr->unpackPVRv3Data(file.data(), file.size()));
    EXPECT_TRUE(pvr->hasPremultipliedAlpha());
    EXPECT_TRUE(pvr->forcePremultipliedAlpha());
}

// Each case spoils one thing in a small file, and `v3` picks the unpack method it is given to. The
// lambdas patch a field after building, where the builder's own parameters can't produce the
// mismatch.
TEST_F(VLTexturePVRTest, DamagedHeadersAreRefused) {
    struct Case {
        const char* what;
        Bytes bytes;
        bool v3;
    } cases[] = {
        {"v2 without its tag",
         [] {
             Bytes b = v2File(2, 2, 0x12, 16, 0, 16);
             put32(b, 44, 0);
             return b;
         }(),
         false},
        {"v2 unknown pixel type", v2File(2, 2, 0x99, 16, 0, 16), false},
        {"v2 data length past the end", v2File(2, 2, 0x12, 4096, 0, 16), false},
        {"v2 more than 16 levels", v2File(1, 1, 0x12, 17 * 4, 0, 17 * 4), false},
        {"v3 unknown format", v3File(0x1234, 0, 2, 2, 1, 0, 16), true},
        {"v3 metadata past the end",
         [] {
             Bytes b = v3File(kRGBA8888, 0, 2, 2, 1, 0, 16);
             put32(b, 48, 1000);
             return b;
         }(),
         true},
        {"v3 levels past the end", v3File(kRGBA8888, 0, 2, 2, 3, 0, 16), true},
        {"v3 with 17 levels", v3File(kRGBA8888, 0, 1, 1, 17, 0, 17 * 4), true},
        {"too short for a header", Bytes(20, 0), true},
    };
    for (const Case& c : cases) {
        auto pvr = RefPtr<VLTexturePVR>::make();
        EXPECT_FALSE(c.v3 ? pvr->unpackPVRv3Data(c.bytes.data(), c.bytes.size())
                          : pvr->unpackPVRv2Data(c.bytes.data(), c.bytes.size()))
            << c.what;
    }
}

TEST_F(VLTexturePVRTest, FilesUploadRawGzippedAndInVlz) {
    TempDir dir;
    const Bytes raw = v3File(kRGBA8888, 0, 4, 4, 3, 0, 64 + 16 + 4);
    std::ofstream(dir.path("a.pvr"), std::ios::binary)
        .write(reinterpret_cast<const char*>(raw.data()), raw.size());
    {
        // gzclose writes out what zlib still buffers, so it has to come before the file is loaded.
        gzFile gz = gzopen(dir.path("a.pvr.gz").c_str(), "wb");
        gzwrite(gz, raw.data(), static_cast<unsigned>(raw.size()));
        gzclose(gz);
    }
    {
        // `size` goes in as the room available and comes back from compress as the bytes really
        // used; the buffer is then cut to 16 + `size`, so that no padding follows the stream.
        uLongf size = compressBound(static_cast<uLong>(raw.size()));
        Bytes vlz(16 + size, 0);
        std::memcpy(vlz.data(), "VLZ!", 4);
        // The unpacked length is stored highest byte first, unlike the PVR header fields: 136
        // bytes (52 of header, 84 of pixels) gives 0, 0, 0, 136.
        const auto n = static_cast<std::uint32_t>(raw.size());
        vlz[12] = std::uint8_t(n >> 24), vlz[13] = std::uint8_t(n >> 16), vlz[14] = std::uint8_t(n >> 8),
        vlz[15] = std::uint8_t(n);
        compress(vlz.data() + 16, &size, raw.data(), static_cast<uLong>(raw.size()));
        vlz.resize(16 + size);
        std::ofstream(dir.path("a.pvr.vlz"), std::ios::binary)
            .write(reinterpret_cast<const char*>(vlz.data()), vlz.size());
    }
    // All three files hold the same 4x4 image with levels of 64, 16 and 4 bytes, so the results
    // must not depend on the packing.
    for (const char* name : {"a.pvr", "a.pvr.gz", "a.pvr.vlz"}) {
        VLTexturePVR* pvr = VLTexturePVR::pvrTextureWithContentsOfFile(dir.path(name));
        ASSERT_TRUE(pvr) << name;
        EXPECT_NE(pvr->name(), 0u) << name;
        EXPECT_EQ(pvr->numberOfMipmaps(), 3u) << name;
        EXPECT_TRUE(glIsTexture(pvr->name())) << name;
    }
    EXPECT_FALSE(VLTexturePVR::pvrTextureWithContentsOfFile(dir.path("missing.pvr")));
    EXPECT_FALSE(VLTexturePVR::pvrTextureWithContentsOfURL("http://example.invalid/a.pvr"));
    EXPECT_TRUE(VLTexturePVR::pvrTextureWithContentsOfURL("file://" + dir.path("a.pvr")));
}

TEST_F(VLTexturePVRTest, CompressedDataNeedsAGLThatTakesIt) {
    // The expected refusal only holds where GL lacks PVRTC, so elsewhere the test is skipped.
    if (VLConfiguration::sharedConfiguration()->supportsPVRTC())
        GTEST_SKIP() << "this GL takes PVRTC";
    TempDir dir;
    // The file itself is well formed, one 16x16 level of 128 bytes, so the missing GL support is
    // what makes loading fail.
    const Bytes file = v3File(3, 0, 16, 16, 1, 0, 128);
    std::ofstream(dir.path("c.pvr"), std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), file.size());
    EXPECT_FALSE(VLTexturePVR::pvrTextureWithContentsOfFile(dir.path("c.pvr")));
}

} // namespace
