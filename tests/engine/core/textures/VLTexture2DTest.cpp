/*
 * Checks how textures are made from decoded images, raw data and PVR files. An image passes
 * through the choice of a format, the padding of its rows and size, the premultiplying of alpha
 * and the upload; tests check the sizes and flags the texture reports and read the pixels back
 * from GL. The default alpha format, the NPOT support and the PVR alpha setting are static state
 * of VLTexture2D, so tests that depend on one set it before loading.
 */
#include "engine/core/textures/VLTexture2D.h"

#include "TempDir.h"
#include "engine/core/TextureTestSupport.h"
#include "engine/core/render/VLGLStateCache.h"
#include "engine/core/render/VLShaderCache.h"
#include "platform/core/PngImage.h"

#include <cstring>
#include <fstream>
#include <stdexcept>

namespace {

using Bytes = std::vector<std::uint8_t>;

// The alpha flag is given apart from the colour, so an image can carry alpha bytes and still count
// as opaque to the loader.
platform::PngImage solid(int w, int h, std::array<std::uint8_t, 4> rgba, bool alpha) {
    platform::PngImage image(w, h);
    image.hasAlpha = alpha;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            std::memcpy(image.pixel(x, y), rgba.data(), 4);
    return image;
}

// Reads the two bytes in the machine's own order, the way GL takes 16-bit pixels; memcpy avoids a
// misaligned access.
std::uint16_t first16(const Bytes& b) {
    std::uint16_t v;
    std::memcpy(&v, b.data(), 2);
    return v;
}

class VLTexture2DTest : public TextureTest {};

TEST_F(VLTexture2DTest, FormatTableAnswersEveryKnownFormatAndRefusesOthers) {
    // The position in both arrays is the number of the format, so the order has to follow the
    // format constants.
    const int bits[] = {32, 32, 16, 8, 8, 16, 16, 16, 4, 2};
    const char* names[] = {"RGBA8888", "RGB888",   "RGB565", "A8",     "I8",
                           "AI88",     "RGBA4444", "RGB5A1", "PVRTC4", "PVRTC2"};
    for (int f = 0; f < 10; ++f) {
        EXPECT_EQ(VLTexture2D::bitsPerZozazForFormat(f), bits[f]) << f;
        EXPECT_STREQ(VLTexture2D::stringForFormat(f), names[f]) << f;
    }
    // One past the last format and one below the first: both ends of the table must be guarded.
    EXPECT_EQ(VLTexture2D::bitsPerZozazForFormat(10), -1);
    EXPECT_EQ(VLTexture2D::bitsPerZozazForFormat(-1), -1);
}

TEST_F(VLTexture2DTest, PixelConversionsPackLikeTheUploadFormats) {
    // Packing keeps the top bits of each channel. For 5551, 0x80, 0x40 and 0x20 lose three bits
    // and become 0x10, 0x08 and 0x04, and alpha 200 sets the last bit. For 4444, 0x12 0x34 0x56
    // 0x78 keeps the high digits 1, 3, 5 and 7. In 5551 an alpha below 128 clears the colour too,
    // while 565 ignores alpha.
    struct Case {
        std::array<std::uint8_t, 4> rgba;
        int format;
        std::uint16_t packed;
    } cases[] = {
        {{255, 255, 255, 127}, kVLTexture2DZozazFormat_RGB5A1, 0x0000}, // under half alpha: gone
        {{255, 255, 255, 128}, kVLTexture2DZozazFormat_RGB5A1, 0xFFFF},
        {{0x80, 0x40, 0x20, 200},
         kVLTexture2DZozazFormat_RGB5A1,
         (0x10 << 11) | (0x08 << 6) | (0x04 << 1) | 1},
        {{255, 0, 0, 255}, kVLTexture2DZozazFormat_RGB565, 0xF800},
        {{0, 255, 0, 0}, kVLTexture2DZozazFormat_RGB565, 0x07E0},
        {{0x12, 0x34, 0x56, 0x78}, kVLTexture2DZozazFormat_RGBA4444, 0x1357},
    };
    for (const Case& c : cases) {
        const Bytes out = VLTexture2D::convertRGBA8888(c.rgba, c.format);
        ASSERT_EQ(out.size(), 2u);
        EXPECT_EQ(first16(out), c.packed) << VLTexture2D::stringForFormat(c.format);
    }
    // Two pixels show the stride of four: RGB888 drops each fourth byte and A8 keeps nothing else.
    // AI88 has no conversion, which is reported as an empty result.
    const std::uint8_t two[] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(VLTexture2D::convertRGBA8888(two, kVLTexture2DZozazFormat_RGB888), (Bytes{1, 2, 3, 5, 6, 7}));
    EXPECT_EQ(VLTexture2D::convertRGBA8888(two, kVLTexture2DZozazFormat_A8), (Bytes{4, 8}));
    EXPECT_TRUE(VLTexture2D::convertRGBA8888(two, kVLTexture2DZozazFormat_AI88).empty());
}

TEST_F(VLTexture2DTest, ImageFormatFollowsAlphaAndTheDefault) {
    // An image with alpha takes the default format as it is. Without alpha, a default of RGBA4444
    // gives way to RGB565, which spends those bits on colour, while RGBA8888 stays.
    struct Case {
        int defaultFormat;
        bool alpha;
        int expected;
    } cases[] = {
        {kVLTexture2DZozazFormat_RGBA8888, false, kVLTexture2DZozazFormat_RGBA8888},
        {kVLTexture2DZozazFormat_RGBA4444, false, kVLTexture2DZozazFormat_RGB565},
        {kVLTexture2DZozazFormat_RGBA4444, true, kVLTexture2DZozazFormat_RGBA4444},
        {kVLTexture2DZozazFormat_RGB5A1, true, kVLTexture2DZozazFormat_RGB5A1},
        {kVLTexture2DZozazFormat_A8, true, kVLTexture2DZozazFormat_A8},
        {kVLTexture2DZozazFormat_RGB888, true, kVLTexture2DZozazFormat_RGB888},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(VLTexture2D::setDefaultAlphaZozazFormat(c.defaultFormat));
        const platform::PngImage image = solid(4, 4, {10, 20, 30, 255}, c.alpha);
        auto texture = RefPtr<VLTexture2D>::make();
        ASSERT_TRUE(texture->initWithCGImage(&image, kVLResolutioniPhone));
        EXPECT_EQ(texture->zozazFormat(), c.expected)
            << "default " << VLTexture2D::stringForFormat(c.defaultFormat) << ", alpha " << c.alpha;
        // The premultiplied flag follows the alpha of the image, not the format: it is set even
        // for RGB888, which stores no alpha.
        EXPECT_EQ(texture->hasPremultipliedAlpha(), c.alpha);
        EXPECT_EQ(texture->resolutionType(), kVLResolutioniPhone);
        EXPECT_NE(texture->name(), 0u);
    }
}

TEST_F(VLTexture2DTest, DefaultAlphaFormatRefusesFormatsImagesCannotTake) {
    // Sets a known good value first, so the loop can show that a refused format leaves the earlier
    // choice in place.
    ASSERT_TRUE(VLTexture2D::setDefaultAlphaZozazFormat(kVLTexture2DZozazFormat_RGBA4444));
    for (int bad : {int(kVLTexture2DZozazFormat_I8), int(kVLTexture2DZozazFormat_AI88),
                    int(kVLTexture2DZozazFormat_PVRTC4), int(kVLTexture2DZozazFormat_PVRTC2), 10, -1}) {
        EXPECT_FALSE(VLTexture2D::setDefaultAlphaZozazFormat(bad)) << bad;
        EXPECT_EQ(VLTexture2D::defaultAlphaZozazFormat(), kVLTexture2DZozazFormat_RGBA4444);
    }
    // Loading still works after the refused settings.
    const platform::PngImage image = solid(2, 2, {1, 2, 3, 4}, true);
    auto texture = RefPtr<VLTexture2D>::make();
    EXPECT_TRUE(texture->initWithCGImage(&image, 0));
}

TEST_F(VLTexture2DTest, RowsArePaddedToWholeWords) {
    // Rows are filled up to a multiple of 4 bytes, and the texture grows by the pixels this adds.
    // Five A8 pixels take 5 bytes, padded to 8, so the width becomes 8. Three RGBA8888 pixels take
    // 12 bytes and two RGB5A1 pixels take 4, so neither grows.
    struct Case {
        int defaultFormat;
        bool alpha;
        int width;
        unsigned expectedWidth;
    } cases[] = {
        {kVLTexture2DZozazFormat_RGBA4444, false, 3, 4}, // RGB565: 6 bytes a row, one pixel more
        {kVLTexture2DZozazFormat_A8, true, 5, 8},
        {kVLTexture2DZozazFormat_RGBA8888, true, 3, 3},
        {kVLTexture2DZozazFormat_RGB5A1, true, 2, 2},
    };
    for (const Case& c : cases) {
        VLTexture2D::setDefaultAlphaZozazFormat(c.defaultFormat);
        const platform::PngImage image = solid(c.width, 2, {9, 9, 9, 255}, c.alpha);
        auto texture = RefPtr<VLTexture2D>::make();
        ASSERT_TRUE(texture->initWithCGImage(&image, 0));
        EXPECT_EQ(texture->pixelsWide(), c.expectedWidth) << c.width;
        // maxS is the part of the width that holds the image, such as 3 / 4 or 5 / 8. Drawing up
        // to 1 would show the padding.
        EXPECT_FLOAT_EQ(texture->maxS(), static_cast<float>(c.width) / static_cast<float>(c.expectedWidth));
        // The content size keeps the width of the image and leaves the padding out.
        EXPECT_EQ(texture->contentSizeInPixels().width, static_cast<float>(c.width));
    }
}

TEST_F(VLTexture2DTest, WithoutNPOTTheImageSitsTopLeftInAPowerOfTwoTexture) {
    VLTexture2D::setSupportsNPOTForTesting(false);
    // 100 x 50 is rounded up to 128 x 64, and both 100 / 128 and 50 / 64 come to 0.78125.
    platform::PngImage image = solid(100, 50, {200, 40, 40, 255}, false);
    // The first and last pixels get colours of their own, so that a flipped or shifted copy cannot
    // pass.
    std::memcpy(image.pixel(0, 0), std::array<std::uint8_t, 4>{0, 0, 255, 255}.data(), 4);
    std::memcpy(image.pixel(99, 49), std::array<std::uint8_t, 4>{0, 255, 0, 255}.data(), 4);
    auto texture = RefPtr<VLTexture2D>::make();
    ASSERT_TRUE(texture->initWithCGImage(&image, 0));
    EXPECT_EQ(texture->pixelsWide(), 128u);
    EXPECT_EQ(texture->pixelsHigh(), 64u);
    EXPECT_FLOAT_EQ(texture->maxS(), 0.78125f);
    EXPECT_FLOAT_EQ(texture->maxT(), 0.78125f);

    const Bytes pixels = readTexture(texture->name(), 128, 64);
    ASSERT_FALSE(pixels.empty());
    EXPECT_EQ(at(pixels, 128, 0, 0), (Pixel{0, 0, 255, 255})) << "the image's first row comes first";
    EXPECT_EQ(at(pixels, 128, 99, 49), (Pixel{0, 255, 0, 255}));
    EXPECT_EQ(at(pixels, 128, 50, 20), (Pixel{200, 40, 40, 255}));
    // Column 100 is the first one right of the image, and row 50 below is the first one under it.
    EXPECT_EQ(at(pixels, 128, 100, 0), (Pixel{0, 0, 0, 0})) << "padding is cleared";
    EXPECT_EQ(at(pixels, 128, 0, 50), (Pixel{0, 0, 0, 0}));
}

TEST_F(VLTexture2DTest, ImageAlphaIsPremultiplied) {
    platform::PngImage image = solid(2, 1, {200, 100, 50, 128}, true);
    // White with no alpha: only premultiplying can turn its colour to 0.
    std::memcpy(image.pixel(1, 0), std::array<std::uint8_t, 4>{255, 255, 255, 0}.data(), 4);
    auto texture = RefPtr<VLTexture2D>::make();
    ASSERT_TRUE(texture->initWithCGImage(&image, 0));
    EXPECT_TRUE(texture->hasPremultipliedAlpha());
    const Bytes pixels = readTexture(texture->name(), 2, 1);
    ASSERT_FALSE(pixels.empty());
    // 200, 100 and 50 times 128 / 255 are 100.4, 50.2 and 25.1; the tolerance of 1 leaves the
    // rounding open.
    EXPECT_TRUE(near(at(pixels, 2, 0, 0), {100, 50, 25, 128}, 1))
        << ::testing::PrintToString(at(pixels, 2, 0, 0));
    EXPECT_EQ(at(pixels, 2, 1, 0), (Pixel{0, 0, 0, 0})) << "a clear pixel keeps no colour";
}

// An image handed over to be used up becomes the same texture as one copied, whether it is converted where
// it lies (RGBA8888 without padding) or has to be copied after all; converted in place, its pixels go.
TEST_F(VLTexture2DTest, AnImageUsedUpGivesTheTextureOfACopiedOne) {
    struct Case {
        const char* name;
        int defaultFormat;
        bool alpha;
        bool npot;
        // Tells whether initWithDecodedImage should have used the image's own buffer, which it
        // then leaves empty.
        bool convertedInPlace;
    } cases[] = {
        {"opaque", kVLTexture2DZozazFormat_RGBA8888, false, true, true},
        {"alpha, premultiplied where it lies", kVLTexture2DZozazFormat_RGBA8888, true, true, true},
        {"padded to powers of two", kVLTexture2DZozazFormat_RGBA8888, true, false, false},
        {"another format", kVLTexture2DZozazFormat_RGBA4444, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VLTexture2D::setDefaultAlphaZozazFormat(c.defaultFormat);
        VLTexture2D::setSupportsNPOTForTesting(c.npot);
        // Three pixels of RGBA8888 fill whole words and need no row padding, so copying is forced
        // only by the powers of two (4 x 2) or by another format.
        platform::PngImage image = solid(3, 2, {200, 100, 50, 255}, c.alpha);
        // One half clear and one fully clear pixel make the two ways differ if either handles
        // alpha in another manner.
        std::memcpy(image.pixel(1, 0), std::array<std::uint8_t, 4>{10, 220, 90, 128}.data(), 4);
        std::memcpy(image.pixel(2, 1), std::array<std::uint8_t, 4>{255, 255, 255, 0}.data(), 4);
        auto copied = RefPtr<VLTexture2D>::make();
        // The copying way has to run first: it leaves the image as it was, while the second call
        // may empty it.
        ASSERT_TRUE(copied->initWithCGImage(&image, 0));
        auto usedUp = RefPtr<VLTexture2D>::make();
        ASSERT_TRUE(usedUp->initWithDecodedImage(image, 0));
        EXPECT_EQ(image.pixels.empty(), c.convertedInPlace);
        ASSERT_EQ(usedUp->pixelsWide(), copied->pixelsWide());
        ASSERT_EQ(usedUp->pixelsHigh(), copied->pixelsHigh());
        EXPECT_EQ(usedUp->hasPremultipliedAlpha(), copied->hasPremultipliedAlpha());
        const int w = static_cast<int>(copied->pixelsWide()), h = static_cast<int>(copied->pixelsHigh());
        const Bytes expected = readTexture(copied->name(), w, h);
        ASSERT_FALSE(expected.empty());
        // Compares the whole texture, padding included, byte for byte.
        EXPECT_EQ(readTexture(usedUp->name(), w, h), expected);
    }
}

TEST_F(VLTexture2DTest, ImagesThatCannotBecomeTexturesAreRefused) {
    auto texture = RefPtr<VLTexture2D>::make();
    EXPECT_FALSE(texture->initWithCGImage(nullptr, 0));
    const platform::PngImage empty;
    EXPECT_FALSE(texture->initWithCGImage(&empty, 0));
    // The limit comes from the configuration at run time, so the test holds for whatever size the
    // GL in use allows.
    const int max = VLConfiguration::sharedConfiguration()->maxTextureSize();
    ASSERT_GT(max, 0);
    // One pixel over the limit in width; a height of 1 keeps the image small.
    const platform::PngImage wide = solid(max + 1, 1, {1, 1, 1, 255}, false);
    EXPECT_FALSE(texture->initWithCGImage(&wide, 0));
    platform::PngImage spent = solid(2, 2, {1, 1, 1, 255}, false);
    spent.pixels.clear(); // what a conversion in place leaves: it must not be taken for the picture again
    EXPECT_FALSE(texture->initWithDecodedImage(spent, 0));
    // The same object went through every refusal, and a name of 0 means that none of them left a
    // GL texture behind.
    EXPECT_EQ(texture->name(), 0u);
}

TEST_F(VLTexture2DTest, UploadOfAFormatWithoutGLMappingThrows) {
    const std::uint8_t pixel[4] = {};
    // Two known formats that have no GL upload mapping here, and a number that is no format at
    // all. These throw instead of returning false as a bad image does.
    for (int format : {int(kVLTexture2DZozazFormat_I8), int(kVLTexture2DZozazFormat_PVRTC4), 42}) {
        auto texture = RefPtr<VLTexture2D>::make();
        EXPECT_THROW((void)texture->initWithData(pixel, format, 1, 1, {1, 1}), std::logic_error) << format;
    }
}

TEST_F(VLTexture2DTest, DrawInRectShowsTheImageUprightInOneDrawCall) {
    // Top half red, bottom half blue, drawn over the whole viewport with identity matrices.
    platform::PngImage image = solid(4, 4, {255, 0, 0, 255}, false);
    for (int y = 2; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            std::memcpy(image.pixel(x, y), std::array<std::uint8_t, 4>{0, 0, 255, 255}.data(), 4);
    auto texture = RefPtr<VLTexture2D>::make();
    ASSERT_TRUE(texture->initWithCGImage(&image, 0));
    // Nearest filtering keeps the red and blue halves from blending along their border.
    texture->setAliasTexParameters();

    // With identity matrices the rectangle from -1 to 1 is the whole clip space, so the image
    // covers the full viewport.
    glViewport(0, 0, _window->drawableWidth(), _window->drawableHeight());
    // Black differs from both halves, so a spot that was not drawn cannot pass for the image.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // The counter is static and may already hold draws, so the test compares the difference.
    const std::uint32_t drawsBefore = VLDirector::drawCallCount();
    texture->drawInRect({{-1, -1}, {2, 2}});
    EXPECT_EQ(VLDirector::drawCallCount(), drawsBefore + 1);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    const platform::PngImage frame = _window->readFramebuffer();
    // Alpha is set to 255 here because only the colour of the frame is under test.
    auto sample = [&](int x, int y) {
        const std::uint8_t* p = frame.pixel(x, y);
        return Pixel{p[0], p[1], p[2], 255};
    };
    const int w = frame.width, h = frame.height;
    // The samples lie a quarter from the top and from the bottom, well away from the border
    // between the halves.
    EXPECT_TRUE(near(sample(w / 2, h / 4), {255, 0, 0, 255}, 8)) << "top of the image at the top";
    EXPECT_TRUE(near(sample(w / 2, 3 * h / 4), {0, 0, 255, 255}, 8));
}

TEST_F(VLTexture2DTest, FilterParametersFollowMipmaps) {
    const platform::PngImage image = solid(8, 8, {1, 2, 3, 255}, false);
    auto texture = RefPtr<VLTexture2D>::make();
    ASSERT_TRUE(texture->initWithCGImage(&image, 0));
    // Asks GL for the state of the bound texture, so the texture is bound first; the result is the
    // pair of minifying and magnifying filter.
    auto filters = [&] {
        GLint minFilter = 0, magFilter = 0;
        vlGLBindTexture2D(texture->name());
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magFilter);
        return std::pair<GLint, GLint>(minFilter, magFilter);
    };
    EXPECT_EQ(filters(), (std::pair<GLint, GLint>(GL_LINEAR, GL_LINEAR)));
    texture->setAliasTexParameters();
    EXPECT_EQ(filters(), (std::pair<GLint, GLint>(GL_NEAREST, GL_NEAREST)));
    texture->generateMipmap();
    ASSERT_TRUE(texture->hasMipmaps());
    // The setter chooses by whether mipmaps exist at the time of the call, so it is called again
    // after they are made. Only the minifying filter changes, since GL has no mipmap modes for
    // magnifying.
    texture->setAliasTexParameters();
    EXPECT_EQ(filters(), (std::pair<GLint, GLint>(GL_NEAREST_MIPMAP_NEAREST, GL_NEAREST)));
    texture->setAntiAliasTexParameters();
    EXPECT_EQ(filters(), (std::pair<GLint, GLint>(GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR)));
}

// Every generated PVR fixture, raw and wrapped, uploads to the same picture as the raw RGBA8888 one (within
// what the smaller formats can hold).
TEST_F(VLTexture2DTest, PVRFixturesLoadInEveryVersionFormatAndWrapping) {
    // The raw version 2 file in RGBA8888 loses nothing and serves as the picture that the others
    // are measured against.
    auto reference = RefPtr<VLTexture2D>::make();
    ASSERT_TRUE(reference->initWithPVRFile("fixtures/crate_v2_rgba8888.pvr"));
    ASSERT_EQ(reference->pixelsWide(), 32u);
    const Bytes expected = readTexture(reference->name(), 32, 32);
    ASSERT_FALSE(expected.empty());

    struct Format {
        // The tolerance follows from the bits of a channel: four bits give steps of 255 / 15 = 17,
        // five bits steps of about 8.
        const char* name;
        int format;
        int tolerance;
    } formats[] = {{"rgba8888", kVLTexture2DZozazFormat_RGBA8888, 0},
                   {"rgba4444", kVLTexture2DZozazFormat_RGBA4444, 17},
                   {"rgb565", kVLTexture2DZozazFormat_RGB565, 8}};
    // Goes through two versions, three formats and three wrappings, 18 files in all, with names
    // such as "fixtures/crate_v2_rgb565.pvr.gz".
    for (const char* version : {"v2", "v3"})
        for (const Format& f : formats)
            for (const char* wrapping : {"", ".gz", ".vlz"}) {
                const std::string file =
                    std::string("fixtures/crate_") + version + "_" + f.name + ".pvr" + wrapping;
                SCOPED_TRACE(file);
                auto texture = RefPtr<VLTexture2D>::make();
                ASSERT_TRUE(texture->initWithPVRFile(file));
                EXPECT_EQ(texture->zozazFormat(), f.format);
                EXPECT_EQ(texture->pixelsWide(), 32u);
                EXPECT_EQ(texture->pixelsHigh(), 32u);
                EXPECT_EQ(texture->contentSizeInPixels(), (CGSize{32, 32}));
                EXPECT_FLOAT_EQ(texture->maxS(), 1);
                EXPECT_FALSE(texture->hasMipmaps());
                const Bytes pixels = readTexture(texture->name(), 32, 32);
                ASSERT_EQ(pixels.size(), expected.size());
                // Keeps the largest difference of any channel, so a failure prints one number
                // instead of thousands.
                int worst = 0;
                for (std::size_t i = 0; i < pixels.size(); ++i)
                    worst = std::max(worst, std::abs(int(pixels[i]) - int(expected[i])));
                EXPECT_LE(worst, f.tolerance);
            }
}

TEST_F(VLTexture2DTest, PVRPremultipliedAlphaComesFromTheFileOrTheClassSetting) {
    // Both values are needed: the version 2 file has to follow the setting, and the version 3 file
    // has to report true even when the setting is false.
    for (bool classSetting : {false, true}) {
        VLTexture2D::PVRImagesHavePremultipliedAlpha(classSetting);
        auto v2 = RefPtr<VLTexture2D>::make();
        ASSERT_TRUE(v2->initWithPVRFile("fixtures/crate_v2_rgba4444.pvr"));
        EXPECT_EQ(v2->hasPremultipliedAlpha(), classSetting) << "version 2 files do not say";
        auto v3 = RefPtr<VLTexture2D>::make();
        ASSERT_TRUE(v3->initWithPVRFile("fixtures/crate_v3_rgba4444.pvr"));
        EXPECT_TRUE(v3->hasPremultipliedAlpha()) << "the version 3 fixture's flags say so";
    }
}

TEST_F(VLTexture2DTest, BadPVRFilesFailCleanly) {
    TempDir dir;
    // Reads a good fixture whole, so that the broken files can be made by cutting it.
    auto readFile = [](const std::string& name) {
        std::ifstream in(VLFileUtils::sharedFileUtils()->fullPathForFilename(name), std::ios::binary);
        return Bytes((std::istreambuf_iterator<char>(in)), {});
    };
    const Bytes whole = readFile("fixtures/crate_v3_rgba8888.pvr");
    const Bytes zipped = readFile("fixtures/crate_v3_rgba8888.pvr.gz");
    const Bytes packed = readFile("fixtures/crate_v3_rgba8888.pvr.vlz");
    // The cuts below take the first 30 bytes or half of a file; these checks keep the iterators
    // inside the data.
    ASSERT_GT(whole.size(), 52u);
    ASSERT_GT(zipped.size(), 40u);
    ASSERT_GT(packed.size(), 40u);
    // The stream is a temporary, closed at the end of its statement, so the file is complete
    // before a loader opens it.
    auto writeFile = [&](const std::string& name, const Bytes& bytes) {
        std::ofstream(dir.path(name), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return dir.path(name);
    };
    // Covers a header cut short, bytes that are no PVR data, compressed files that end halfway, an
    // empty one and one that does not exist.
    const std::string cases[] = {
        writeFile("header-only.pvr", Bytes(whole.begin(), whole.begin() + 30)),
        writeFile("garbage.pvr", Bytes(200, 0x41)),
        writeFile("cut.pvr.gz", Bytes(zipped.begin(), zipped.begin() + zipped.size() / 2)),
        writeFile("cut.pvr.vlz", Bytes(packed.begin(), packed.begin() + packed.size() / 2)),
        writeFile("empty.pvr.vlz", Bytes{}),
        dir.path("missing.pvr"),
    };
    for (const std::string& path : cases) {
        // Each path gets a fresh texture, so a name left by one failure cannot hide behind
        // another.
        auto texture = RefPtr<VLTexture2D>::make();
        EXPECT_FALSE(texture->initWithPVRFile(path)) << path;
        EXPECT_EQ(texture->name(), 0u);
    }
}

} // namespace
