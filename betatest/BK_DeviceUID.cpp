/*
 * Works out an identifier shared between applications from two sources: the application's own
 * record in its defaults and the redundant records in a folder of slot files. The first request
 * for the value reads both, settles on an identifier, repairs or claims a slot, stores the record
 * and caches the result. The identifier in the local record wins over the slots, which are counted
 * only to replace a missing one or to report a disagreement. One mutex covers the cache, the
 * read-only flag and the whole computation.
 */
#include "betatest/BK_DeviceUID.h"

#include "betatest/BetaKitRoutines.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/Defaults.h"
#include "platform/core/Digest.h"
#include "platform/core/Paths.h"
#include "platform/core/Uuid.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>
#include <random>

using platform::PropertyValue;

namespace {

constexpr const char* kRecordKey = "DeviceUID";
constexpr const char* kAppUIDKey = "DeviceUID_appUID";
constexpr const char* kCreatedKey = "DeviceUID_createdTS";
constexpr const char* kSlotKey = "DeviceUID_slot";
constexpr const char* kOptOutKey = "DeviceUID_optOutTS";

double now() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

std::string dateText(double seconds) {
    const auto time = static_cast<std::time_t>(seconds);
    std::tm utc{};
    char text[40] = "?";
    // The text stays "?" when the time cannot be converted; 0 seconds gives "1970-01-01 00:00:00
    // +0000".
    if (::gmtime_r(&time, &utc))
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S +0000", &utc);
    return text;
}

// Null when the key is absent. The result belongs to the record and must not outlive it.
const std::string* stringIn(const PropertyValue::Dictionary& record, const char* key) {
    const auto found = record.find(key);
    return found == record.end() ? nullptr : found->second.string();
}

} // namespace

BK_DeviceUID& BK_DeviceUID::shared() {
    static BK_DeviceUID instance(platform::Paths::dataDir() + "/betakit-uid", platform::Defaults::standard());
    return instance;
}

BK_DeviceUID::BK_DeviceUID(std::string slotFolder, platform::Defaults& defaults)
    : _slotFolder(std::move(slotFolder)), _defaults(defaults) {
    // What a writer killed at its rename left beside the slots.
    platform::AtomicFile::removeStaleTemporariesIn(_slotFolder, "beta-testing device identifier slots");
}

std::string BK_DeviceUID::slotName(int slot) {
    return "slot-" + std::to_string(slot);
}

std::string BK_DeviceUID::slotPath(int slot) const {
    return _slotFolder + "/" + slotName(slot);
}

std::string BK_DeviceUID::_generateFreshDeviceUID() {
    std::random_device random;
    // Eight hex digits and the terminator. With the 32 digits of the MD5 the identifier has 40
    // characters, as many as the zeros of an opt-out.
    char suffix[9];
    std::snprintf(suffix, sizeof suffix, "%08x", static_cast<unsigned>(random()));
    return platform::Digest::md5Hex(platform::Uuid::generate()) + suffix;
}

// A slot that is missing, cannot be read within the size limit or does not hold a dictionary gives
// nullopt, which compute() takes as free.
std::optional<PropertyValue::Dictionary> BK_DeviceUID::_getDictFromPasteboard(int slot) const {
    std::string bytes;
    if (!bk_read_file(slotPath(slot), bytes, kBKMaxRecordFileBytes))
        return std::nullopt;
    auto value = PropertyValue::fromPlist(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    if (!value || !value->dictionary())
        return std::nullopt;
    return std::move(*value->dictionary());
}

bool BK_DeviceUID::_setDict(const PropertyValue::Dictionary& record, int slot) const {
    const auto bytes = PropertyValue(record).toBinaryPlist();
    std::error_code ec;
    // An error here is not looked at, because the write that follows fails without the folder and
    // gives the result.
    std::filesystem::create_directories(_slotFolder, ec);
    return bytes && platform::AtomicFile::write(slotPath(slot), *bytes);
}

void BK_DeviceUID::setReadOnly(bool readOnly) {
    std::lock_guard lock(_mutex);
    _readOnly = readOnly;
}

std::string BK_DeviceUID::value() {
    return valueWithError(nullptr);
}

std::string BK_DeviceUID::valueWithError(Error* error) {
    // Held through the computation, so that two first callers cannot each generate an identifier
    // or claim a slot.
    std::lock_guard lock(_mutex);
    if (_cached) {
        if (error)
            *error = {0, "DeviceUID in cache from first call"};
        return *_cached;
    }
    std::string value = compute(error);
    // The zeros of an opt-out are cached like an identifier, which is why setOptOut has to drop
    // the cache.
    _cached = value;
    return value;
}

std::string BK_DeviceUID::compute(Error* error) {
    const PropertyValue stored = _defaults.object(kRecordKey);
    std::optional<PropertyValue::Dictionary> local;
    if (const auto* dictionary = stored.dictionary())
        local = *dictionary;

    // The identifier of the application itself, by which it recognises its own slots: from its own
    // key, else from the record, else a new one.
    std::string appUID = _defaults.stringForKey(kAppUIDKey);
    if (appUID.empty() && local && stringIn(*local, kAppUIDKey))
        appUID = *stringIn(*local, kAppUIDKey);
    if (appUID.empty())
        appUID = platform::Uuid::generate();

    std::optional<std::string> localID;
    std::optional<std::string> mySlot;
    std::optional<double> optedOutAt;
    if (local) {
        if (const auto* id = stringIn(*local, kRecordKey); id && !id->empty())
            localID = *id;
        if (const auto* slot = stringIn(*local, kSlotKey))
            mySlot = *slot;
        if (const auto found = local->find(kOptOutKey); found != local->end() && found->second.isNumber())
            optedOutAt = found->second.toDouble();
    }

    // Every slot that names an identifier votes for it; an unreadable slot is free and votes nothing.
    std::map<std::string, int> votes;
    std::optional<int> freeSlot;
    std::optional<int> lostOwnSlot;
    for (int slot = 0; slot < kSlotCount; ++slot) {
        const auto record = _getDictFromPasteboard(slot);
        const std::string* id = record ? stringIn(*record, kRecordKey) : nullptr;
        if (!id || id->empty()) {
            if (!freeSlot)
                freeSlot = slot;
            if (mySlot && *mySlot == slotName(slot))
                lostOwnSlot = slot;
            continue;
        }
        ++votes[*id];
        const std::string* owner = stringIn(*record, kAppUIDKey);
        // Only a slot this application owns can change the opt-out, and only when the local record
        // has a date: the slot's date replaces it, and a slot without one clears it. A slot cannot
        // opt out an application whose own record has no date.
        if (owner && *owner == appUID && optedOutAt) {
            const auto found = record->find(kOptOutKey);
            optedOutAt = found != record->end() && found->second.isNumber()
                             ? std::optional<double>(found->second.toDouble())
                             : std::nullopt;
        }
    }
    std::optional<std::string> mostReliable;
    int best = 0;
    // The map is walked in the order of its keys and a tie replaces the earlier winner. With votes
    // a: 2, b: 2 and c: 1, a is taken first, b ties and replaces it, and c falls short, so b wins.
    for (const auto& [id, count] : votes)
        if (count >= best)
            best = count, mostReliable = id;

    bool save = false;
    bool discrepancy = false;
    std::string id;
    // The stored identifier is kept even when the slots outvote it, so that it stays the same for
    // this application; the disagreement only shows in the error.
    if (localID) {
        id = *localID;
        discrepancy = mostReliable && *mostReliable != id;
    } else {
        id = mostReliable ? *mostReliable : _generateFreshDeviceUID();
        // From here on the local record is set in every case. One that exists but lacks an
        // identifier keeps its other keys and gets only that.
        if (!local) {
            local = PropertyValue::Dictionary{{kRecordKey, id}, {kAppUIDKey, appUID}, {kCreatedKey, now()}};
            if (optedOutAt)
                (*local)[kOptOutKey] = *optedOutAt;
        } else {
            (*local)[kRecordKey] = id;
        }
        save = true;
    }
    // A new application takes the first free slot; one whose own slot was lost writes it again.
    const std::optional<int> target = mySlot ? lostOwnSlot : freeSlot;
    if (target && !_readOnly) {
        (*local)[kSlotKey] = slotName(*target);
        _setDict(*local, *target);
        save = true;
    }
    if (save && !_readOnly) {
        _defaults.set(kRecordKey, *local);
        _defaults.set(kAppUIDKey, appUID);
        _defaults.synchronize();
    }

    // Checked after the saving, so an application that has opted out still keeps its identifier
    // and gets it back when it opts in again.
    if (optedOutAt) {
        if (error)
            *error = {1, "Application with unique id " + appUID + " is opted-out from DeviceUID as of " +
                             dateText(*optedOutAt)};
        return std::string(40, '0');
    }
    if (error)
        *error =
            discrepancy
                ? Error{2, "Found a discrepancy between stored DeviceUID (reliable) and redundant copies; "
                           "one of the apps on the device is most likely corrupting the DeviceUID "
                           "protocol"}
                : Error{0, "DeviceUID succesfully retrieved"};
    return id;
}

void BK_DeviceUID::setOptOut(bool optOut) {
    (void)value();
    std::lock_guard lock(_mutex);
    // A reader stores nothing, the application's choice included: that is the application's own to make.
    if (_readOnly)
        return;
    PropertyValue stored = _defaults.object(kRecordKey);
    PropertyValue::Dictionary record;
    if (const auto* dictionary = stored.dictionary())
        record = *dictionary;
    if (optOut)
        record[kOptOutKey] = now();
    else
        record.erase(kOptOutKey);
    // The application's slot carries the choice too, since a slot's date overrides the local one.
    if (const std::string* slot = stringIn(record, kSlotKey))
        for (int i = 0; i < kSlotCount; ++i)
            if (*slot == slotName(i))
                _setDict(record, i);
    _defaults.set(kRecordKey, record);
    _defaults.synchronize();
    // The next request computes the value again and so reflects the new choice.
    _cached.reset();
}
