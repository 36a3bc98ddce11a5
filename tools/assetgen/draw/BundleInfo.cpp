/*
 * Builds the property list in memory and writes it in one go as "Info.plist" at the bundle root.
 */
#include "tools/assetgen/draw/BundleInfo.h"

#include "tools/assetgen/draw/PlistValue.h"
#include "tools/assetgen/draw/PlistWriter.h"

namespace assetgen {

void BundleInfo::write(BundleWriter& bundle) {
    PlistValue info;
    info.setString("CFBundleName", "Wakeloop");
    info.setString("CFBundleIdentifier", "net.wakeloop.game");
    info.setString("CFBundleShortVersionString", bundle.version());
    // Both version keys carry the same string, which is still "0.0.0" if setVersion() was not
    // called before this step.
    info.setString("CFBundleVersion", bundle.version());
    info.setString("CFBundleDisplayName", "Wakeloop");
    info.setString("CFBundleExecutable", "wakeloop");
    // The game is played holding the phone sideways, either way round.
    PlistValue& orientations = info.set("UISupportedInterfaceOrientations", PlistValue::array());
    // The reference reaches the array held inside info, so these appends must come before info is
    // serialised.
    orientations.append(PlistValue::string("UIInterfaceOrientationLandscapeLeft"));
    orientations.append(PlistValue::string("UIInterfaceOrientationLandscapeRight"));
    bundle.writeText("Info.plist", PlistWriter::write(info));
}

} // namespace assetgen
