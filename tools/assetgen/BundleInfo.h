#pragma once

#include "tools/assetgen/BundleWriter.h"

namespace assetgen {

// The bundle's "Info.plist": its identity and the game's version ("CFBundleVersion"), which the title
// screen shows.
class BundleInfo {
public:
    static void write(BundleWriter& bundle);
};

} // namespace assetgen
