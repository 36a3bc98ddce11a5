/*
 * Loads a property list once, in the constructor, into a dictionary that the lookups then read
 * without touching the file again. A failed read or parse logs a warning and returns early, so the
 * dictionary stays empty and lookups find nothing. The shared instance wraps the bundle's own
 * list.
 */
#include "platform/core/BundleInfo.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/PlistFile.h"

#include <cstdint>
#include <span>

namespace platform {

const BundleInfo& BundleInfo::main() {
    // Built by the first caller, even when several threads arrive together; a later change of the
    // file goes unseen.
    static const BundleInfo info(Paths::bundlePath("Info.plist"));
    return info;
}

BundleInfo::BundleInfo(std::string path) : _path(std::move(path)) {
    std::string bytes, error;
    if (!AtomicFile::read(_path, bytes, &error)) {
        Log::warning("BundleInfo: cannot read %s: %s", _path.c_str(), error.c_str());
        return;
    }
    auto content = PlistFile::parse(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), &error);
    if (!content) {
        Log::warning("BundleInfo: %s is damaged: %s", _path.c_str(), error.c_str());
        return;
    }
    _entries = std::move(*content);
    _loaded = true;
}

std::optional<std::string> BundleInfo::string(std::string_view key) const {
    const auto found = _entries.find(key);
    if (found == _entries.end() || !found->second.string())
        return std::nullopt;
    return *found->second.string();
}

std::vector<std::string> BundleInfo::supportedInterfaceOrientations() const {
    std::vector<std::string> out;
    const auto found = _entries.find(kSupportedInterfaceOrientations);
    if (found == _entries.end() || !found->second.array())
        return out;
    // Items that are not text are skipped: "A", 3, "B" gives "A", "B".
    for (const PropertyValue& item : *found->second.array())
        if (const std::string* text = item.string())
            out.push_back(*text);
    return out;
}

} // namespace platform
