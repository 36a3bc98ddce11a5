/*
 * Maps class keys to boat types for one league and moves that map to and from the defaults of the
 * current profile. Encoding archives a copy of the map, and decoding reads the same key back,
 * giving up the whole value only when it is no dictionary and otherwise just the entries it cannot
 * use. Both build the key from the profile current at that moment, so the right profile must be
 * selected before either runs.
 */
#include "career/PilotLeagueInfo.h"

#include "app/settings/GlobalSettings.h"
#include "career/ArchivedNumber.h"
#include "career/GlobalDataManager.h"
#include "career/StoredValue.h"
#include "platform/core/Defaults.h"
#include "platform/core/KeyedArchiver.h"
#include "platform/core/Log.h"

#include <charconv>
#include <mutex>

using platform::PropertyValue;

namespace {

// Accepts a text only if the number fills it: "12a" parses as 12 but stops before the end, so it
// is refused, as are an empty text and one beyond the range of int.
std::optional<int> wholeNumberIn(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

} // namespace

bool PilotLeagueInfo::initWithRoza(int rozaType, int classKey) {
    std::lock_guard lock(GlobalDataManager::careerLock());
    mCurrentRozaDic.clear();
    setCurrentRozaType(rozaType, classKey);
    return true;
}

void PilotLeagueInfo::setCurrentRozaType(int rozaType, int classKey) {
    std::lock_guard lock(GlobalDataManager::careerLock());
    mCurrentRozaDic[std::to_string(classKey)] = rozaType;
}

int PilotLeagueInfo::currentRozaType(int classKey) const {
    return storedRozaType(classKey).value_or(0);
}

std::optional<int> PilotLeagueInfo::storedRozaType(int classKey) const {
    std::lock_guard lock(GlobalDataManager::careerLock());
    const auto it = mCurrentRozaDic.find(std::to_string(classKey));
    return it == mCurrentRozaDic.end() ? std::nullopt : std::optional<int>(it->second);
}

// Returns a copy, so encodeWithCoder can walk it after the lock is released.
PilotLeagueInfo::RozaDictionary PilotLeagueInfo::currentRozaDic() const {
    std::lock_guard lock(GlobalDataManager::careerLock());
    return mCurrentRozaDic;
}

void PilotLeagueInfo::encodeWithCoder(platform::KeyedArchiver&) const {
    PropertyValue::Dictionary stored;
    for (const auto& [classKey, rozaType] : currentRozaDic())
        stored[classKey] = rozaType;
    // When archiving fails nothing is written, and the value stored earlier remains.
    if (const auto bytes = platform::KeyedArchiver::archive(PropertyValue(std::move(stored))))
        platform::Defaults::standard().set(GlobalSettings::keyForCurrentProfile(kRozaDicKey), *bytes);
}

PilotLeagueInfo* PilotLeagueInfo::initWithCoder(platform::KeyedUnarchiver&) {
    PilotLeagueInfo* info = newAutoreleased<PilotLeagueInfo>();
    const std::string key = GlobalSettings::keyForCurrentProfile(kRozaDicKey);
    const PropertyValue stored = platform::Defaults::standard().object(key);
    const PropertyValue root = StoredValue::unarchive(stored, key);
    if (root.isNull())
        return info;
    const PropertyValue::Dictionary* entries = root.dictionary();
    if (!entries) {
        StoredValue::keepAside(key, stored,
                               "the archive holds " + StoredValue::describe(root) +
                                   ", not a dictionary of boat types");
        return info;
    }
    std::string bad;
    for (const auto& [classKey, rozaType] : *entries) {
        // The entry is filed under the number written out again, so "007" becomes "7", the form in
        // which setCurrentRozaType writes keys and storedRozaType looks them up.
        const std::optional<int> keyNumber = wholeNumberIn(classKey);
        const std::optional<std::int32_t> type = ArchivedNumber::wholeNumber(rozaType);
        if (keyNumber && type)
            info->mCurrentRozaDic[std::to_string(*keyNumber)] = *type;
        else if (bad.empty())
            bad = "class key \"" + classKey + "\" holds " + StoredValue::describe(rozaType);
    }
    // Runs once after the loop, because the value kept aside already contains every bad entry;
    // only the first is named.
    if (!bad.empty())
        StoredValue::keepAside(key, stored, "entries left out, the first: " + bad);
    return info;
}
