/*
 * Keeps typed values in a dictionary in memory and mirrors them to one property-list file. Typed
 * reads take a copy made under `_mutex` and convert that copy. A write that changes something
 * raises `_generation` under the same mutex and tells the observer once the mutex is free.
 * `synchronize` compares `_generation` with `_writtenGeneration` to decide whether the file is
 * due. Where both locks are needed, `_writeMutex` is taken before `_mutex`.
 */
#include "platform/core/Defaults.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/PlistCodec.h"
#include "platform/core/PlistFile.h"

#include <utility>
#include <vector>

namespace platform {

Defaults& Defaults::standard() {
    static Defaults store(Paths::dataDir() + "/defaults.plist");
    return store;
}

Defaults::Defaults(std::string path) : _path(std::move(path)) {
    AtomicFile::removeStaleTemporaries(_path, "defaults file");
    const PlistFile::Result result = PlistFile::load(_path, _values, "defaults file");
    // Nothing clears this flag later: such a store works in memory, but `synchronize` refuses to
    // write its changes.
    _writeBlocked = result.load == PlistFile::Load::Stuck;
    if (result.load == PlistFile::Load::MovedAside)
        _movedAsideTo = result.asidePath;
}

// Does not save: whatever changed since the last successful `synchronize` is lost with the store.
Defaults::~Defaults() {
    if (hasUnsavedChanges())
        Log::debug("defaults %s dropped with unsaved changes", _path.c_str());
}

std::optional<PropertyValue::Dictionary> Defaults::parse(std::span<const std::uint8_t> bytes,
                                                         std::string* error) {
    return PlistFile::parse(bytes, error);
}

// Returns a copy, so the typed getters can convert it after the lock is gone.
PropertyValue Defaults::object(std::string_view key) const {
    std::lock_guard lock(_mutex);
    auto it = _values.find(key);
    return it == _values.end() ? PropertyValue() : it->second;
}

bool Defaults::contains(std::string_view key) const {
    std::lock_guard lock(_mutex);
    return _values.find(key) != _values.end();
}

bool Defaults::boolForKey(std::string_view key) const {
    return object(key).toBool();
}
std::int64_t Defaults::integerForKey(std::string_view key) const {
    return object(key).toInteger();
}
float Defaults::floatForKey(std::string_view key) const {
    return static_cast<float>(object(key).toDouble());
}
double Defaults::doubleForKey(std::string_view key) const {
    return object(key).toDouble();
}

std::string Defaults::stringForKey(std::string_view key) const {
    const PropertyValue v = object(key);
    return v.string() ? *v.string() : std::string();
}

PropertyValue::Data Defaults::dataForKey(std::string_view key) const {
    PropertyValue v = object(key);
    return v.data() ? *v.data() : PropertyValue::Data();
}

PropertyValue::Array Defaults::arrayForKey(std::string_view key) const {
    PropertyValue v = object(key);
    // The value is this call's own copy, so moving the array out leaves the store intact.
    return v.array() ? std::move(*v.array()) : PropertyValue::Array();
}

PropertyValue::Dictionary Defaults::dictionaryForKey(std::string_view key) const {
    PropertyValue v = object(key);
    return v.dictionary() ? std::move(*v.dictionary()) : PropertyValue::Dictionary();
}

bool Defaults::canStore(std::string_view key, const PropertyValue& value, std::string* why) {
    if (!PlistCodec::isText(key)) {
        if (why)
            *why = "the key is not text";
        return false;
    }
    std::string reason;
    // Null passes because it stands for a removal. Anything else is tried by a real conversion
    // whose result is thrown away.
    if (!value.isNull() && !PlistCodec::fromValue(value, &reason)) {
        if (why)
            *why = reason;
        return false;
    }
    return true;
}

bool Defaults::set(std::string_view key, PropertyValue value) {
    if (value.isNull()) {
        remove(key);
        return true;
    }
    std::string why;
    if (!canStore(key, value, &why)) {
        Log::error("defaults: refusing to store \"%.*s\": %s", static_cast<int>(key.size()), key.data(),
                   why.c_str());
        return false;
    }
    {
        std::lock_guard lock(_mutex);
        _values.insert_or_assign(std::string(key), std::move(value));
        // Counted even when the new value equals the old one, so the next `synchronize` writes
        // again.
        ++_generation;
    }
    notify(Change::Set, key);
    return true;
}

bool Defaults::setValues(PropertyValue::Dictionary values) {
    // The whole batch is checked before the first change, so a refusal needs no rollback.
    for (const auto& [key, value] : values) {
        std::string why;
        if (!canStore(key, value, &why)) {
            Log::error("defaults: refusing to store \"%s\" and the %zu value(s) set with it: %s", key.c_str(),
                       values.size() - 1, why.c_str());
            return false;
        }
    }
    std::vector<std::pair<Change, std::string>> changes;
    changes.reserve(values.size());
    {
        // One lock spans the batch, and `synchronize` copies under the same mutex, so it sees all
        // of the batch or none.
        std::lock_guard lock(_mutex);
        for (auto& [key, value] : values) {
            if (value.isNull()) {
                // Removing an absent key is no change. With {a: 1, b: null} and no b stored, only
                // Set a is recorded and the generation rises by one.
                if (_values.erase(key) == 0)
                    continue;
                changes.emplace_back(Change::Remove, key);
            } else {
                _values.insert_or_assign(key, std::move(value));
                changes.emplace_back(Change::Set, key);
            }
        }
        if (!changes.empty())
            ++_generation;
    }
    // `notify` locks `_mutex` itself, and the mutex is not recursive, so this must stay outside
    // the block above.
    for (const auto& [change, key] : changes)
        notify(change, key);
    return true;
}

void Defaults::remove(std::string_view key) {
    {
        std::lock_guard lock(_mutex);
        auto it = _values.find(key);
        if (it == _values.end())
            return;
        _values.erase(it);
        ++_generation;
    }
    notify(Change::Remove, key);
}

std::size_t Defaults::removeKeysWithPrefix(std::string_view prefix) {
    std::size_t removed = 0;
    {
        std::lock_guard lock(_mutex);
        // With prefix "p1." the keys "p1.a" and "p1.b" go and "p10.a" stays: the result is 2, with
        // one generation step and one notification. An empty prefix matches every key.
        removed =
            std::erase_if(_values, [prefix](const auto& entry) { return entry.first.starts_with(prefix); });
        if (removed)
            ++_generation;
    }
    if (removed)
        notify(Change::Remove, prefix);
    return removed;
}

void Defaults::setObserver(Observer observer) {
    std::lock_guard lock(_mutex);
    _observer = observer ? std::make_shared<const Observer>(std::move(observer)) : nullptr;
}

// Takes a reference to the observer under the lock and calls it after release, so it may read the
// store or replace itself; the old one lives until its call ends.
void Defaults::notify(Change change, std::string_view key) const {
    std::shared_ptr<const Observer> observer;
    {
        std::lock_guard lock(_mutex);
        observer = _observer;
    }
    if (observer)
        (*observer)(change, key);
}

PropertyValue::Dictionary Defaults::snapshot() const {
    std::lock_guard lock(_mutex);
    return _values;
}

bool Defaults::hasUnsavedChanges() const {
    std::lock_guard lock(_mutex);
    return _generation != _writtenGeneration;
}

bool Defaults::synchronize(std::string* error) {
    // Held to the end, so a second caller copies the values only after the first has finished, and
    // older content cannot land over newer.
    std::lock_guard writeLock(_writeMutex);
    PropertyValue::Dictionary content;
    std::uint64_t generation = 0;
    {
        std::lock_guard lock(_mutex);
        // Tested before the block flag: a blocked store with nothing to save still reports
        // success.
        if (_generation == _writtenGeneration)
            return true;
        if (_writeBlocked) {
            const std::string why = "the defaults file " + _path +
                                    " could not be read or moved aside at start; not overwriting it";
            Log::error("%s", why.c_str());
            if (error)
                *error = why;
            return false;
        }
        // Copied together with its generation, so the slow file write runs without `_mutex` and
        // other threads keep using the store.
        content = _values;
        generation = _generation;
    }
    std::string why;
    // A failure leaves `_writtenGeneration` alone, so the changes still count as unsaved and the
    // next call tries again.
    if (!PlistFile::write(_path, content, &why)) {
        Log::error("defaults: cannot save %s: %s", _path.c_str(), why.c_str());
        if (error)
            *error = why;
        return false;
    }
    {
        std::lock_guard lock(_mutex);
        // Records the generation of the copy, not the current one. If 5 was copied and a `set`
        // during the write made it 6, the store still counts as changed.
        _writtenGeneration = generation;
    }
    notify(Change::Synchronize, {});
    return true;
}

} // namespace platform
