/*
 * Reads a property list of tile animations into a list that is searched by start gid. The factory
 * makes an autoreleased object, initFromPlist reads the file, and initFromDictionary turns each
 * usable entry into a TileAnimationInfo. Entries are checked one by one, so a bad one costs only
 * itself, while an unreadable file or a root of another type fails the whole load.
 */
#include "race/course/TileAnimationDictionary.h"

#include "engine/nodes/VLSpriteFrameCache.h"
#include "platform/core/Log.h"
#include "race/course/TileAnimationInfo.h"

#include <charconv>
#include <cmath>
#include <limits>

using platform::Log;
using platform::PropertyValue;

namespace {

// The key as a gid; false unless it is a whole number in the range of an int.
bool gidOfKey(const std::string& key, int& gid) {
    // Parsing must also stop at the end of the key: "12a" yields 12 but leaves the "a" unread, so
    // it is refused, as are an empty key and one too large for an int.
    const auto [end, problem] = std::from_chars(key.data(), key.data() + key.size(), gid);
    return problem == std::errc() && end == key.data() + key.size();
}

// Out-of-range numbers are held to the int's range rather than converted with undefined results.
int clampedInt(const PropertyValue& value) {
    const std::int64_t v = value.toInteger();
    if (v < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    if (v > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    return static_cast<int>(v);
}

float finiteFloat(const PropertyValue& value) {
    const auto f = static_cast<float>(value.toDouble());
    return std::isfinite(f) ? f : 0.0f;
}

} // namespace

TileAnimationDictionary* TileAnimationDictionary::dictionaryFromPlist(const std::string& name) {
    auto* dictionary = newAutoreleased<TileAnimationDictionary>();
    return dictionary->initFromPlist(name) ? dictionary : nullptr;
}

bool TileAnimationDictionary::initFromPlist(const std::string& name) {
    const std::optional<PropertyValue> root =
        VLSpriteFrameCache::readPropertyList(name + ".plist", "tile animations");
    return root && initFromDictionary(*root, name);
}

bool TileAnimationDictionary::initFromDictionary(const PropertyValue& root, const std::string& name) {
    // Emptied before the root is checked, so a refused root leaves no animations from an earlier
    // load.
    _animations.clear();
    const PropertyValue::Dictionary* entries = root.dictionary();
    if (!entries) {
        Log::warning("tile animations %s: not a dictionary", name.c_str());
        return false;
    }
    for (const auto& [key, value] : *entries) {
        int start = 0;
        if (!gidOfKey(key, start) || !value.dictionary()) {
            Log::warning("tile animations %s: entry '%s' is not a gid with its animation; left out",
                         name.c_str(), key.c_str());
            continue;
        }
        _animations.emplace_back(TileAnimationInfo::infoWith(
            start, clampedInt(value["endGID"]), value["loop"].toBool(), finiteFloat(value["delay"])));
    }
    return true;
}

TileAnimationInfo* TileAnimationDictionary::getAnimationForGid(int gid) const {
    // Matches the start gid alone: an animation from 10 to 14 is found for 10, not for 12. Keys
    // such as "7" and "07" both parse to 7, and the earlier entry wins.
    for (const RefPtr<TileAnimationInfo>& info : _animations)
        if (info->startGid() == gid)
            return info.get();
    return nullptr;
}
