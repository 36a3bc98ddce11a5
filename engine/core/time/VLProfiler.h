#pragma once

#include "engine/core/time/VLProfilingTimer.h"
#include "platform/RefPtr.h"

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

// Byte lengths of the embedded digit images the director's statistics draw with.
unsigned vlFPSImageLength();
unsigned vlFPSImageHDLength();
unsigned vlFPSImageIPadHDLength();
