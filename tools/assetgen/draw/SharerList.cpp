/*
 * Builds a property list of two string arrays, one entry each, and writes it to the bundle as
 * text.
 */
#include "tools/assetgen/draw/SharerList.h"

#include "tools/assetgen/draw/PlistValue.h"
#include "tools/assetgen/draw/PlistWriter.h"

namespace assetgen {

void SharerList::write(BundleWriter& bundle) {
    PlistValue root;
    PlistValue actions = PlistValue::array();
    actions.append(PlistValue::string("SHRMail"));
    PlistValue services = PlistValue::array();
    services.append(PlistValue::string("SHRTwitter"));
    // The arrays are moved into the root here, so further entries must be appended before this.
    root.set("actions", std::move(actions));
    root.set("services", std::move(services));
    bundle.writeText("SHRSharers.plist", PlistWriter::write(root));
}

} // namespace assetgen
