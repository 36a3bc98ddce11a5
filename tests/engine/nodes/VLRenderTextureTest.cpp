/*
 * Checks a render texture by drawing known rectangles into it and reading the result back in
 * several ways: as an image, from the framebuffer, on the screen through its sprite, and from
 * saved JPEG and PNG files. A fixture bakes one three-colour picture that several tests share, so
 * the sample points in them depend on that layout. The saving tests first point the data home at a
 * temporary folder and then ask for the documents path. The remaining tests cover refused sizes
 * and formats, storage rounding, the GL clear values and the drawing of child nodes.
 */
#include "engine/nodes/VLRenderTexture.h"

#include "OnScreenTestSupport.h"
#include "TempDir.h"
#include "engine/core/render/VLDrawingPrimitives.h"
#include "engine/core/render/VLMatrixStack.h"
#include "engine/nodes/VLSprite.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/Paths.h"

#include <csetjmp>
#include <cstdio>
#include <filesystem>
#include <jpeglib.h>

namespace {

// The documents folder of one test: a private data home, so that saved files land in a fresh place.
class ScopedDataHome {
public:
    // The old value is copied into a string before setenv runs, because the pointer from getenv
    // may no longer be valid afterwards. An unset variable leaves the copy empty, and the
    // destructor takes an empty copy as the sign to unset the variable again.
    explicit ScopedDataHome(const std::string& dir) {
        if (const char* old = std::getenv("XDG_DATA_HOME"))
            _old = old;
        setenv("XDG_DATA_HOME", dir.c_str(), 1);
    }
    ~ScopedDataHome() {
        if (_old.empty())
            unsetenv("XDG_DATA_HOME");
        else
            setenv("XDG_DATA_HOME", _old.c_str(), 1);
    }

private:
    std::string _old;
};

// The library knows only the jpeg_error_mgr part. It has to stay the first member, so that a
// pointer to it can be cast back to the whole struct to reach the jump buffer.
struct JpegErrors {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

// Decodes JPEG bytes to RGB rows, top row first; false on any error.
bool decodeJpeg(const std::string& bytes, std::vector<std::uint8_t>& rgb, int* width, int* height) {
    jpeg_decompress_struct info;
    JpegErrors errors;
    info.err = jpeg_std_error(&errors.base);
    // The library expects error_exit not to return, and its default handler ends the process.
    // Jumping out instead turns a broken file into a failed check.
    errors.base.error_exit = [](j_common_ptr c) {
        std::longjmp(reinterpret_cast<JpegErrors*>(c->err)->jump, 1);
    };
    // setjmp returns 0 when called directly and 1 when the handler jumps back here. It must come
    // before the decoding calls, since a jump needs a filled buffer, and this function must still
    // be running when the jump happens.
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    // The source reads straight from the string's memory, so the bytes must stay unchanged until
    // decoding ends.
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    jpeg_read_header(&info, TRUE);
    // Reading the header sets a default output colour space, so the choice of RGB has to come
    // after it and before decompression starts.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    *width = static_cast<int>(info.output_width);
    *height = static_cast<int>(info.output_height);
    // Three bytes per pixel without row padding: a 32 x 16 picture takes 1536 bytes.
    rgb.resize(std::size_t(*width) * *height * 3);
    while (info.output_scanline < info.output_height) {
        // The library advances output_scanline as it delivers rows, which moves the target and
        // ends the loop. At width 32, row 2 starts at byte 2 * 32 * 3 = 192.
        JSAMPROW row = &rgb[std::size_t(info.output_scanline) * *width * 3];
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

class VLRenderTextureTest : public OnScreenTest {
protected:
    // A 32 x 16 point texture: red over the top half, half-transparent green over the bottom-left quarter,
    // blue over the bottom-right quarter. Drawn in window points, which map onto the texture one to one.
    VLRenderTexture* bake() {
        VLRenderTexture* texture = VLRenderTexture::renderTextureWithWidth(32, 16);
        EXPECT_NE(texture, nullptr);
        if (!texture)
            return nullptr;
        texture->beginWithClear(0, 0, 0, 0);
        // Points count upwards from the bottom edge, so the span from y 8 to 16 is the top half.
        vlDrawSolidRect({0, 8}, {32, 16}, {1, 0, 0, 1});
        vlDrawSolidRect({0, 0}, {16, 8}, {0, 0.5f, 0, 0.5f}); // premultiplied
        vlDrawSolidRect({16, 0}, {32, 8}, {0, 0, 1, 1});
        texture->end();
        return texture;
    }
};

TEST_F(VLRenderTextureTest, BakedPictureIsUprightInTheImageAndOnScreen) {
    // The colour differs from GL's default of all zeros and from the clear colour bake() uses, so
    // a value that was not put back would show.
    glClearColor(0.25f, 0.5f, 0.75f, 1);
    VLRenderTexture* texture = bake();
    ASSERT_NE(texture, nullptr);
    GLfloat clear[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_FLOAT_EQ(clear[0], 0.25f) << "the clear colour is as it was before the clear";
    EXPECT_FLOAT_EQ(clear[2], 0.75f);
    EXPECT_EQ(texture->contentSize(), (CGSize{32, 16}));

    // The image: top row first, premultiplied.
    std::unique_ptr<platform::PngImage> image = texture->newCGImage();
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->width, 32);
    ASSERT_EQ(image->height, 16);
    // Image rows count from the top while the drawing counted from the bottom: row 2 lies near
    // point y 13, in the red half, and row 13 near y 2, in the lower half.
    auto pixel = [&](int x, int y) {
        const std::uint8_t* p = image->pixel(x, y);
        return Pixel{p[0], p[1], p[2], p[3]};
    };
    EXPECT_PRED3(near, pixel(4, 2), (Pixel{255, 0, 0, 255}), 2) << "top is red";
    EXPECT_PRED3(near, pixel(4, 13), (Pixel{0, 128, 0, 128}), 2) << "bottom left is green, premultiplied";
    EXPECT_PRED3(near, pixel(28, 13), (Pixel{0, 0, 255, 255}), 2) << "bottom right is blue";

    // The texture's rows run bottom-up, so its first row is the blue and green bottom.
    std::vector<std::uint8_t> stored(32 * 16 * 4);
    // A plain begin() binds the texture without clearing it, so the picture from bake() is still
    // there to read.
    texture->begin();
    glReadPixels(0, 0, 32, 16, GL_RGBA, GL_UNSIGNED_BYTE, stored.data());
    texture->end();
    EXPECT_PRED3(near, at(stored, 28, 0, 32), (Pixel{0, 0, 255, 255}), 2);

    // Through its sprite, centred on the node's position.
    clearScreen();
    texture->setPosition({32, 32});
    texture->visit();
    const std::vector<std::uint8_t> screen = readScreen();
    // Centred on (32, 32), the 32 x 16 sprite covers x 16 to 48 and y 24 to 40, with red from y 32
    // up. The points (20, 37), (44, 26) and (20, 26) fall in red, blue and green, and x 10 is
    // outside.
    EXPECT_PRED3(near, at(screen, 20, 37), (Pixel{255, 0, 0, 255}), 2) << "red stays on top";
    EXPECT_PRED3(near, at(screen, 44, 26), (Pixel{0, 0, 255, 255}), 2);
    EXPECT_PRED3(near, at(screen, 20, 26), (Pixel{0, 128, 0, 255}), 2) << "half green over black";
    EXPECT_PRED3(near, at(screen, 10, 32), (Pixel{0, 0, 0, 255}), 2) << "nothing outside the sprite";
}

TEST_F(VLRenderTextureTest, SavedFilesDecodeToThePicture) {
    TempDir home;
    // Declared after the folder, so it is destroyed first and the variable is restored while the
    // folder object still exists.
    ScopedDataHome scoped(home.root());
    VLRenderTexture* texture = bake();
    ASSERT_NE(texture, nullptr);
    const std::string documents = platform::Paths::documentsDir();

    ASSERT_TRUE(texture->saveToFile("plain.jpg")) << "one argument writes JPEG";
    ASSERT_TRUE(texture->saveToFile("shot.png", VLRenderTexture::kVLImageFormatPNG));
    // A format value that is neither of the two supported ones must fail without leaving a file
    // behind.
    EXPECT_FALSE(texture->saveToFile("other.gif", 2));
    EXPECT_FALSE(std::filesystem::exists(documents + "/other.gif"));

    std::string bytes;
    ASSERT_TRUE(platform::AtomicFile::read(documents + "/plain.jpg", bytes));
    ASSERT_GT(bytes.size(), 2u);
    // A JPEG stream starts with the marker bytes FF D8, so this shows the default format even
    // before the decoder runs.
    EXPECT_EQ(std::uint8_t(bytes[0]), 0xFF);
    EXPECT_EQ(std::uint8_t(bytes[1]), 0xD8);
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;
    ASSERT_TRUE(decodeJpeg(bytes, rgb, &width, &height));
    ASSERT_EQ(width, 32);
    ASSERT_EQ(height, 16);
    auto jpegAt = [&](int x, int y) {
        const std::uint8_t* p = &rgb[(std::size_t(y) * width + x) * 3];
        return Pixel{p[0], p[1], p[2], 255};
    };
    // JPEG is lossy, so the tolerance is 24 here against 2 or 3 for the exact formats.
    EXPECT_PRED3(near, jpegAt(4, 2), (Pixel{255, 0, 0, 255}), 24) << "top is red";
    EXPECT_PRED3(near, jpegAt(28, 13), (Pixel{0, 0, 255, 255}), 24) << "bottom right is blue";
    EXPECT_PRED3(near, jpegAt(4, 13), (Pixel{0, 128, 0, 255}), 24) << "JPEG shows the green over black";

    const std::optional<platform::PngImage> png = platform::PngImage::read(documents + "/shot.png");
    ASSERT_TRUE(png);
    ASSERT_EQ(png->width, 32);
    ASSERT_EQ(png->height, 16);
    const std::uint8_t* red = png->pixel(4, 2);
    EXPECT_PRED3(near, (Pixel{red[0], red[1], red[2], red[3]}), (Pixel{255, 0, 0, 255}), 2);
    const std::uint8_t* green = png->pixel(4, 13);
    // The texture holds premultiplied green, 128 at alpha 128. The file holds the colour divided
    // by alpha, 128 * 255 / 128 = 255, and the extra step of tolerance leaves room for rounding.
    EXPECT_PRED3(near, (Pixel{green[0], green[1], green[2], green[3]}), (Pixel{0, 255, 0, 128}), 3)
        << "PNG keeps straight alpha";
}

TEST_F(VLRenderTextureTest, OnlyPlainFileNamesAreSaved) {
    TempDir home;
    ScopedDataHome scoped(home.root());
    VLRenderTexture* texture = bake();
    ASSERT_NE(texture, nullptr);
    for (const char* name :
         {"", ".", "..", "../escape.png", "sub/dir.png", "back\\slash.png", "/tmp/abs.png"}) {
        // The format is a valid one, so the name is the only reason to refuse.
        EXPECT_FALSE(texture->saveToFile(name, VLRenderTexture::kVLImageFormatPNG)) << name;
    }
    EXPECT_FALSE(std::filesystem::exists(home.root() + "/wakeloop/escape.png"));
    // Counting regular files through the whole private home also finds one written under an
    // unexpected name. Folders may exist and do not count.
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(home.root()))
        files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 0u);
}

TEST_F(VLRenderTextureTest, SizesAndFormatsAFramebufferCannotTakeGiveNothing) {
    // Each row has one fault and is otherwise usable, so a null result points at that fault. A
    // depth of 0 asks for no depth buffer.
    struct Case {
        int width, height, format;
        GLuint depth;
        const char* why;
    } cases[] = {
        {0, 10, kVLTexture2DZozazFormat_RGBA8888, 0, "no width"},
        {10, -1, kVLTexture2DZozazFormat_RGBA8888, 0, "negative height"},
        {1 << 20, 8, kVLTexture2DZozazFormat_RGBA8888, 0, "wider than any texture"},
        {8, 8, kVLTexture2DZozazFormat_A8, 0, "alpha only"},
        {8, 8, kVLTexture2DZozazFormat_PVRTC4, 0, "compressed"},
        {8, 8, kVLTexture2DZozazFormat_RGBA8888, GL_RGBA4, "a colour format as depth: incomplete"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VLRenderTexture::renderTextureWithWidth(c.width, c.height, c.format, c.depth), nullptr)
            << c.why;
    // The counterpart to the refusals: another colour format with a real depth format has to
    // succeed.
    VLRenderTexture* withDepth = VLRenderTexture::renderTextureWithWidth(8, 8, kVLTexture2DZozazFormat_RGB565,
                                                                         GL_DEPTH24_STENCIL8_OES);
    ASSERT_NE(withDepth, nullptr);
    EXPECT_NE(withDepth->depthRenderBufffer(), 0u);
}

TEST_F(VLRenderTextureTest, StorageIsWholePixelsRoundedToPowersOfTwoWhereNeeded) {
    VLTexture2D::setSupportsNPOTForTesting(false);
    _director->setContentScaleFactor(2);
    VLRenderTexture* texture = VLRenderTexture::renderTextureWithWidth(100, 50);
    ASSERT_NE(texture, nullptr);
    // At scale 2 the 100 x 50 points become 200 x 100 pixels, and without support for other sizes
    // each side goes up to the next power of two, 256 and 128. The content size keeps the
    // unrounded values.
    EXPECT_EQ(texture->texture()->pixelsWide(), 256u);
    EXPECT_EQ(texture->texture()->pixelsHigh(), 128u);
    EXPECT_EQ(texture->texture()->contentSizeInPixels(), (CGSize{200, 100}));
    EXPECT_EQ(texture->contentSize(), (CGSize{100, 50}));
    unsigned w = 0, h = 0;
    // The same size and scale with rounding not needed gives the plain pixel size.
    VLRenderTexture::storageSize(100, 50, 2, true, &w, &h);
    EXPECT_EQ(w, 200u);
    EXPECT_EQ(h, 100u);
    // The director outlives this texture, so the scale is put back for whatever uses it next.
    _director->setContentScaleFactor(1);
}

TEST_F(VLRenderTextureTest, ClearsLeaveTheGLClearValuesAsTheyWere) {
    VLRenderTexture* texture = VLRenderTexture::renderTextureWithWidth(8, 8, kVLTexture2DZozazFormat_RGBA8888,
                                                                       GL_DEPTH24_STENCIL8_OES);
    ASSERT_NE(texture, nullptr);
    // These three values differ from GL's defaults and from the values passed to the clears below,
    // so neither a reset nor a leftover can pass for a restored value.
    glClearColor(0.25f, 0.5f, 0.75f, 1);
    glClearDepthf(0.125f);
    glClearStencil(5);
    auto expectUnchanged = [](const char* after) {
        GLfloat color[4], depth = 0;
        GLint stencil = 0;
        glGetFloatv(GL_COLOR_CLEAR_VALUE, color);
        glGetFloatv(GL_DEPTH_CLEAR_VALUE, &depth);
        glGetIntegerv(GL_STENCIL_CLEAR_VALUE, &stencil);
        EXPECT_FLOAT_EQ(color[1], 0.5f) << after;
        EXPECT_FLOAT_EQ(depth, 0.125f) << after;
        EXPECT_EQ(stencil, 5) << after;
    };
    texture->beginWithClear(1, 0, 0, 1, 0.5f, 3);
    texture->end();
    expectUnchanged("beginWithClear with depth and stencil");
    // This clear is called outside a begin and end pair and must still reach the texture, which
    // the final pixel check confirms: green has replaced the red of the first clear.
    texture->clear(0, 1, 0, 1);
    expectUnchanged("clear");
    texture->clearDepth(0.75f);
    expectUnchanged("clearDepth");
    texture->begin();
    texture->clearStencil(9);
    texture->end();
    expectUnchanged("clearStencil");
    std::unique_ptr<platform::PngImage> image = texture->newCGImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->pixel(4, 4)[1], 255) << "the last colour clear shows";
}

class Counter : public VLNode {
public:
    // Yellow has full red and no blue, so its red channel tells it from the blue clear colour used
    // in the test.
    void draw() override {
        vlDrawSolidRect({0, 0}, {4, 4}, {1, 1, 0, 1});
        ++draws;
    }
    int draws = 0;
};

TEST_F(VLRenderTextureTest, OtherChildrenAreDrawnIntoTheTextureOnlyWithAutoDraw) {
    VLRenderTexture* texture = VLRenderTexture::renderTextureWithWidth(8, 8);
    ASSERT_NE(texture, nullptr);
    auto child = RefPtr<Counter>::make();
    texture->addChild(child.get());
    texture->visit();
    EXPECT_EQ(child->draws, 0) << "autoDraw is off after init";

    texture->setAutoDraw(true);
    texture->setClearFlags(GL_COLOR_BUFFER_BIT);
    texture->setClearColor({0, 0, 1, 1});
    texture->visit();
    EXPECT_EQ(child->draws, 1);
    std::unique_ptr<platform::PngImage> image = texture->newCGImage();
    ASSERT_NE(image, nullptr);
    // Row 6 of 8 from the top is point row 1 from the bottom, inside the 4 x 4 square. The pixel
    // at (6, 1) is up and to the right of it, where just the clear colour lies.
    EXPECT_EQ(image->pixel(1, 6)[0], 255) << "the child's yellow square, bottom left";
    EXPECT_EQ(image->pixel(6, 1)[2], 255) << "the clear colour elsewhere";

    texture->end(); // unpaired: ignored, the matrix stacks stay balanced
    vmMat4 top;
    vmGLGetMatrix(VM_GL_MODELVIEW, &top);
    // The first element of an identity matrix is 1, as it should be with no transform left on the
    // stack.
    EXPECT_FLOAT_EQ(top.mat[0], 1);
}

} // namespace
