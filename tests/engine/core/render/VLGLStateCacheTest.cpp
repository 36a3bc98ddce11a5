/*
 * Checks the GL state cache by counting the GL calls that get through it and by reading the state
 * back from the driver. The cache tests share one pattern: set a state, set it again, and expect
 * the call count to grow only where GL really had to change. Invalidation and texture deletion
 * come in between, because both must make the cache forget what it knew about programs and
 * textures. The last test needs no GL context and checks how an extension name is looked up in a
 * list.
 */
#include "engine/core/render/VLGLStateCache.h"

#include "engine/core/VLGLTestContext.h"

#include <thread>

namespace {

using Call = VLGLShim::Call;

// Tests compare calls() with absolute numbers such as 1u, so the counters and the cache must start
// fresh for each test.
class VLGLStateCacheTest : public VLGLTestContext {};

// A query that fails leaves its output untouched, so starting from -1 makes the failure show up as
// a mismatch instead of a random value.
GLint glInteger(GLenum name) {
    GLint value = -1;
    glGetIntegerv(name, &value);
    return value;
}

TEST_F(VLGLStateCacheTest, RepeatedProgramReachesGLOnceUntilInvalidated) {
    vlGLUseProgram(0);
    vlGLUseProgram(0);
    EXPECT_EQ(calls(Call::UseProgram), 1u);
    vlGLInvalidateStateCache();
    vlGLUseProgram(0);
    EXPECT_EQ(calls(Call::UseProgram), 2u) << "after invalidation the first call always reaches GL";
}

TEST_F(VLGLStateCacheTest, BlendOneZeroTurnsBlendingOffOnce) {
    vlGLBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(glInteger(GL_BLEND_SRC_RGB), GL_SRC_ALPHA);
    EXPECT_EQ(glInteger(GL_BLEND_DST_RGB), GL_ONE_MINUS_SRC_ALPHA);

    vlGLBlendFunc(GL_ONE, GL_ZERO);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    // Summing the three counters catches a repeat that reaches GL by any of the routes, whichever
    // way blending was switched off.
    const unsigned long before = calls(Call::Disable) + calls(Call::Enable) + calls(Call::BlendFunc);
    vlGLBlendFunc(GL_ONE, GL_ZERO);
    EXPECT_EQ(calls(Call::Disable) + calls(Call::Enable) + calls(Call::BlendFunc), before);
}

TEST_F(VLGLStateCacheTest, EachUnitKeepsItsOwnTexture) {
    GLuint textures[2];
    glGenTextures(2, textures);
    vlGLBindTextureN(1, textures[0]);
    vlGLBindTexture2D(textures[0]);
    EXPECT_EQ(calls(Call::BindTexture), 2u) << "the same texture on two units is two binds";
    vlGLBindTexture2D(textures[0]);
    EXPECT_EQ(calls(Call::BindTexture), 2u);
    glDeleteTextures(2, textures);
}

TEST_F(VLGLStateCacheTest, SkippedBindStillLeavesItsUnitActive) {
    GLuint textures[2];
    glGenTextures(2, textures);
    vlGLBindTexture2D(textures[0]);
    vlGLBindTextureN(1, textures[1]);
    ASSERT_EQ(glInteger(GL_ACTIVE_TEXTURE), GL_TEXTURE1);

    // Unit 0 still holds the texture, so no bind, but parameters set next must reach that texture.
    const unsigned long binds = calls(Call::BindTexture);
    // Returning early on the cached texture would leave unit 1 active, and a later glTexParameteri
    // would then change textures[1] instead of textures[0].
    vlGLBindTexture2D(textures[0]);
    EXPECT_EQ(calls(Call::BindTexture), binds);
    EXPECT_EQ(glInteger(GL_ACTIVE_TEXTURE), GL_TEXTURE0);
    EXPECT_EQ(glInteger(GL_TEXTURE_BINDING_2D), static_cast<GLint>(textures[0]));
    glDeleteTextures(2, textures);
}

TEST_F(VLGLStateCacheTest, DeletedTextureNameIsBoundAgainWhenReused) {
    // ES 2.0 creates a texture on its first bind, which stands in for a driver handing a freed name out
    // again.
    const GLuint name = 77;
    vlGLBindTexture2D(name);
    vlGLDeleteTexture(name);
    // GL itself resets the binding to 0 when a bound texture is deleted. If the cache still
    // remembered 77, the next bind would be skipped and nothing would be bound.
    ASSERT_EQ(glInteger(GL_TEXTURE_BINDING_2D), 0);
    vlGLBindTexture2D(name);
    EXPECT_EQ(calls(Call::BindTexture), 2u);
    EXPECT_EQ(glInteger(GL_TEXTURE_BINDING_2D), static_cast<GLint>(name));
    vlGLDeleteTexture(name);
}

TEST_F(VLGLStateCacheTest, VertexAttributesChangeOnlyWhereTheFlagsDiffer) {
    vlGLEnableVertexAttribs(kVLVertexAttribFlag_Position | kVLVertexAttribFlag_TexCoords);
    vlGLEnableVertexAttribs(kVLVertexAttribFlag_Position | kVLVertexAttribFlag_TexCoords);
    EXPECT_EQ(calls(Call::EnableVertexAttribArray), 2u);
    EXPECT_EQ(calls(Call::DisableVertexAttribArray), 0u);

    // Position stays on, Color is switched on and TexCoords off: enables go from 2 to 3 and
    // disables from 0 to 1.
    vlGLEnableVertexAttribs(kVLVertexAttribFlag_Position | kVLVertexAttribFlag_Color);
    EXPECT_EQ(calls(Call::EnableVertexAttribArray), 3u);
    EXPECT_EQ(calls(Call::DisableVertexAttribArray), 1u);
    GLint enabled[3];
    for (GLuint i = 0; i < 3; ++i)
        glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled[i]);
    EXPECT_EQ(enabled[0], GL_TRUE);
    EXPECT_EQ(enabled[1], GL_TRUE);
    EXPECT_EQ(enabled[2], GL_FALSE);
}

TEST_F(VLGLStateCacheTest, ViewportWidensAboutItsCentreByThePowerOfTwoThatFits) {
    GLint most[2] = {};
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, most);
    ASSERT_GE(most[0], 1024);
    // Rounded down to an even number, since an odd side is never widened. With a limit of 16384
    // this is 4096: four times gives exactly 16384, while eight times would be 32768 and too wide.
    const GLsizei quarter = most[0] / 4 - (most[0] / 4) % 2;
    const struct {
        GLint x, y;
        GLsizei width, height;
        int widening;
    } cases[] = {
        {0, 0, 64, 32, 8},      // room for the widest
        {10, -6, 64, 32, 8},    // the centre stays where it was asked for
        {0, 0, quarter, 32, 4}, // only four times fits across
        {0, 0, most[0], 32, 1}, // no room at all
        {0, 0, 63, 32, 1},      // an odd side would put the corner between pixels
        {0, 0, 64, 0, 1},       // nothing to draw
    };
    for (const auto& c : cases) {
        vlGLViewport(c.x, c.y, c.width, c.height);
        EXPECT_EQ(vlGLViewportWidening(), c.widening) << c.width << "x" << c.height;
        GLint viewport[4] = {};
        glGetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(viewport[2], c.width * c.widening);
        EXPECT_EQ(viewport[3], c.height * c.widening);
        // Comparing twice the centre keeps the sum in whole numbers. For the second case the
        // centre is 10 + 32 = 42 and the widened width 512, so the corner lies at -214, and 2 *
        // -214 + 512 = 84 = 2 * 10 + 64.
        EXPECT_EQ(2 * viewport[0] + viewport[2], 2 * c.x + c.width) << "centre across";
        EXPECT_EQ(2 * viewport[1] + viewport[3], 2 * c.y + c.height) << "centre up";
    }
    // The last case ended at a widening of 1, so a viewport that widens by 8 is set first;
    // otherwise the check after invalidation would pass without any reset.
    vlGLViewport(0, 0, 64, 32);
    vlGLInvalidateStateCache();
    EXPECT_EQ(vlGLViewportWidening(), 1);
}

TEST_F(VLGLStateCacheTest, VertexArrayBindingSurvivesInvalidation) {
    if (!VLGLShim::hasVertexArrayObjects())
        GTEST_SKIP() << "the driver has no vertex-array objects";
    GLuint vao = 0;
    VLGLShim::genVertexArrays(1, &vao);
    vlGLBindVAO(vao);
    vlGLBindVAO(vao);
    EXPECT_EQ(calls(Call::BindVertexArray), 1u);
    vlGLInvalidateStateCache();
    vlGLBindVAO(vao);
    EXPECT_EQ(calls(Call::BindVertexArray), 1u);
    // Attribute changes happen outside any vertex-array object.
    vlGLEnableVertexAttribs(kVLVertexAttribFlag_Position);
    // The second bind is the cache leaving the vertex-array object, so that the attribute change
    // isn't recorded in it.
    EXPECT_EQ(calls(Call::BindVertexArray), 2u);
    VLGLShim::deleteVertexArrays(1, &vao);
}

TEST_F(VLGLStateCacheTest, AnotherThreadsBindsDoNotDisturbThisThreadsCache) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    vlGLBindTexture2D(texture);
    unsigned long otherThreadBinds = 0;
    std::thread loader([&] {
        // The name differs from this thread's texture. With a shared cache, the bind after the
        // join would look like a change and raise the count to 2.
        vlGLBindTexture2D(texture + 1000);
        // Counts are kept per thread too: this reads 1 although the main thread has already made a
        // bind of its own.
        otherThreadBinds = VLGLShim::count(Call::BindTexture);
    });
    loader.join();
    EXPECT_EQ(otherThreadBinds, 1u);
    vlGLBindTexture2D(texture);
    EXPECT_EQ(calls(Call::BindTexture), 1u);
    EXPECT_EQ(glInteger(GL_TEXTURE_BINDING_2D), static_cast<GLint>(texture));
    vlGLDeleteTexture(texture);
}

// A plain substring search would accept "GL_EXT" at the start of a longer name, or a name that
// goes on with "_two". The empty name must not match either, even next to a trailing space.
TEST(VLGLShimTest, ExtensionNamesMatchWholeWordsOnly) {
    struct Case {
        const char* list;
        const char* name;
        bool found;
    } cases[] = {
        {"GL_EXT_discard_framebuffer", "GL_EXT", false},
        {"GL_EXT_discard_framebuffer", "GL_EXT_discard_framebuffer", true},
        {"GL_OES_a GL_EXT_discard_framebuffer GL_OES_b", "GL_EXT_discard_framebuffer", true},
        {"GL_EXT_discard_framebuffer_two", "GL_EXT_discard_framebuffer", false},
        {"", "GL_OES_a", false},
        {"GL_OES_a ", "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VLGLShim::extensionListContains(c.list, c.name), c.found) << c.list << " / " << c.name;
}

} // namespace
