/*
 * Draws the share menu's rows through one cell object, which an application can replace by
 * registering a maker under the class name its configuration gives. cellOfConfiguredClass looks
 * that name up and falls back to the kit's own cell, so callers get a cell whatever the
 * configuration says.
 */
#include "sharing/screens/SHRShareMenuCell.h"

#include "platform/core/Log.h"
#include "sharing/core/SHRConfiguration.h"

#include <map>

namespace {

std::map<std::string, SHRShareMenuCell::SubclassMaker>& menuCellSubclassMakers() {
    static std::map<std::string, SHRShareMenuCell::SubclassMaker> makers;
    return makers;
}

} // namespace

void SHRShareMenuCell::registerSubclass(const std::string& className, SubclassMaker maker) {
    menuCellSubclassMakers()[className] = std::move(maker);
}

void SHRShareMenuCell::unregisterSubclasses() {
    menuCellSubclassMakers().clear();
}

RefPtr<SHRShareMenuCell> SHRShareMenuCell::cellOfConfiguredClass() {
    const std::string name = SHRConfiguration::setting("SHRShareMenuCellSubclass").toString();
    // The configuration's default names the platform's plain cell, which is what the kit's own draws.
    if (!name.empty() && name != "UITableViewCell" && name != "SHRShareMenuCell") {
        const auto found = menuCellSubclassMakers().find(name);
        if (found != menuCellSubclassMakers().end())
            if (RefPtr<SHRShareMenuCell> made = found->second())
                return made;
        // Also reached when a registered maker returned null.
        platform::Log::warning("sharing: no share menu cell class %s; the kit's own is used", name.c_str());
    }
    return RefPtr<SHRShareMenuCell>::make();
}

// The returned row is a plain value and the cell keeps nothing of it, so one cell can draw the
// whole menu.
ShareTableRow SHRShareMenuCell::row(const std::string& text, bool editing, bool on) const {
    ShareTableRow drawn;
    drawn.text = text;
    drawn.accessory = editing ? ShareTableRow::Accessory::Switch : ShareTableRow::Accessory::Disclosure;
    drawn.on = on;
    return drawn;
}
