/*
 * Builds a small property list with the game's name, identifier and version, and hands it to the
 * bundle as text.
 */
#include "tools/assetgen/BundleInfo.h"

#include "tools/assetgen/PlistValue.h"
#include "tools/assetgen/PlistWriter.h"

namespace assetgen {

void BundleInfo::write(BundleWriter& bundle) {
    PlistValue info;
    info.setString("CFBundleName", "Wakeloop");
    info.setString("CFBundleIdentifier", "net.wakeloop.game");
    info.setString("CFBundleShortVersionString", bundle.version());
    // Same source as the short version, so the two agree.
    info.setString("CFBundleVersion", bundle.version());
    bundle.writeText("Info.plist", PlistWriter::write(info));
}

} // namespace assetgen
