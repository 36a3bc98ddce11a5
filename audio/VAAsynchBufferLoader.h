#pragma once

#include "audio/VABufferLoadRequest.h"
#include "platform/core/RefPtr.h"

#include <vector>

class VASoundEngine;

// The background half of VASoundEngine::loadBuffersAsynchronously: loads each request in order, moving
// the engine's progress from 0 to exactly 1, and posts "kVAN_AsynchLoadComplete" on its own thread.
class VAAsynchBufferLoader : public Ref {
public:
    // The engine is not retained: it waits for its loaders before it goes, so it always outlives them,
    // and the last release of an engine can never land on the loader's own thread.
    VAAsynchBufferLoader(std::vector<RefPtr<VABufferLoadRequest>> requests, VASoundEngine* engine);
    void main();

private:
    std::vector<RefPtr<VABufferLoadRequest>> _loadRequests;
    VASoundEngine* _soundEngine;
};
