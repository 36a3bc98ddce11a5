#include "engine/core/time/VLProfiler.h"

#include <cstdio>

VLProfiler* VLProfiler::sharedProfiler() {
    static RefPtr<VLProfiler> shared = RefPtr<VLProfiler>::make();
    return shared.get();
}

VLProfilingTimer* VLProfiler::createAndAddTimerWithName(const std::string& name) {
    RefPtr<VLProfilingTimer>& slot = _activeTimers[name];
    slot = RefPtr<VLProfilingTimer>::make(name);
    return slot.get();
}

void VLProfiler::releaseTimer(const std::string& name) {
    _activeTimers.erase(name);
}

void VLProfiler::releaseAllTimers() {
    _activeTimers.clear();
}

void VLProfiler::displayTimers() const {
    for (const auto& [name, timer] : _activeTimers)
        std::printf("%s\n", timer->description().c_str());
}

unsigned vlFPSImageLength() {
    return 6953;
}

unsigned vlFPSImageHDLength() {
    return 23443;
}

unsigned vlFPSImageIPadHDLength() {
    return 23443;
}
