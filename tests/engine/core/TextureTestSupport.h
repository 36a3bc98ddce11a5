#pragma once

#include "VLGLTestContext.h"
#include "engine/core/files/VLFileUtils.h"
#include "engine/core/render/VLConfiguration.h"
#include "engine/core/render/VLShaderCache.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/core/textures/VLTexture2D.h"
#include "engine/core/textures/VLTextureCache.h"
#include "platform/DeviceProfile.h"

#include <GLES2/gl2.h>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <vector>

// A GL test whose textures, caches and device settings start afresh and are all gone again at the end.
class TextureTest : public VLGLTestContext {
protected:
    using Pixel = std::array<int, 4>;

    void SetUp() override {
        VLGLTestContext::SetUp();
        // The singletons that outlive a test exist before the count starts; the director does not.
        VLFileUtils::sharedFileUtils();
        VLConfiguration::sharedConfiguration();
        VLDirector::purgeSharedDirector();
        _pool.drain();
        _liveAtStart = Ref::liveObjectCount();
        useDevice(platform::DeviceProfile::Kind::Phone, 1);
    }

    void TearDown() override {
        VLTextureCache::purgeSharedTextureCache();
        _pool.drain();
        VLShaderCache::purgeSharedShaderCache();
        VLTexture2D::setSupportsNPOTForTesting(std::nullopt);
        VLTexture2D::setDefaultAlphaZozazFormat(kVLTexture2DZozazFormat_RGBA8888);
        VLTexture2D::PVRImagesHavePremultipliedAlpha(false);
        useDevice(platform::DeviceProfile::Kind::Retina, 1);
        VLDirector::purgeSharedDirector();
        _pool.drain();
        EXPECT_EQ(Ref::liveObjectCount(), _liveAtStart) << "objects leaked or freed twice";
        VLGLTestContext::TearDown();
    }

    // The running device and content scale, with the resolver's search order rebuilt for them.
    static void useDevice(platform::DeviceProfile::Kind kind, float scale) {
        platform::DeviceProfile::setCurrent(platform::DeviceProfile::forKind(kind));
        VLDirector::sharedDirector()->setContentScaleFactor(scale);
        VLFileUtils* files = VLFileUtils::sharedFileUtils();
        files->purgeCachedEntries();
        files->buildSearchResolutionsOrder();
    }

    // The texture's pixels as RGBA bytes, first uploaded row first, read through a framebuffer.
    static std::vector<std::uint8_t> readTexture(GLuint name, int width, int height) {
        GLuint framebuffer = 0;
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, name, 0);
        std::vector<std::uint8_t> pixels;
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
            pixels.resize(std::size_t(width) * height * 4);
            glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &framebuffer);
        return pixels;
    }

    static Pixel at(const std::vector<std::uint8_t>& rgba, int width, int x, int y) {
        const std::uint8_t* p = &rgba[(std::size_t(y) * width + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }

    static bool near(const Pixel& a, const Pixel& b, int tolerance) {
        for (int i = 0; i < 4; ++i)
            if (std::abs(a[i] - b[i]) > tolerance)
                return false;
        return true;
    }

    long _liveAtStart = 0;
};
