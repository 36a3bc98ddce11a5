/*
 * Keeps one table of sharer classes by name and looks up there what a class can share. Registering
 * also hands SHR the logout found here, which makes a fresh sharer just to log out.
 */
#include "sharing/screens/SHRSharerRegistry.h"

#include "sharing/core/SHR.h"

#include <map>

namespace {

std::map<std::string, SHRSharerClass, std::less<>>& classes() {
    static std::map<std::string, SHRSharerClass, std::less<>> registered;
    return registered;
}

} // namespace

void SHRSharerRegistry::registerSharer(const std::string& className, SHRSharerClass sharerClass) {
    classes()[className] = std::move(sharerClass);
    SHR::setServiceLogout(&SHRSharerRegistry::logout);
}

const SHRSharerClass* SHRSharerRegistry::sharerClass(const std::string& className) {
    const auto found = classes().find(className);
    // An entry without `make` counts as unregistered. The pointer leads into the map, so it must
    // not be kept across unregisterAll().
    return found == classes().end() || !found->second.make ? nullptr : &found->second;
}

bool SHRSharerRegistry::canShareItem(const std::string& className, const SHRItem* item) {
    const SHRSharerClass* sharer = sharerClass(className);
    // An answer left empty at registration counts as yes.
    return sharer && (!sharer->canShare || sharer->canShare()) &&
           (!sharer->canShareItem || sharer->canShareItem(item));
}

bool SHRSharerRegistry::logout(const std::string& className) {
    const SHRSharerClass* sharer = sharerClass(className);
    if (!sharer)
        return false;
    if (const RefPtr<SHRSharer> made = sharer->make())
        made->logout();
    return true;
}

void SHRSharerRegistry::unregisterAll() {
    classes().clear();
}
