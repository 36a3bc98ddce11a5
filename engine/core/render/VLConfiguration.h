#pragma once

#include "platform/core/Ref.h"

#include <GLES2/gl2.h>
#include <string>

// What the device and its GL ES implementation can do. GL values are read once, on the first question that
// needs them; a GL context must be current then.
class VLConfiguration : public Ref {
public:
    static VLConfiguration* sharedConfiguration();
    // Drops the singleton; the next ask reads GL afresh (used when a new context replaces the old one).
    static void purgeSharedConfiguration();

    VLConfiguration();

    // "6.1" -> 0x06010000: each dot-separated component times 0x1000000, 0x10000, 0x100, 1 in turn.
    static unsigned packOSVersion(const std::string& version);
    // Whether `name` is one of the blank-separated words of the GL extension list.
    bool checkForGLExtension(const std::string& name);
    void getOpenGLvariables();
    void dumpInfo() const {}

    GLint maxTextureSize();
    GLint maxTextureUnits();
    GLint maxSamplesAllowed();
    bool supportsNPOT();
    bool supportsPVRTC();
    bool supportsBGRA8888();
    bool supportsDiscardFramebuffer();
    bool supportsShareableVAO();
    unsigned OSVersion() const { return _OSVersion; }
    // The device the game believes it runs on: 0 phone, 1 retina phone, 2 four-inch phone, 3 four-inch
    // retina phone, 4 tablet, 5 retina tablet, -1 anything else.
    int runningDevice() const;

    bool openGLInitialized() const { return _openGLInitialized; }
    // How many times GL has been read, for tests that prove it happens once.
    int glReadCount() const { return _glReads; }
    const std::string& extensions() const { return _extensions; }

private:
    bool _openGLInitialized = false;
    GLint _maxTextureSize = 0;
    GLint _maxTextureUnits = 0;
    GLint _maxSamplesAllowed = 0;
    bool _supportsPVRTC = false;
    bool _supportsNPOT = false;
    bool _supportsBGRA8888 = false;
    bool _supportsDiscardFramebuffer = false;
    bool _supportsShareableVAO = false;
    unsigned _OSVersion = 0;
    int _glReads = 0;
    std::string _extensions;
};
