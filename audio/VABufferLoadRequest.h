#pragma once

#include "platform/core/Ref.h"

#include <string>

// One buffer to load in the background: which id, from which file.
class VABufferLoadRequest : public Ref {
public:
    VABufferLoadRequest(int soundId, std::string filePath)
        : _soundId(soundId), _filePath(std::move(filePath)) {}
    [[nodiscard]] static VABufferLoadRequest* request(int soundId, const std::string& filePath);

    int soundId() const { return _soundId; }
    const std::string& filePath() const { return _filePath; }

private:
    const int _soundId;
    const std::string _filePath;
};
