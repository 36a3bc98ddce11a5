/*
 * Holds encoders and decoders in one process-wide table: types lead to names, and names to
 * entries, so a lookup by type takes two steps. Lookups share the lock while changes take it
 * alone. Entries are handed out as copies, so the caller runs the functions with the lock
 * released.
 */
#include "platform/core/CoderRegistry.h"

#include <map>
#include <mutex>
#include <shared_mutex>
#include <typeindex>

namespace platform {

namespace {

struct Registry {
    std::shared_mutex mutex;
    std::map<std::string, CoderRegistry::Entry> byName;
    std::map<std::type_index, std::string> nameOfType;
};

Registry& registry() {
    // Built on first use, so registration works from other static initialisers whatever their
    // order.
    static Registry r;
    return r;
}

} // namespace

void CoderRegistry::add(const std::string& className, const std::type_info& type, Encoder encode,
                        Decoder decode) {
    Registry& r = registry();
    std::unique_lock lock(r.mutex);
    r.byName[className] = Entry{className, std::move(encode), std::move(decode)};
    r.nameOfType[std::type_index(type)] = className;
}

CoderRegistry::Entry CoderRegistry::forType(const std::type_info& type) {
    Registry& r = registry();
    std::shared_lock lock(r.mutex);
    auto name = r.nameOfType.find(std::type_index(type));
    if (name == r.nameOfType.end())
        return {};
    auto entry = r.byName.find(name->second);
    return entry == r.byName.end() ? Entry{} : entry->second;
}

CoderRegistry::Entry CoderRegistry::forName(const std::string& className) {
    Registry& r = registry();
    std::shared_lock lock(r.mutex);
    auto entry = r.byName.find(className);
    return entry == r.byName.end() ? Entry{} : entry->second;
}

void CoderRegistry::remove(const std::string& className) {
    Registry& r = registry();
    std::unique_lock lock(r.mutex);
    r.byName.erase(className);
    // Several types may be registered under one name, so the whole map is searched.
    std::erase_if(r.nameOfType, [&](const auto& item) { return item.second == className; });
}

} // namespace platform
