/*
 * Answers capability questions from one shared object that fills its GL fields lazily. Each GL
 * getter first calls `getOpenGLvariables`, which does its work once and returns at once
 * afterwards, so a getter asked before a context exists gives the zero or false default and may
 * answer differently later. The system version is taken at construction and needs no GL. Purging
 * drops the object, so the following ask builds a new one with nothing read.
 */
#include "engine/core/render/VLConfiguration.h"

#include "engine/core/render/VLGLShim.h"
#include "engine/core/scene/VLContentScale.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/RefPtr.h"

#include <cstdlib>
#include <sstream>

namespace {

// A function-local static is built on first use, so the slot is ready however early the first
// caller runs.
RefPtr<VLConfiguration>& sharedSlot() {
    static RefPtr<VLConfiguration> shared;
    return shared;
}

// The multisample limit of the APPLE extension; ES 2.0 has no core name for it.
constexpr GLenum maxSamplesApple = 0x8D57;

} // namespace

VLConfiguration* VLConfiguration::sharedConfiguration() {
    RefPtr<VLConfiguration>& shared = sharedSlot();
    if (!shared)
        shared = RefPtr<VLConfiguration>::make();
    return shared.get();
}

void VLConfiguration::purgeSharedConfiguration() {
    sharedSlot().reset();
}

VLConfiguration::VLConfiguration() : _OSVersion(platform::DeviceProfile::current().systemVersion) {}

// "4.3.1" packs to 0x04030100, so versions compare as plain integers. Missing components count as
// zero, anything after the fourth is ignored, and a component above 255 would spill into the one
// before it.
unsigned VLConfiguration::packOSVersion(const std::string& version) {
    static constexpr unsigned weights[] = {0x1000000, 0x10000, 0x100, 1};
    unsigned packed = 0;
    std::istringstream parts(version);
    std::string part;
    for (unsigned weight : weights) {
        if (!std::getline(parts, part, '.'))
            break;
        packed += static_cast<unsigned>(std::strtoul(part.c_str(), nullptr, 10)) * weight;
    }
    return packed;
}

void VLConfiguration::getOpenGLvariables() {
    if (_openGLInitialized)
        return;
    const char* list = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (!list)
        return; // no context yet: ask again later rather than remember a GPU without features
    ++_glReads;
    _extensions = list;
    _maxSamplesAllowed = 0;
    // The list must be stored before this point, because the extension checks search
    // `_extensions`. 0x04000000 is version 4.0 in packed form.
    if (_OSVersion >= 0x04000000 && checkForGLExtension("GL_APPLE_framebuffer_multisample")) {
        glGetIntegerv(maxSamplesApple, &_maxSamplesAllowed);
    }
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &_maxTextureSize);
    glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &_maxTextureUnits);
    _supportsNPOT = true;
    _supportsPVRTC = checkForGLExtension("GL_IMG_texture_compression_pvrtc");
    _supportsBGRA8888 = checkForGLExtension("GL_IMG_texture_format_BGRA8888") ||
                        checkForGLExtension("GL_APPLE_texture_format_BGRA8888");
    _supportsDiscardFramebuffer = checkForGLExtension("GL_EXT_discard_framebuffer");
    _supportsShareableVAO = checkForGLExtension("GL_APPLE_vertex_array_object");
    _openGLInitialized = true;
}

// Usable before the full read: it fetches the list alone and leaves `_openGLInitialized` unset, so
// the limits are still read later.
bool VLConfiguration::checkForGLExtension(const std::string& name) {
    if (_extensions.empty() && !_openGLInitialized) {
        if (const char* list = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)))
            _extensions = list;
    }
    return VLGLShim::extensionListContains(_extensions.c_str(), name.c_str());
}

GLint VLConfiguration::maxTextureSize() {
    getOpenGLvariables();
    return _maxTextureSize;
}

GLint VLConfiguration::maxTextureUnits() {
    getOpenGLvariables();
    return _maxTextureUnits;
}

GLint VLConfiguration::maxSamplesAllowed() {
    getOpenGLvariables();
    return _maxSamplesAllowed;
}

bool VLConfiguration::supportsNPOT() {
    getOpenGLvariables();
    return _supportsNPOT;
}

bool VLConfiguration::supportsPVRTC() {
    getOpenGLvariables();
    return _supportsPVRTC;
}

bool VLConfiguration::supportsBGRA8888() {
    getOpenGLvariables();
    return _supportsBGRA8888;
}

bool VLConfiguration::supportsDiscardFramebuffer() {
    getOpenGLvariables();
    return _supportsDiscardFramebuffer;
}

bool VLConfiguration::supportsShareableVAO() {
    getOpenGLvariables();
    return _supportsShareableVAO;
}

int VLConfiguration::runningDevice() const {
    const platform::DeviceProfile& profile = platform::DeviceProfile::current();
    const bool retina = vlContentScaleFactor() == 2.0f;
    if (profile.idiom == platform::DeviceProfile::Idiom::Pad)
        return retina ? 5 : 4;
    // A four-inch retina phone gives 2 + 1 = 3; a scale factor other than exactly 2 counts as
    // non-retina.
    const bool tall = profile.kind == platform::DeviceProfile::Kind::Retina4;
    return (tall ? 2 : 0) + (retina ? 1 : 0);
}
