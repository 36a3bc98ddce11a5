#pragma once

#include <string>

// Small helpers shared by the audio classes: where a sound or music file lies.
class VAUtilities {
public:
    // The full path of a sound or music file through the engine's file-name resolution, ignoring device
    // suffixes (sounds have no density variants); empty when the file exists nowhere.
    static std::string fullPathFromRelativePath(const std::string& relativePath);
};
