#pragma once

#include "tools/assetgen/draw/BundleWriter.h"

#include <span>
#include <string_view>

namespace assetgen {

// The list of everything the bundle holds, one step per family of assets. A new family (sprite sheets,
// fonts, maps, sounds) is one more step here; each step writes its files through the BundleWriter.
class BundleGenerator {
public:
    struct Step {
        std::string_view name;
        void (*run)(BundleWriter& bundle);
    };

    static std::span<const Step> steps();

    // Runs every step in order into a prepared bundle. A step that throws is recorded as a failure under its
    // name and the remaining steps still run. True when the bundle came out complete.
    static bool generate(BundleWriter& bundle);
};

} // namespace assetgen
