/*
 * Keeps a small dictionary of whole numbers for one profile in the platform's defaults. load fills
 * mEntries from the archive, integer and set work on that copy in memory, and nothing reaches the
 * defaults until save archives the whole map.
 */
#include "menus/modes/ProfileRecord.h"

#include "app/settings/GlobalSettings.h"
#include "career/ArchivedNumber.h"
#include "career/CloudUserDefaults.h"
#include "career/StoredValue.h"
#include "platform/core/Defaults.h"
#include "platform/core/KeyedArchiver.h"
#include "platform/core/Log.h"
#include "platform/core/PropertyValue.h"

using platform::PropertyValue;

// The prefix is read once, here, so a record made before a change of profile still reads and
// writes the earlier profile's key. mPrefix must stay declared before mKey, which is built from
// it.
ProfileRecord::ProfileRecord(std::string_view name)
    : mPrefix(GlobalSettings::sharedInstance()->currentProfSaveStr()), mKey(mPrefix + std::string(name)) {}

std::string ProfileRecord::innerKey(std::string_view prefix, std::string_view field, int number) {
    std::string key;
    // An int takes at most 11 characters ("-2147483648"), so 12 spare ones let the three appends
    // share one allocation.
    key.reserve(prefix.size() + field.size() + 12);
    key.append(prefix).append(field).append(std::to_string(number));
    return key;
}

std::string ProfileRecord::innerKey(std::string_view field, int number) const {
    return innerKey(mPrefix, field, number);
}

bool ProfileRecord::load() {
    mEntries.clear();
    const PropertyValue stored = platform::Defaults::standard().object(mKey);
    if (stored.isNull())
        return true;
    const PropertyValue root = StoredValue::unarchive(stored, mKey);
    if (root.isNull())
        return false;
    const PropertyValue::Dictionary* entries = root.dictionary();
    if (!entries) {
        StoredValue::keepAside(mKey, stored,
                               "the archive holds " + StoredValue::describe(root) +
                                   ", not a dictionary of numbers");
        return false;
    }
    // Remembers just the first bad entry for the log; the good ones still enter mEntries, so a
    // false result can come with a partly filled record.
    std::string bad;
    for (const auto& [key, value] : *entries) {
        if (const std::optional<std::int32_t> number = ArchivedNumber::wholeNumber(value))
            mEntries[key] = *number;
        else if (bad.empty())
            bad = "\"" + key + "\" holds " + StoredValue::describe(value);
    }
    if (bad.empty())
        return true;
    StoredValue::keepAside(mKey, stored, "entries left out, the first: " + bad);
    return false;
}

bool ProfileRecord::save() const {
    PropertyValue::Dictionary stored;
    for (const auto& [key, value] : mEntries)
        stored[key] = value;
    const auto bytes = platform::KeyedArchiver::archive(PropertyValue(std::move(stored)));
    if (!bytes) {
        platform::Log::error("menus: the record %s cannot be archived", mKey.c_str());
        return false;
    }
    // The value is already set when the write to disk is tried, so false from there does not undo
    // it.
    platform::Defaults::standard().set(mKey, *bytes);
    return CloudUserDefaults::synchronize();
}

std::optional<std::int32_t> ProfileRecord::integer(const std::string& key) const {
    const auto found = mEntries.find(key);
    if (found == mEntries.end())
        return std::nullopt;
    return found->second;
}

void ProfileRecord::set(const std::string& key, std::int32_t value) {
    mEntries[key] = value;
}
