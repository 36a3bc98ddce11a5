/*
 * Works through a batch of sound loads one after another, setting the engine's progress as it goes
 * and posting the completion notification last.
 */
#include "audio/VAAsynchBufferLoader.h"

#include "audio/VASoundEngine.h"
#include "platform/core/NotificationCenter.h"

VAAsynchBufferLoader::VAAsynchBufferLoader(std::vector<RefPtr<VABufferLoadRequest>> requests,
                                           VASoundEngine* engine)
    : _loadRequests(std::move(requests)), _soundEngine(engine) {}

void VAAsynchBufferLoader::main() {
    _soundEngine->setAsynchLoadProgress(0.0f);
    if (!_loadRequests.empty()) {
        // Four requests give a step of 0.25. The empty check prevents a division by zero, and the
        // closing 1.0 absorbs rounding in the sum.
        const float step = 1.0f / static_cast<float>(_loadRequests.size());
        for (const RefPtr<VABufferLoadRequest>& request : _loadRequests) {
            _soundEngine->loadBuffer(request->soundId(), request->filePath());
            _soundEngine->setAsynchLoadProgress(_soundEngine->asynchLoadProgress() + step);
        }
    }
    _soundEngine->setAsynchLoadProgress(1.0f);
    platform::NotificationCenter::defaultCenter().post(VASoundEngine::kAsynchLoadCompleteNotification);
}
