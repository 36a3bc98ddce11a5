/*
 * Holds the process-wide analytics settings and moves two of them, the property digests and the
 * cookies, between memory and disk. Setting the API key picks the files and loads both maps from
 * them; later edits change memory only, until savePersistentGlobalsToDisk writes them out. One
 * mutex guards the shared pointer and another, inside the object, guards its fields. Loading and
 * saving do their file work outside the field mutex and hold it just to swap or copy the maps.
 */
#include "analytics/telemetry/TelemetryGlobalVariableStorage.h"

#include "analytics/telemetry/TelemetryUtil.h"

#include "platform/core/BundleInfo.h"

#include <algorithm>
#include <filesystem>

using platform::PropertyValue;

namespace {

std::mutex& storageMutex() {
    static std::mutex mutex;
    return mutex;
}

RefPtr<TelemetryGlobalVariableStorage>& storageSlot() {
    static RefPtr<TelemetryGlobalVariableStorage> slot;
    return slot;
}

std::string describe(const PropertyValue::Dictionary& parameters) {
    return TelemetryUtil::describe(PropertyValue(parameters));
}

} // namespace

// Spelled out rather than vector's own operator<, whose inlined memcmp GCC 12 wrongly warns about.
bool TelemetryGlobalVariableStorage::DataLess::operator()(const Data& a, const Data& b) const {
    // Compares up to the shorter length, then lets the shorter one come first: {1,2} sorts before
    // {1,2,0}, which sorts before {1,3}. Equal bytes give false both ways, as a map key's order
    // requires.
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i)
        if (a[i] != b[i])
            return a[i] < b[i];
    return a.size() < b.size();
}

RefPtr<TelemetryGlobalVariableStorage> TelemetryGlobalVariableStorage::sharedInstance() {
    std::lock_guard lock(storageMutex());
    RefPtr<TelemetryGlobalVariableStorage>& slot = storageSlot();
    if (!slot)
        slot = RefPtr<TelemetryGlobalVariableStorage>::make();
    return slot;
}

void TelemetryGlobalVariableStorage::cleanup() {
    // Outlives the lock below, so a last reference is dropped after the mutex is free. Code that
    // still holds the old object keeps using it, apart from the fresh one made next.
    RefPtr<TelemetryGlobalVariableStorage> released;
    std::lock_guard lock(storageMutex());
    released = std::move(storageSlot());
}

TelemetryGlobalVariableStorage::TelemetryGlobalVariableStorage()
    : _appVersion(platform::BundleInfo::main().version()) {}

std::optional<std::string> TelemetryGlobalVariableStorage::apiKey() const {
    return read(_apiKey);
}

void TelemetryGlobalVariableStorage::setApiKey(const std::string& key) {
    std::string trimmed = key;
    std::erase(trimmed, ' ');
    TelemetryUtil::log("Telemetry: Trim white space and use apiKey[%s]", trimmed.c_str());
    // The key must be stored before the maps are loaded, because their file paths are made from
    // it. The optional is spelled out because write deduces one type from both the field and the
    // value.
    write(_apiKey, std::optional<std::string>(std::move(trimmed)));
    initPersistentMap();
}

TelemetryGlobalVariableStorage::LaunchOptions TelemetryGlobalVariableStorage::launchOptions() const {
    std::lock_guard lock(_mutex);
    return _launchOptions;
}

// The edit works on the stored dictionary itself, so the reference it gets must not be kept after
// it returns.
void TelemetryGlobalVariableStorage::editLaunchOptions(const std::function<void(LaunchOptions&)>& edit) {
    std::lock_guard lock(_mutex);
    edit(_launchOptions);
}

std::vector<TelemetryGlobalVariableStorage::OriginSet> TelemetryGlobalVariableStorage::originSets() const {
    std::lock_guard lock(_mutex);
    return _originSets;
}

bool TelemetryGlobalVariableStorage::recordOrigin(const std::string& originName,
                                                  const std::string& originVersion,
                                                  const PropertyValue::Dictionary& parameters) {
    TelemetryUtil::log(
        "TelemetryGlobalVariableStorage: Attempting to record orgin new set with name: %s and parameters: %s",
        originName.c_str(), describe(parameters).c_str());
    // The version takes one place of the 10, so 9 caller parameters pass and 10 are refused.
    if (parameters.size() + 1 > kMaxOriginParameters) {
        TelemetryUtil::log(
            "TelemetryGlobalVariableStorage: Attempting to record more than 10 parameters for orgin "
            "set with name: %s and parameters: %s",
            originName.c_str(), describe(parameters).c_str());
        return false;
    }
    if (originName.empty()) {
        TelemetryUtil::logError(
            "TelemetryGlobalVariableStorage: Not logging Event eventName[%s] due to invalid eventName",
            originName.c_str());
        return false;
    }
    OriginSet set{originName, {{kOriginVersionKey, originVersion}}};
    // A caller's entry under kOriginVersionKey replaces the version put in above.
    for (const auto& [key, value] : parameters)
        set.parameters.insert_or_assign(key, value);

    // Finding, erasing and appending happen under one lock, so a name stays unique in the list.
    // With sets A and B stored, recording A again leaves B, then A.
    std::lock_guard lock(_mutex);
    auto same = std::find_if(_originSets.begin(), _originSets.end(),
                             [&](const OriginSet& existing) { return existing.originName == originName; });
    if (same != _originSets.end())
        _originSets.erase(same);
    _originSets.push_back(std::move(set));
    return true;
}

TelemetryGlobalVariableStorage::GlobalsMap TelemetryGlobalVariableStorage::persistentGlobalsMap() const {
    std::lock_guard lock(_mutex);
    return _persistentGlobalsMap;
}

void TelemetryGlobalVariableStorage::editPersistentGlobalsMap(const std::function<void(GlobalsMap&)>& edit) {
    std::lock_guard lock(_mutex);
    edit(_persistentGlobalsMap);
}

TelemetryGlobalVariableStorage::CookiesMap TelemetryGlobalVariableStorage::persistentCookiesMap() const {
    std::lock_guard lock(_mutex);
    return _persistentCookiesMap;
}

bool TelemetryGlobalVariableStorage::editPersistentCookiesMap(const std::function<bool(CookiesMap&)>& edit) {
    std::lock_guard lock(_mutex);
    return edit(_persistentCookiesMap);
}

std::string TelemetryGlobalVariableStorage::persistentFilePath(std::string_view base,
                                                               std::string_view apiKey) {
    // The hash is cut to a signed 32-bit number, so the name can contain a minus sign. The agent
    // version is part of the name, so another version reads and writes files of its own.
    return TelemetryUtil::filePathDirectory() + "/." + std::string(base) +
           std::to_string(static_cast<std::int32_t>(TelemetryUtil::stringHash(apiKey))) + "_" +
           std::to_string(kAgentVersion) + ".archive";
}

std::string TelemetryGlobalVariableStorage::getPersistentFilePath(const std::string& base) const {
    const std::string path = persistentFilePath(base, apiKey().value_or(""));
    std::error_code error;
    // Asking for the path can write to disk: the file is created before the backup attribute is
    // set, so that there is an item to mark. An existing file keeps its content.
    if (!std::filesystem::exists(path, error))
        TelemetryUtil::archiveRootObject(PropertyValue::Dictionary(), path);
    TelemetryUtil::addSkipBackupAttributeToItemAtURL(path);
    TelemetryUtil::log("%s: %s", "TelemetryGlobalVariableStorage::getPersistentFilePath", path.c_str());
    return path;
}

void TelemetryGlobalVariableStorage::initPersistentMap() {
    // Both files are read before the lock is taken, so slow disk access does not hold up other
    // threads reading settings. The loaded maps then replace those in memory, including edits not
    // yet saved.
    GlobalsMap globals =
        globalsMapFrom(TelemetryUtil::safeUnarchiveObjectWithFile(persistentGlobalsFilePath()));
    CookiesMap cookies =
        cookiesMapFrom(TelemetryUtil::safeUnarchiveObjectWithFile(persistentCookiesFilePath()));
    std::lock_guard lock(_mutex);
    _persistentGlobalsMap = std::move(globals);
    _persistentCookiesMap = std::move(cookies);
}

void TelemetryGlobalVariableStorage::savePersistentGlobalsToDisk() {
    GlobalsMap globals;
    CookiesMap cookies;
    {
        // Both maps are copied under one lock and so belong to the same moment; edits made during
        // the writing below wait for the next save.
        std::lock_guard lock(_mutex);
        globals = _persistentGlobalsMap;
        cookies = _persistentCookiesMap;
    }
    const std::pair<std::string, PropertyValue> files[] = {
        {persistentGlobalsFilePath(), archivedForm(globals)},
        {persistentCookiesFilePath(), archivedForm(cookies)}};
    // A failure with the first file does not keep the second from being written.
    for (const auto& [path, value] : files)
        if (!TelemetryUtil::archiveRootObject(value, path))
            TelemetryUtil::log("%s: map not saved to disk at path[%s]",
                               "TelemetryGlobalVariableStorage::savePersistentGlobalsToDisk", path.c_str());
}

PropertyValue TelemetryGlobalVariableStorage::archivedForm(const GlobalsMap& map) {
    PropertyValue::Dictionary stored;
    for (const auto& [key, value] : map)
        stored.emplace(key, value);
    return stored;
}

PropertyValue TelemetryGlobalVariableStorage::archivedForm(const CookiesMap& map) {
    // Dictionary keys are text while cookie keys are bytes, so the pairs are stored as two
    // parallel lists: the key at index 1 belongs to the object at index 1. Both lists must grow
    // together.
    PropertyValue::Array keys;
    PropertyValue::Array objects;
    for (const auto& [key, value] : map) {
        keys.emplace_back(key);
        objects.emplace_back(value);
    }
    return PropertyValue::Dictionary{{"keys", std::move(keys)}, {"objects", std::move(objects)}};
}

TelemetryGlobalVariableStorage::GlobalsMap
TelemetryGlobalVariableStorage::globalsMapFrom(const PropertyValue& stored) {
    GlobalsMap map;
    if (const PropertyValue::Dictionary* entries = stored.dictionary())
        for (const auto& [key, value] : *entries)
            if (const std::string* text = value.string())
                map.emplace(key, *text);
    return map;
}

TelemetryGlobalVariableStorage::CookiesMap
TelemetryGlobalVariableStorage::cookiesMapFrom(const PropertyValue& stored) {
    CookiesMap map;
    const PropertyValue& keys = stored["keys"];
    const PropertyValue& objects = stored["objects"];
    const PropertyValue::Array* keyList = keys.array();
    const PropertyValue::Array* objectList = objects.array();
    if (!keyList || !objectList)
        return map;
    // Stops at the shorter list: 3 keys and 2 objects give at most 2 cookies.
    for (std::size_t i = 0; i < keyList->size() && i < objectList->size(); ++i) {
        const Data* key = (*keyList)[i].data();
        const Data* value = (*objectList)[i].data();
        // A pair of the wrong kind is skipped without shifting the others. Once the map holds
        // kMaxCookies entries, the remaining pairs are ignored; before that, a repeated key takes
        // the later value.
        if (key && value && map.size() < TelemetryUtil::kMaxCookies)
            map.insert_or_assign(*key, *value);
    }
    return map;
}
