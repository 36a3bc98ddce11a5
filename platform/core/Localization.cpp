/*
 * Answers text lookups from named tables held in memory, all guarded by one mutex. A file is read
 * and parsed without the mutex, and setTable then swaps the finished table in whole, so a lookup
 * on another thread finds either the old entries or the new ones, never a mix.
 */
#include "platform/core/Localization.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/PropertyValue.h"

#include <filesystem>

namespace platform {

Localization& Localization::shared() {
    static Localization localization;
    static std::once_flag loaded;
    // A second thread waits here until the first load is over. The existence check keeps a bundle
    // without the file from logging a warning.
    std::call_once(loaded, [] {
        const std::string path = Paths::bundlePath("Localizable.plist");
        std::error_code ec;
        if (std::filesystem::exists(path, ec))
            localization.loadTable(std::string(kDefaultTable), path);
    });
    return localization;
}

std::string Localization::text(std::string_view key, std::string_view table) const {
    std::lock_guard lock(_mutex);
    if (auto t = _tables.find(table); t != _tables.end()) {
        if (auto entry = t->second.find(key); entry != t->second.end())
            return entry->second;
    }
    return std::string(key);
}

void Localization::setTable(const std::string& name,
                            std::map<std::string, std::string, std::less<>> entries) {
    std::lock_guard lock(_mutex);
    _tables[name] = std::move(entries);
}

bool Localization::loadTable(const std::string& name, const std::string& path, std::string* error) {
    std::string bytes, why;
    std::optional<PropertyValue> table;
    if (AtomicFile::read(path, bytes, &why))
        table = PropertyValue::fromPlist(
            std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), &why);
    if (table && !table->dictionary())
        why = "not a dictionary";
    // Read, parse and type failures all end here, with the reason in `why`; a table loaded earlier
    // under this name stays as it was.
    if (!table || !table->dictionary()) {
        Log::warning("texts table %s: %s", path.c_str(), why.c_str());
        if (error)
            *error = why;
        return false;
    }
    std::map<std::string, std::string, std::less<>> entries;
    for (const auto& [key, value] : *table->dictionary()) {
        if (const std::string* text = value.string())
            entries.emplace(key, *text);
    }
    setTable(name, std::move(entries));
    return true;
}

} // namespace platform
