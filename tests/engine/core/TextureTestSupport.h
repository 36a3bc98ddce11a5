#pragma once

#include "VLGLTestContext.h"
#include "engine/core/files/VLFileUtils.h"
#include "engine/core/render/VLConfiguration.h"
#include "engine/core/render/VLShaderCache.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/core/textures/VLTexture2D.h"
#include "engine/core/textures/VLTextureAtlas.h"
#include "engine/core/textures/VLTextureCache.h"
#include "platform/core/DeviceProfile.h"

#include <GLES2/gl2.h>
#include <GLES3/gl3.h>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

// A GL test whose textures, caches and device settings start afresh and are all gone again at the end.
class TextureTest : public VLGLTestContext {
protected:
    using Pixel = std::array<int, 4>;

    void SetUp() override {
        VLGLTestContext::SetUp();
        // The singletons that outlive a test exist before the count starts; the director does not. Its end
        // empties the caches registered with it, which the end of the test empties too: one is made for
        // that when an earlier test left none.
        VLFileUtils::sharedFileUtils();
        VLConfiguration::sharedConfiguration();
        VLDirector::sharedDirector();
        VLDirector::purgeSharedDirector();
        _pool.drain();
        // An earlier test of the process may have left the caches filled; the end empties them, so they are
        // emptied before the count too.
        VLTextureCache::purgeSharedTextureCache();
        VLFileUtils::sharedFileUtils()->purgeCachedEntries();
        _pool.drain();
        VLShaderCache::purgeSharedShaderCache();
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

    // Whether the atlas's vertex buffer holds quads [begin, end) as the atlas does, in either layout.
    static ::testing::AssertionResult vertexBufferHolds(const VLTextureAtlas& atlas, unsigned begin,
                                                        unsigned end) {
        using Quad = VLTextureAtlas::Quad;
        if (begin >= end)
            return ::testing::AssertionSuccess();
        const std::size_t n = end - begin;
        auto read = [](GLuint buffer, std::size_t offset, std::size_t bytes, void* out) {
            glBindBuffer(GL_ARRAY_BUFFER, buffer);
            const void* data =
                glMapBufferRange(GL_ARRAY_BUFFER, GLintptr(offset), GLsizeiptr(bytes), GL_MAP_READ_BIT);
            if (data)
                std::memcpy(out, data, bytes);
            glUnmapBuffer(GL_ARRAY_BUFFER);
            glBindBuffer(GL_ARRAY_BUFFER, 0);
            return data != nullptr;
        };
        std::vector<Quad> mirrored(n);
        bool ok = false;
        if (!atlas.cornersApart()) {
            ok = read(atlas.vertexBuffer(), begin * sizeof(Quad), n * sizeof(Quad), mirrored.data());
        } else {
            std::vector<vlVertex3F> corners(n * 4);
            std::vector<VLQuadBuffers::CornerPaint> paint(n * 4);
            ok = read(atlas.vertexBuffer(), begin * 4 * sizeof(vlVertex3F),
                      corners.size() * sizeof(vlVertex3F), corners.data()) &&
                 read(atlas.paintBuffer(), begin * sizeof(paint[0]) * 4, paint.size() * sizeof(paint[0]),
                      paint.data());
            for (std::size_t i = 0; i < n; ++i) {
                vlV3F_C4B_T2F* c[4] = {&mirrored[i].tl, &mirrored[i].bl, &mirrored[i].tr, &mirrored[i].br};
                for (std::size_t k = 0; k < 4; ++k)
                    *c[k] = {corners[i * 4 + k], paint[i * 4 + k].colors, paint[i * 4 + k].texCoords};
            }
        }
        if (!ok)
            return ::testing::AssertionFailure() << "the vertex buffer cannot be read";
        for (std::size_t i = 0; i < n; ++i)
            if (std::memcmp(&mirrored[i], atlas.quads() + begin + i, sizeof(Quad)) != 0)
                return ::testing::AssertionFailure()
                       << "quad " << begin + i << " differs in the vertex buffer";
        return ::testing::AssertionSuccess();
    }

    long _liveAtStart = 0;
};
