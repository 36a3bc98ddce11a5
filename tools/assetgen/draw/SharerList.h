#pragma once

#include "tools/assetgen/draw/BundleWriter.h"

namespace assetgen {

// "SHRSharers.plist", the sharing kit's list of the sharers the game offers: mail among the actions, Twitter
// among the services one logs in to.
class SharerList {
public:
    static void write(BundleWriter& bundle);
};

} // namespace assetgen
