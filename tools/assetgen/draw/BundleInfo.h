#pragma once

#include "tools/assetgen/draw/BundleWriter.h"

namespace assetgen {

// The bundle's "Info.plist": its identity, names and supported orientations, and the game's version
// ("CFBundleVersion"), which the title screen shows and the service kits report.
class BundleInfo {
public:
    static void write(BundleWriter& bundle);
};

} // namespace assetgen
