#include "sharing/screens/SHRSharerRegistry.h"

#include <map>

namespace {

std::map<std::string, SHRSharerClass, std::less<>>& classes() {
    static std::map<std::string, SHRSharerClass, std::less<>> registered;
    return registered;
}

} // namespace

void SHRSharerRegistry::registerSharer(const std::string& className, SHRSharerClass sharerClass) {
    classes()[className] = std::move(sharerClass);
}

const SHRSharerClass* SHRSharerRegistry::sharerClass(const std::string& className) {
    const auto found = classes().find(className);
    return found == classes().end() || !found->second.make ? nullptr : &found->second;
}

bool SHRSharerRegistry::canShareItem(const std::string& className, const SHRItem* item) {
    const SHRSharerClass* sharer = sharerClass(className);
    return sharer && (!sharer->canShare || sharer->canShare()) &&
           (!sharer->canShareItem || sharer->canShareItem(item));
}

void SHRSharerRegistry::unregisterAll() {
    classes().clear();
}
