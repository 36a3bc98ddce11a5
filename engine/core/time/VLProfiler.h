#pragma once

#include "engine/core/time/VLProfilingTimer.h"
#include "platform/core/RefPtr.h"

#include <map>
#include <string>

// A registry of named timers for measuring code by hand; nothing in the engine starts one.
class VLProfiler : public Ref {
public:
    static VLProfiler* sharedProfiler();

    // A fresh timer under the name, replacing one of the same name.
    VLProfilingTimer* createAndAddTimerWithName(const std::string& name);
    void releaseTimer(const std::string& name);
    void releaseAllTimers();
    // One line per timer on standard output.
    void displayTimers() const;

private:
    std::map<std::string, RefPtr<VLProfilingTimer>> _activeTimers;
};

// The digit strips the director's statistics draw with: the ordinary one and the one for retina screens.
inline constexpr const char* kVLFPSImageFile = "fps_images.png";
inline constexpr const char* kVLFPSImageHDFile = "fps_images-hd.png";

// Byte lengths of those strips as the bundle ships them (0 when it has none).
unsigned vlFPSImageLength();
unsigned vlFPSImageHDLength();
unsigned vlFPSImageIPadHDLength();
