#pragma once

#include <string>
#include <vector>

class VLScene;

// The store screen for gold or tools, as the boat shop opens it, over a plain screen of the launched game on
// the current profile; what it shows and what it credits are reported. WAKELOOP_NETWORK=offline and
// WAKELOOP_STORE=fail|cancel|offline play the other roads.
class LabStoreLayer {
public:
    static bool takeArguments(const std::vector<std::string>& words, std::string& error);
    // Autoreleased; null when it cannot be built.
    [[nodiscard]] static VLScene* scene();
};
