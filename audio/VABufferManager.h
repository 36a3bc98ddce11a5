#pragma once

#include "platform/core/RefPtr.h"

#include <string>
#include <unordered_map>
#include <vector>

class VASoundEngine;

// Hands out buffer ids by file name, for callers that think in files rather than sound ids. Released ids
// are handed out again, the last released first.
class VABufferManager : public Ref {
public:
    explicit VABufferManager(VASoundEngine* engine);
    [[nodiscard]] static VABufferManager* managerWithEngine(VASoundEngine* engine);

    // The id the file is loaded under; with `create`, loads it under a free id first. -1 when absent or
    // when loading failed.
    int bufferForFile(const std::string& file, bool create);
    void releaseBufferForFile(const std::string& file);

private:
    std::unordered_map<std::string, int> _loadedBuffers;
    std::vector<int> _freedBuffers;
    WeakRef<VASoundEngine> _soundEngine;
    int _nextBufferId = 0;
};
