#pragma once

#include "engine/core/files/VLFileUtils.h"
#include "engine/core/render/VLConfiguration.h"
#include "engine/core/render/VLGLStateCache.h"
#include "engine/core/render/VLGLView.h"
#include "engine/core/render/VLShaderCache.h"
#include "engine/core/scene/VLDirectorDisplayLink.h"
#include "engine/core/textures/VLTexture2D.h"
#include "engine/core/textures/VLTextureCache.h"
#include "platform/core/AutoreleasePool.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/Log.h"
#include "platform/core/PngImage.h"
#include "platform/core/Ref.h"

#include <GLES2/gl2ext.h>
#include <array>
#include <cstdlib>
#include <gtest/gtest.h>

// The whole display side on a 64 x 64 point offscreen window with RGBA8 colour and a packed depth-stencil
// buffer: the director draws in 2-D, one point a pixel. Caches are emptied at the end and every object
// the test made must be gone again.
class OnScreenTest : public ::testing::Test {
public:
    static constexpr int kSide = 64;
    using Pixel = std::array<int, 4>;

protected:
    void SetUp() override {
        platform::DeviceProfile::setCurrent(
            platform::DeviceProfile::forKind(platform::DeviceProfile::Kind::Phone));
        // Singletons that outlive a test exist before the count starts; the configuration is read afresh
        // for this test's context.
        VLFileUtils::sharedFileUtils();
        VLConfiguration::purgeSharedConfiguration();
        VLConfiguration::sharedConfiguration();
        VLDirector::purgeSharedDirector();
        _pool.drain();
        _liveAtStart = Ref::liveObjectCount();

        VLDirector::setDefaultDirector(&VLDirectorDisplayLink::create);
        _director = static_cast<VLDirectorDisplayLink*>(VLDirector::sharedDirector());
        _view = VLGLView::viewWithFrame({{0, 0}, {kSide, kSide}}, VLGLView::kEAGLColorFormatRGBA8,
                                        GL_DEPTH24_STENCIL8_OES);
        ASSERT_NE(_view, nullptr);
        // A new context: nothing the cache remembers from an earlier one holds.
        vlGLInvalidateStateCache();
        _director->setView(_view);
        _director->setProjection(VLDirector::Projection2D);
        clearScreen();
    }

    void TearDown() override {
        VLTextureCache::purgeSharedTextureCache();
        _pool.drain();
        VLShaderCache::purgeSharedShaderCache();
        VLTexture2D::setSupportsNPOTForTesting(std::nullopt);
        VLDirector::purgeSharedDirector();
        VLDirector::setDefaultDirector(nullptr);
        _pool.drain();
        EXPECT_EQ(Ref::liveObjectCount(), _liveAtStart) << "objects leaked or freed twice";
        vlGLInvalidateStateCache();
    }

    static void clearScreen() {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    }

    // The window's pixels, bottom row first, as GL reads them.
    static std::vector<std::uint8_t> readScreen() {
        std::vector<std::uint8_t> pixels(std::size_t(kSide) * kSide * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kSide, kSide, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

    // (x, y) counted from the bottom left, in window pixels.
    static Pixel at(const std::vector<std::uint8_t>& rgba, int x, int y, int width = kSide) {
        const std::uint8_t* p = &rgba[(std::size_t(y) * width + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }

    static bool near(const Pixel& a, const Pixel& b, int tolerance = 2) {
        for (int i = 0; i < 4; ++i)
            if (std::abs(a[i] - b[i]) > tolerance)
                return false;
        return true;
    }

    AutoreleasePool _pool;
    VLDirectorDisplayLink* _director = nullptr;
    VLGLView* _view = nullptr;
    long _liveAtStart = 0;
};

inline std::ostream& operator<<(std::ostream& out, const std::array<int, 4>& p) {
    return out << "(" << p[0] << ", " << p[1] << ", " << p[2] << ", " << p[3] << ")";
}
