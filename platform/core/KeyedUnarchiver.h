#pragma once

#include "platform/core/PropertyValue.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace platform {

// Reads keyed archives written by KeyedArchiver. Archives come from save files and the cloud copy, so they
// are untrusted: nothing in them can crash the game. An unknown class, a missing key, a value of the wrong
// type or a broken reference decodes as nil / 0 / false / "" and writes a log line; a damaged archive as a
// whole gives a null root.
//
//     BestStat* BestStat::initWithCoder(platform::KeyedUnarchiver& coder) {
//         BestStat* stat = newAutoreleased<BestStat>();
//         stat->mBestTime = coder.decodeFloat("bt4tr");   // 0 when absent
//         stat->mRaces = coder.decodeInt32("ra4tr");
//         return stat;
//     }
//     VLArray* VLArray::initWithCoder(platform::KeyedUnarchiver& coder) {
//         VLArray* array = VLArray::array();
//         const platform::PropertyValue items = coder.decode("nsarray");
//         if (const auto* list = items.array())
//             for (const auto& item : *list)
//                 if (Ref* o = item.object()) array->addObject(o);
//         return array;
//     }
//
//     RefPtr<BestTimesDictionary> best = KeyedUnarchiver::unarchiveObject<BestTimesDictionary>(bytes);
//     if (!best) ...  // absent, damaged or of another class: start afresh
//
// Decoders run on the calling thread; objects they autorelease land in its pool, and the results are held
// by RefPtr, so unarchiving on a worker queue is safe.
class KeyedUnarchiver {
public:
    // The archive's root value; null (with `error` filled) when the bytes are not an archive. `source` names
    // the archive (its file, or its key and file) in every log line about it.
    static PropertyValue unarchive(std::span<const std::uint8_t> bytes, std::string* error = nullptr,
                                   std::string_view source = {});

    // The root object when it is a T; null otherwise (logged).
    template <class T>
    static RefPtr<T> unarchiveObject(std::span<const std::uint8_t> bytes, std::string* error = nullptr) {
        const PropertyValue root = unarchive(bytes, error);
        T* object = root.objectAs<T>();
        if (!object && !root.isNull())
            logWrongRoot(root, error);
        return RefPtr<T>(object);
    }

    // Reads from the object being decoded.
    bool containsKey(std::string_view key) const;
    bool decodeBool(std::string_view key);
    std::int64_t decodeInt(std::string_view key);
    // Values outside the 32-bit range decode as 0 (logged) rather than wrapping around.
    std::int32_t decodeInt32(std::string_view key);
    float decodeFloat(std::string_view key);
    double decodeDouble(std::string_view key);
    std::string decodeString(std::string_view key);
    PropertyValue::Data decodeData(std::string_view key);
    RefPtr<Ref> decodeObject(std::string_view key);
    // The object when it is a T; null (logged) when it is of another class.
    template <class T>
    RefPtr<T> decodeObject(std::string_view key) {
        RefPtr<Ref> object = decodeObject(key);
        T* typed = dynamic_cast<T*>(object.get());
        if (object && !typed)
            logWrongClass(key);
        return RefPtr<T>(typed);
    }
    // Any value, with objects decoded in place.
    PropertyValue decode(std::string_view key);

    // The class name of the object being decoded.
    const std::string& className() const;

    KeyedUnarchiver(const KeyedUnarchiver&) = delete;
    KeyedUnarchiver& operator=(const KeyedUnarchiver&) = delete;
    ~KeyedUnarchiver();

    struct State; // the archive being read

private:
    explicit KeyedUnarchiver(State& state);
    static void logWrongRoot(const PropertyValue& root, std::string* error);
    void logWrongClass(std::string_view key) const;
    State& _state;
    friend struct State;
};

} // namespace platform
