#pragma once

#include "platform/core/PropertyValue.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace platform {

// Turns objects and values into a keyed archive: the bytes that persistent records are stored as (in the
// defaults store, the cloud store or a file). Read them back with KeyedUnarchiver.
//
// An archive is a binary property list holding one root value and a table of objects. Each object is
// stored once under the class name it was registered with (CoderRegistry) together with the keys its
// encoder wrote; an object referenced twice comes back as one object, and cycles are stored without
// looping. Values may nest objects anywhere: arrays of objects, dictionaries of dictionaries of objects.
//
//     void BestStat::encodeWithCoder(platform::KeyedArchiver& coder) const {
//         coder.encodeFloat("bt4tr", mBestTime);
//         coder.encodeInt("ra4tr", mRaces);
//     }
//     void VLArray::encodeWithCoder(platform::KeyedArchiver& coder) const {
//         platform::PropertyValue::Array items;
//         for (Ref* o : *this) items.emplace_back(o);      // elements as objects
//         coder.encode("nsarray", std::move(items));
//     }
//
//     std::optional<PropertyValue::Data> bytes = platform::KeyedArchiver::archive(bestTimes);
//     if (!bytes) ...  // an unregistered class or a value a property list cannot hold: nothing written
//
// Encoding methods are called from inside an encoder, on the object being encoded. Keys are short strings,
// the empty string included; keys starting with '$' are reserved and refused with a log line. An object whose
// class is not registered is stored as nil with a log line and makes `archive` fail, so a save never silently
// loses a record.
class KeyedArchiver {
public:
    // Archives a root value (objects allowed anywhere in it). Fails with `error` filled, and returns no
    // bytes, when any object in it has no registered encoder or a value cannot be stored.
    static std::optional<PropertyValue::Data> archive(const PropertyValue& root,
                                                      std::string* error = nullptr);

    void encodeBool(std::string_view key, bool value);
    void encodeInt(std::string_view key, std::int64_t value);
    void encodeFloat(std::string_view key, float value);
    void encodeDouble(std::string_view key, double value);
    void encodeString(std::string_view key, std::string_view value);
    void encodeData(std::string_view key, std::span<const std::uint8_t> bytes);
    // A registered object; null stores nothing, so the key decodes as nil.
    void encodeObject(std::string_view key, const Ref* object);
    // Any value: plain values, objects, and arrays or dictionaries of both, nested to any depth.
    void encode(std::string_view key, const PropertyValue& value);

    KeyedArchiver(const KeyedArchiver&) = delete;
    KeyedArchiver& operator=(const KeyedArchiver&) = delete;
    ~KeyedArchiver();

    struct State; // the archive being built

private:
    explicit KeyedArchiver(State& state);
    State& _state;
    friend struct State;
};

} // namespace platform
