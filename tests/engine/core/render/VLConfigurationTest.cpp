/*
 * Checks how VLConfiguration packs system version strings, which device number it derives from
 * profile and content scale, and what it reports about the GL driver. The first two are plain
 * tests over tables of cases; the last runs inside a GL context and also checks that the driver is
 * queried once.
 */
#include "engine/core/render/VLConfiguration.h"

#include "engine/core/scene/VLDirector.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/RefPtr.h"

#include "engine/core/VLGLTestContext.h"

namespace {

TEST(VLConfigurationTest, SystemVersionsPackOneByteEach) {
    // The first part goes into the top byte and missing parts count as zero, so packed versions
    // compare as numbers: 5.1.1 (0x05010100) is below 6.1 (0x06010000).
    struct Case {
        const char* version;
        unsigned packed;
    } cases[] = {
        {"6.1", 0x06010000}, {"5.1.1", 0x05010100}, {"8.0", 0x08000000}, {"6.1.2.3", 0x06010203}, {"", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(VLConfiguration::packOSVersion(c.version), c.packed) << c.version;
}

TEST(VLConfigurationTest, RunningDeviceFollowsTheProfileAndTheContentScale) {
    using Kind = platform::DeviceProfile::Kind;
    // In these cases the kind gives an even base, 0 for both phone kinds, 2 for Retina4 and 4 for
    // Tablet, and a scale of 2 adds one. A Retina profile at scale 1 thus counts as 0, like a
    // plain phone.
    struct Case {
        Kind kind;
        float scale;
        int device;
    } cases[] = {{Kind::Phone, 1, 0},   {Kind::Retina, 2, 1}, {Kind::Retina, 1, 0}, {Kind::Retina4, 1, 2},
                 {Kind::Retina4, 2, 3}, {Kind::Tablet, 1, 4}, {Kind::Tablet, 2, 5}};
    // The profile and the director are shared by the whole process, so both are put back at the
    // end for the tests that follow.
    const platform::DeviceProfile saved = platform::DeviceProfile::current();
    for (const Case& c : cases) {
        platform::DeviceProfile::setCurrent(platform::DeviceProfile::forKind(c.kind));
        VLDirector::sharedDirector()->setContentScaleFactor(c.scale);
        EXPECT_EQ(VLConfiguration().runningDevice(), c.device)
            << platform::DeviceProfile::current().name << " at " << c.scale;
    }
    VLDirector::purgeSharedDirector();
    platform::DeviceProfile::setCurrent(saved);
}

class VLConfigurationGLTest : public VLGLTestContext {};

TEST_F(VLConfigurationGLTest, ReadsGLOnceAndReportsWhatMesaLacksAsAbsent) {
    RefPtr<VLConfiguration> configuration = RefPtr<VLConfiguration>::make();
    // Making the object does not query GL; the first getter below does.
    EXPECT_FALSE(configuration->openGLInitialized());
    EXPECT_GE(configuration->maxTextureSize(), 2048);
    EXPECT_GE(configuration->maxTextureUnits(), 8);
    EXPECT_TRUE(configuration->supportsNPOT());
    // Only the names the game's own paths look for count; the EXT spelling of BGRA is not among them.
    EXPECT_EQ(configuration->supportsBGRA8888(),
              configuration->checkForGLExtension("GL_IMG_texture_format_BGRA8888") ||
                  configuration->checkForGLExtension("GL_APPLE_texture_format_BGRA8888"));
    EXPECT_EQ(configuration->supportsPVRTC(),
              configuration->checkForGLExtension("GL_IMG_texture_compression_pvrtc"));
    EXPECT_EQ(configuration->supportsDiscardFramebuffer(),
              configuration->checkForGLExtension("GL_EXT_discard_framebuffer"));
    EXPECT_FALSE(configuration->supportsShareableVAO());
    EXPECT_EQ(configuration->maxSamplesAllowed(), 0) << "no APPLE multisampling on this driver";
    // Asked again so that the count below shows the stored answers being reused.
    configuration->supportsPVRTC();
    configuration->maxTextureSize();
    EXPECT_EQ(configuration->glReadCount(), 1);
}

} // namespace
