/*
 * Checks how shader programs are assembled, built, cached and fed with uniforms on a real GL
 * driver. The shared cache builds the engine's programs by key, while the program class also takes
 * source text or file names and returns null when a stage fails. A program built by hand needs its
 * attributes added, then link, then updateUniforms before it can say which built-in uniforms it
 * uses. The uniform tests count GL calls through VLGLShim to show that unchanged values are not
 * sent again, and read values back from the driver to show that changed ones arrive.
 */
#include "engine/core/render/VLGLProgram.h"

#include "engine/core/render/VLMatrixStack.h"
#include "engine/core/render/VLShaderCache.h"

#include "ForkedChild.h"
#include "TempDir.h"
#include "engine/core/VLGLTestContext.h"
#include "engine/core/files/VLFileUtils.h"

#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

using Call = VLGLShim::Call;

class VLGLProgramTest : public VLGLTestContext {
protected:
    // The cached programs and the matrix stacks are shared between tests; they are released before
    // the base class takes the context down.
    void TearDown() override {
        VLShaderCache::purgeSharedShaderCache();
        vmGLFreeAll();
        VLGLTestContext::TearDown();
    }
};

TEST_F(VLGLProgramTest, AllEightBuiltInProgramsLinkOnThisDriver) {
    VLShaderCache* cache = VLShaderCache::sharedShaderCache();
    for (const char* key :
         {kVLShader_PositionTextureColor, kVLShader_PositionTextureColorAlphaTest, kVLShader_PositionColor,
          kVLShader_PositionTexture, kVLShader_PositionTexture_uColor, kVLShader_PositionTextureA8Color,
          kVLShader_Position_uColor, kVLShader_PositionLengthTexureColor}) {
        VLGLProgram* program = cache->programForKey(key);
        ASSERT_NE(program, nullptr) << key;
        // Starts as false, so a query that writes nothing counts as a failure.
        GLint linked = GL_FALSE;
        glGetProgramiv(program->program(), GL_LINK_STATUS, &linked);
        EXPECT_EQ(linked, GL_TRUE) << key;
        EXPECT_TRUE(program->usesMVP()) << key;
        EXPECT_FALSE(program->usesTime()) << key;
    }
    EXPECT_EQ(cache->programForKey("NoSuchShader"), nullptr);
}

// Built-in programs are built when first asked for; a built-in key that a game removed or took over keeps
// what the game left there, through a later request and the building of the rest.
TEST_F(VLGLProgramTest, ABuiltInKeyRemovedOrTakenOverIsNotBuiltAgain) {
    VLShaderCache* cache = VLShaderCache::sharedShaderCache();
    // A null program marks the key as removed, which is different from a key that was never asked
    // for: the latter is built on request.
    cache->addProgram(nullptr, kVLShader_PositionColor);
    VLGLProgram* own = cache->programForKey(kVLShader_Position_uColor);
    ASSERT_NE(own, nullptr);
    // Puts one program under a second built-in key, so the checks below can tell it by its address
    // from a freshly built one.
    cache->addProgram(own, kVLShader_PositionTexture);
    EXPECT_EQ(cache->programForKey(kVLShader_PositionColor), nullptr);
    // Builds the remaining built-in programs and has to pass over both keys touched above.
    cache->loadDefaultShaders();
    EXPECT_EQ(cache->programForKey(kVLShader_PositionColor), nullptr);
    EXPECT_EQ(cache->programForKey(kVLShader_PositionTexture), own);
    EXPECT_NE(cache->programForKey(kVLShader_PositionTextureColor), nullptr);
}

TEST_F(VLGLProgramTest, ExtensionDirectivesGoBeforeEverythingElse) {
    // GLSL wants #extension lines before any other code, so the assembler lifts them out of the
    // body and puts them ahead of the precision line it adds.
    const std::string text = VLGLProgram::assembleSource(
        GL_FRAGMENT_SHADER,
        "varying lowp vec4 v;\n  #extension GL_OES_standard_derivatives : enable\nvoid main() {}\n");
    // rfind with position 0 matches only at the start, so a result of 0 means the text begins with
    // this.
    EXPECT_EQ(text.rfind("  #extension GL_OES_standard_derivatives : enable\nprecision mediump float;\n", 0),
              0u)
        << text;
    // The body follows the added declarations, with the directive's line taken out and not left
    // behind as a copy.
    EXPECT_NE(text.find("//VL INCLUDES END\n\nvarying lowp vec4 v;\nvoid main() {}\n"), std::string::npos)
        << text;
    // Vertex shaders start with highp precision, the fragment shader above with mediump.
    EXPECT_EQ(
        VLGLProgram::assembleSource(GL_VERTEX_SHADER, "void main() {}").rfind("precision highp float;\n", 0),
        0u);
}

TEST_F(VLGLProgramTest, ABrokenShaderGivesNoProgramInsteadOfStopping) {
    // "nonsense" is not declared, so the vertex stage fails although the fragment stage is valid.
    EXPECT_EQ(VLGLProgram::programWithVertexShaderByteArray("void main() { gl_Position = nonsense; }",
                                                            "void main() { gl_FragColor = vec4(1.0); }"),
              nullptr);
    EXPECT_EQ(VLGLProgram::programWithVertexShaderFilename("no/such.vsh", "no/such.fsh"), nullptr);
}

// The engine's own programs always build, so one that does not is a programming error: the process stops
// with the driver's reason and the source in the log, rather than run on with its nodes drawing nothing.
class VLShaderCacheStopsOwnProcess : public VLGLProgramTest {};

TEST_F(VLShaderCacheStopsOwnProcess, AnEngineProgramThatDoesNotBuildStopsAfterLoggingItsSource) {
    OWN_PROCESS();
    // In this style googletest starts the test program afresh for each death check. A plain fork
    // would copy only the calling thread, leaving out threads a GL driver may have started.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const VLShaderCache::Attribute position[] = {{kVLAttributeNamePosition, 0}};
    const char* vertex = "attribute vec4 a_position;\nvoid main() { gl_Position = a_position; }\n";
    EXPECT_DEATH(VLShaderCache::buildEngineProgram("Broken", "void main() { gl_Position = nonsense; }\n",
                                                   "void main() { gl_FragColor = vec4(1.0); }\n", position),
                 "the vertex shader does not compile.*void main\\(\\) \\{ gl_Position = nonsense; \\}.*"
                 "the engine's program \"Broken\" does not compile");
    // Both stages compile here. The fragment shader reads v_never, which the vertex shader does
    // not declare, so the failure comes at the link step and gives the other message.
    EXPECT_DEATH(VLShaderCache::buildEngineProgram(
                     "Unlinked", vertex,
                     "varying lowp vec4 v_never;\nvoid main() { gl_FragColor = v_never; }\n", position),
                 "the engine's program \"Unlinked\" does not link");
    // What builds is handed back, ready to draw with.
    RefPtr<VLGLProgram> built = VLShaderCache::buildEngineProgram(
        "Plain", vertex, "void main() { gl_FragColor = vec4(1.0); }\n", position);
    ASSERT_TRUE(built);
    EXPECT_NE(built->program(), 0u);
}

// Shader files are found the way other resources are: a folder on the search path and the name lookup apply.
TEST_F(VLGLProgramTest, ShaderFilesAreFoundThroughFileNameResolution) {
    TempDir dir;
    std::ofstream(dir.path("flat.vsh")) << "attribute vec4 a_position;\n"
                                           "void main() { gl_Position = VL_MVPMatrix * a_position; }\n";
    // No file is called flat.fsh: the fragment shader is found only if the name lookup turns it
    // into flat-v2.fsh, and both files only if the search path is used.
    std::ofstream(dir.path("flat-v2.fsh")) << "void main() { gl_FragColor = vec4(1.0); }\n";
    VLFileUtils* files = VLFileUtils::sharedFileUtils();
    // The file utilities are shared by the whole process, so the settings are saved before they
    // are changed.
    const std::vector<std::string> searchPath = files->searchPath();
    const std::map<std::string, std::string> lookup = files->filenameLookup();
    files->setSearchPath({"", dir.root()});
    files->setFilenameLookup({{"flat.fsh", "flat-v2.fsh"}});
    files->purgeCachedEntries();
    RefPtr<VLGLProgram> program(VLGLProgram::programWithVertexShaderFilename("flat.vsh", "flat.fsh"));
    // Put back before the first assertion, because a failing ASSERT leaves the test at once and
    // would keep the temporary settings for later tests. The cached entries are purged again for
    // the same reason: they may name files in the temporary folder.
    files->setSearchPath(searchPath);
    files->setFilenameLookup(lookup);
    files->purgeCachedEntries();
    ASSERT_TRUE(program);
    // GL applies attribute bindings when a program is linked, so this has to come before link.
    program->addAttribute("a_position", 0);
    EXPECT_TRUE(program->link()) << "both stages were read";
    // Uniform locations exist only after a successful link, and usesMVP answers from what is
    // looked up here.
    program->updateUniforms();
    EXPECT_TRUE(program->usesMVP());
}

TEST_F(VLGLProgramTest, UniformReachesGLOnlyWhenItsBytesChange) {
    VLGLProgram* program = VLShaderCache::sharedShaderCache()->programForKey(kVLShader_Position_uColor);
    ASSERT_NE(program, nullptr);
    program->use();
    const GLint color = program->uniformLocationForName("u_color");
    ASSERT_GE(color, 0);
    // Reset after use and the location lookup, so the counts below start at zero for the setters.
    VLGLShim::resetCounts();

    // The same four values twice: the first call reaches GL, the second finds equal bytes and
    // stops.
    program->setUniformLocationWithF1(color, 1, 0.5f, 0, 1);
    program->setUniformLocationWithF1(color, 1, 0.5f, 0, 1);
    EXPECT_EQ(calls(Call::Uniform), 1u);
    const GLfloat changed[4] = {0, 0, 1, 1};
    program->setUniformLocationWith4fv(color, changed, 1);
    EXPECT_EQ(calls(Call::Uniform), 2u);
    // The count shows only that a call was made; reading the uniform back shows that the new value
    // arrived.
    GLfloat inGL[4] = {};
    glGetUniformfv(program->program(), color, inGL);
    EXPECT_EQ(inGL[2], 1.0f);

    // GL reports -1 for a uniform that a program does not have, so neither this call nor the next
    // may add to the count.
    EXPECT_FALSE(program->updateUniformLocation(-1, changed, sizeof changed))
        << "a missing uniform never changes";
    program->setUniformLocationWith4fv(-1, changed, 1);
    EXPECT_EQ(calls(Call::Uniform), 2u);
}

TEST_F(VLGLProgramTest, BuiltInMatricesAreSentOnlyWhenTheStacksChanged) {
    VLGLProgram* program = VLShaderCache::sharedShaderCache()->programForKey(kVLShader_PositionColor);
    ASSERT_NE(program, nullptr);
    program->use();
    VLGLShim::resetCounts();
    program->setUniformsForBuiltins();
    program->setUniformsForBuiltins();
    EXPECT_EQ(calls(Call::Uniform), 1u) << "only the MVP matrix, once";

    vmGLMatrixMode(VM_GL_MODELVIEW);
    // Changes the model-view matrix, so the next call has to send the product again, bringing the
    // count to 2.
    vmGLTranslatef(10, 20, 0);
    program->setUniformsForBuiltins();
    EXPECT_EQ(calls(Call::Uniform), 2u);
    GLfloat mvp[16] = {};
    glGetUniformfv(program->program(), program->uniform(kVLUniformMVPMatrix), mvp);
    // Matrices are stored by column, so elements 12 and 13 hold the x and y translation. They come
    // out as 10 and 20 because the projection leaves them as they are.
    EXPECT_EQ(mvp[12], 10.0f);
    EXPECT_EQ(mvp[13], 20.0f);
}

TEST_F(VLGLProgramTest, TimeAndRandomUniformsAreFoundWhenAShaderUsesThem) {
    // The shader adds the four built-ins into a varying that the fragment stage outputs; a driver
    // may drop a uniform that does not affect the result, and it would then have no location to
    // find. The position is passed through untouched, so neither matrix is used.
    VLGLProgram* program = VLGLProgram::programWithVertexShaderByteArray(
        "attribute vec4 a_position;\nvarying vec4 v;\n"
        "void main() { v = VL_Time + VL_SinTime + VL_CosTime + VL_Random01; gl_Position = a_position; }",
        "varying lowp vec4 v;\nvoid main() { gl_FragColor = v; }");
    ASSERT_NE(program, nullptr);
    program->addAttribute(kVLAttributeNamePosition, 0);
    ASSERT_TRUE(program->link());
    program->updateUniforms();
    EXPECT_TRUE(program->usesTime());
    EXPECT_TRUE(program->usesRandom());
    EXPECT_FALSE(program->usesMVP());
    EXPECT_FALSE(program->usesMV());
    VLGLShim::resetCounts();
    program->setUniformsForBuiltins();
    // Only a lower bound, since the number of calls spent on the time values is not what this
    // checks.
    EXPECT_GE(calls(Call::Uniform), 1u) << "the random values change every call";
}

} // namespace
