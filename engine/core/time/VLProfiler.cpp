#include "engine/core/time/VLProfiler.h"

#include "engine/core/files/VLFileUtils.h"

#include <cstdio>
#include <filesystem>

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

namespace {

// The size of the strip the bundle ships, so that the answer can never drift from the file; 0 when the
// bundle has none.
unsigned shippedLength(const char* name) {
    const std::string path = VLFileUtils::sharedFileUtils()->fullPathForFilenameIgnoringResolutions(name);
    std::error_code error;
    const auto size = path.empty() ? 0 : std::filesystem::file_size(path, error);
    return error ? 0 : static_cast<unsigned>(size);
}

} // namespace

unsigned vlFPSImageLength() {
    return shippedLength(kVLFPSImageFile);
}

unsigned vlFPSImageHDLength() {
    return shippedLength(kVLFPSImageHDFile);
}

unsigned vlFPSImageIPadHDLength() {
    // Retina tablets draw the retina phones' strip.
    return shippedLength(kVLFPSImageHDFile);
}
