#pragma once

#include <cstdint>

// How one gid of a tileset animates, worked out once from the tileset's "Next" and "Delay" properties when
// its layer is built. A gid without "Next" ends every chain that reaches it.
struct FastTMXAnimRule {
    // Seconds this gid is shown as a frame.
    double delay = 0;
    // Seconds from this gid to the end of its chain (a loop: one whole turn).
    double cycleTime = 0;
    // The next frame; 0 for none.
    std::uint32_t next = 0;
    // 0 for a chain that loops back to this gid; otherwise the gid the chain stops on (the gid itself when
    // it does not animate).
    std::uint32_t last = 0;
};
