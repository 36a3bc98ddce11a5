#pragma once

#include "platform/core/PropertyValue.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace platform {

// The defaults store: typed values under string keys, kept in memory and written to a property-list file
// by `synchronize`. Thread-safe: worker queues read and write it while the main thread does.
//
// The write is atomic (temporary file, flush, rename), so a crash or a full disk leaves the previous file
// whole. A damaged file found at start is moved aside with a log line and the game starts with empty
// defaults; if it cannot be moved, the store refuses to write over it.
//
//     auto& defaults = platform::Defaults::standard();
//     defaults.set("11music_volume", 0.8f);
//     float volume = defaults.floatForKey("11music_volume");   // 0 when absent
//     if (!defaults.synchronize(&error)) ...                     // the file keeps its previous content
class Defaults {
public:
    // The game's store: "defaults.plist" in the XDG data directory, loaded on first use.
    static Defaults& standard();
    // A store on its own file, loaded now.
    explicit Defaults(std::string path);
    Defaults(const Defaults&) = delete;
    Defaults& operator=(const Defaults&) = delete;
    ~Defaults();

    const std::string& path() const { return _path; }
    // Where the damaged file found at load was moved aside to; empty when none was.
    const std::string& movedAsideTo() const { return _movedAsideTo; }

    // Null when absent.
    PropertyValue object(std::string_view key) const;
    bool contains(std::string_view key) const;
    // Lenient typed reads (numbers convert, strings parse); 0 / false / empty when absent.
    bool boolForKey(std::string_view key) const;
    std::int64_t integerForKey(std::string_view key) const;
    float floatForKey(std::string_view key) const;
    double doubleForKey(std::string_view key) const;
    // Strict reads: empty when absent or of another type.
    std::string stringForKey(std::string_view key) const;
    PropertyValue::Data dataForKey(std::string_view key) const;
    PropertyValue::Array arrayForKey(std::string_view key) const;
    PropertyValue::Dictionary dictionaryForKey(std::string_view key) const;

    // Whether `set` would take the value under the key (see there); `why` tells why not.
    static bool canStore(std::string_view key, const PropertyValue& value, std::string* why = nullptr);
    // Stores a value; a null value removes the key. Values a property list cannot hold (objects, nulls
    // inside containers, text that is not UTF-8) are refused with a log line and `false`, and the key keeps
    // its old value, so `synchronize` can never fail on content.
    bool set(std::string_view key, PropertyValue value);
    // Stores several values in one step (a null one removes its key): no `synchronize`, from whatever
    // thread, writes some of them without the others. When `set` would refuse any of them, none is stored
    // and the result is false.
    bool setValues(PropertyValue::Dictionary values);
    void remove(std::string_view key);
    // Every key starting with `prefix` (a whole profile); returns how many went.
    std::size_t removeKeysWithPrefix(std::string_view prefix);

    PropertyValue::Dictionary snapshot() const;

    // Writes the store when it changed since the last write. False, with `error` filled and the file left
    // as it was, when it cannot.
    bool synchronize(std::string* error = nullptr);
    bool hasUnsavedChanges() const;

    // What an observer hears of: a key stored or removed (a removal of a whole prefix reports the prefix),
    // or a synchronise that wrote the file.
    enum class Change { Set, Remove, Synchronize };
    using Observer = std::function<void(Change change, std::string_view key)>;
    // One observer of the store's changes, called on the changing thread after the change, with no lock of
    // the store held; for the tests and reports that check what a save writes, and in which order. An
    // empty function removes it.
    void setObserver(Observer observer);

    // The file loader: a property list whose root is a dictionary.
    static std::optional<PropertyValue::Dictionary> parse(std::span<const std::uint8_t> bytes,
                                                          std::string* error = nullptr);

private:
    void notify(Change change, std::string_view key) const;

    const std::string _path;
    mutable std::mutex _mutex;
    std::mutex _writeMutex; // one write at a time, each of the newest content
    PropertyValue::Dictionary _values;
    std::uint64_t _generation = 0;
    std::uint64_t _writtenGeneration = 0;
    bool _writeBlocked = false;
    std::string _movedAsideTo;
    std::shared_ptr<const Observer> _observer; // guarded by _mutex
};

} // namespace platform
