/*
 * Keeps a map from file name to engine buffer id, so a file is loaded once and later requests get
 * the same id. New ids come from the freed list first, then from a counter.
 */
#include "audio/VABufferManager.h"

#include "audio/VASoundEngine.h"

VABufferManager::VABufferManager(VASoundEngine* engine) : _soundEngine(engine) {
    _loadedBuffers.reserve(64);
}

VABufferManager* VABufferManager::managerWithEngine(VASoundEngine* engine) {
    return newAutoreleased<VABufferManager>(engine);
}

int VABufferManager::bufferForFile(const std::string& file, bool create) {
    // Looked up before the engine is checked, so a known file needs no engine.
    if (auto found = _loadedBuffers.find(file); found != _loadedBuffers.end())
        return found->second;
    VASoundEngine* engine = _soundEngine.get();
    if (!create || !engine)
        return -1;
    int id;
    if (!_freedBuffers.empty()) {
        id = _freedBuffers.back();
        _freedBuffers.pop_back();
    } else {
        id = _nextBufferId++;
    }
    if (engine->loadBuffer(id, file)) {
        _loadedBuffers.emplace(file, id);
        return id;
    }
    // A failed load gives its id back, and the next new file tries it again.
    _freedBuffers.push_back(id);
    return -1;
}

void VABufferManager::releaseBufferForFile(const std::string& file) {
    const int id = bufferForFile(file, false);
    if (id == -1)
        return;
    if (VASoundEngine* engine = _soundEngine.get())
        engine->unloadBuffer(id);
    _loadedBuffers.erase(file);
    _freedBuffers.push_back(id);
}
