#pragma once

#include "TempDir.h"
#include "engine/core/TextureTestSupport.h"
#include "engine/nodes/VLAnimationCache.h"
#include "engine/nodes/VLSpriteFrameCache.h"
#include "platform/core/PngImage.h"
#include "support/PixelProjection.h"

#include <fstream>
#include <string>

// A GL test whose window maps one point to one pixel, with the sprite-frame and animation caches emptied
// again at the end (before the leak count), and a folder for fixture files.
class SpriteTest : public TextureTest {
protected:
    void SetUp() override {
        TextureTest::SetUp();
        usePixelProjection(64);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    void TearDown() override {
        VLAnimationCache::purgeSharedAnimationCache();
        VLSpriteFrameCache::purgeSharedSpriteFrameCache();
        _pool.drain();
        TextureTest::TearDown();
    }

    std::string writeText(const std::string& name, const std::string& text) {
        const std::string path = _dir.path(name);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    // An opaque image of four colour quadrants: red top-left, green top-right, blue bottom-left, white
    // bottom-right (top as the file stores it).
    std::string writeQuadrants(const std::string& name, int width, int height) {
        platform::PngImage image(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const bool right = x >= width / 2, bottom = y >= height / 2;
                const std::uint8_t rgb[3] = {
                    std::uint8_t(!bottom && !right ? 255 : (bottom && right ? 255 : 0)),
                    std::uint8_t(!bottom && right ? 255 : (bottom && right ? 255 : 0)),
                    std::uint8_t(bottom ? 255 : 0)};
                std::uint8_t* p = image.pixel(x, y);
                p[0] = rgb[0], p[1] = rgb[1], p[2] = rgb[2], p[3] = 255;
            }
        const std::string path = _dir.path(name);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        image.write(path);
        return path;
    }

    static std::string plist(const std::string& body) {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + body +
               "</dict></plist>\n";
    }

    static std::vector<std::uint8_t> readFrame() {
        std::vector<std::uint8_t> pixels(64 * 64 * 4);
        glReadPixels(0, 0, 64, 64, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

    TempDir _dir;
};
