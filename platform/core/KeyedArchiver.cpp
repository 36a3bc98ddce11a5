/*
 * Writes a graph of objects and values as a binary property list in the keyed-archive layout: a
 * flat "$objects" array whose entries refer to one another by index (uid), and a "$top" value
 * where reading starts. `archive` walks the root through `State::node`; an object met there gets
 * its own dictionary and its registered encoder is run, which calls the encode methods, which lead
 * back into `node`. One State is shared by the whole walk. Failures do not stop the walk, but a
 * single one makes `archive` return nothing.
 */
#include "platform/core/KeyedArchiver.h"

#include "platform/core/AutoreleasePool.h"
#include "platform/core/CoderRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/PlistCodec.h"

#include <exception>
#include <plist/plist.h>
#include <typeinfo>
#include <unordered_map>

namespace platform {

struct KeyedArchiver::State {
    PlistCodec::OwnedNode objects{plist_new_array()};
    // Index in `objects` of each object already met, so one reached twice is stored once. The key
    // is the address, so an object has to stay alive until the archive is finished: another one
    // created at the same address would be taken for it.
    std::unordered_map<const Ref*, std::uint64_t> ids;
    plist_t current = nullptr; // the dictionary of the object being encoded
    // Counts nested objects, arrays and dictionaries together, so a mix of them reaches the same
    // limit as any one kind.
    int depth = 0;
    std::string firstError;

    // Only the first failure is kept for the caller; later ones are just logged.
    void failure(const std::string& what) {
        Log::warning("archive: %s", what.c_str());
        if (firstError.empty())
            firstError = what;
    }

    // Returns the object's index in "$objects", encoding it on first sight. Null and every refused
    // object give 0, the slot `archive` fills with "$null". The first object therefore gets 1, and
    // a second reference to it gets 1 again without running its encoder.
    std::uint64_t objectReference(const Ref* object) {
        if (!object)
            return 0;
        if (auto it = ids.find(object); it != ids.end())
            return it->second;
        const CoderRegistry::Entry entry = CoderRegistry::forType(typeid(*object));
        if (!entry.encode) {
            failure(std::string("no coder registered for class ") + typeid(*object).name() +
                    "; stored as nil");
            return 0;
        }
        if (depth >= PropertyValue::kMaxDepth) {
            failure("objects nested too deeply to archive");
            return 0;
        }
        // The index is taken before the keys are written, so a reference back to this object (a cycle)
        // finds it instead of recursing forever.
        const std::uint64_t id = plist_array_get_size(objects.get());
        // The array takes ownership of `dict` when it is appended, yet the raw pointer stays
        // usable and is filled by the encoder afterwards.
        plist_t dict = plist_new_dict();
        plist_dict_set_item(dict, "$class", plist_new_string(entry.className.c_str()));
        plist_array_append_item(objects.get(), dict);
        ids.emplace(object, id);

        // Encoders nest: while this one runs, keys must go into its own dictionary, and the outer
        // object's dictionary has to be current again once it ends.
        plist_t outer = current;
        current = dict;
        ++depth;
        try {
            KeyedArchiver coder(*this);
            entry.encode(*object, coder);
        } catch (const std::exception& e) {
            // The exception stops here so that the depth and `current` are restored below; the
            // recorded failure still rejects the whole archive.
            failure("encoding " + entry.className + " failed: " + e.what());
        }
        --depth;
        current = outer;
        return id;
    }

    // Builds the plist node for a value. Arrays and dictionaries are stored inline, while objects
    // become a uid pointing into "$objects". For example, an array holding the same object twice
    // becomes an array of two uids 1, with one dictionary at index 1.
    PlistCodec::OwnedNode node(const PropertyValue& value) {
        using Type = PropertyValue::Type;
        switch (value.type()) {
        case Type::Null:
            // Null needs a placeholder here, since leaving it out of an array would shift the
            // items after it.
            return PlistCodec::OwnedNode(plist_new_uid(0));
        case Type::Object:
            return PlistCodec::OwnedNode(plist_new_uid(objectReference(value.object())));
        case Type::Array: {
            if (depth >= PropertyValue::kMaxDepth) {
                failure("values nested too deeply to archive");
                return PlistCodec::OwnedNode(plist_new_uid(0));
            }
            ++depth;
            PlistCodec::OwnedNode array(plist_new_array());
            for (const PropertyValue& item : *value.array())
                plist_array_append_item(array.get(), node(item).release());
            --depth;
            return array;
        }
        case Type::Dictionary: {
            if (depth >= PropertyValue::kMaxDepth) {
                failure("values nested too deeply to archive");
                return PlistCodec::OwnedNode(plist_new_uid(0));
            }
            ++depth;
            PlistCodec::OwnedNode dict(plist_new_dict());
            for (const auto& [key, item] : *value.dictionary()) {
                if (!PlistCodec::isText(key)) {
                    failure("a dictionary key that is not UTF-8 text cannot be archived");
                    continue;
                }
                plist_dict_set_item(dict.get(), key.c_str(), node(item).release());
            }
            --depth;
            return dict;
        }
        default: {
            std::string error;
            PlistCodec::OwnedNode plain = PlistCodec::fromValue(value, &error);
            if (!plain) {
                failure(error);
                return PlistCodec::OwnedNode(plist_new_uid(0));
            }
            return plain;
        }
        }
    }

    // Takes ownership of `item`: it is released to the dictionary on success and stays with the
    // OwnedNode when the key is refused. Setting a key twice keeps the later value.
    void set(std::string_view key, PlistCodec::OwnedNode item) {
        if (!current) {
            failure("encoding outside an object's encoder");
            return;
        }
        const std::string name(key);
        // The empty key is a key like any other (the story keeps one of its flags under it).
        if ((!name.empty() && name[0] == '$') || !PlistCodec::isText(name)) {
            // Names starting with "$" are kept for the format itself; a user key "$class" would
            // overwrite the class name written by objectReference.
            failure("key \"" + name + "\" is reserved or not text");
            return;
        }
        plist_dict_set_item(current, name.c_str(), item.release());
    }
};

KeyedArchiver::KeyedArchiver(State& state) : _state(state) {}
KeyedArchiver::~KeyedArchiver() = default;

std::optional<PropertyValue::Data> KeyedArchiver::archive(const PropertyValue& root, std::string* error) {
    // Encoders may autorelease; their objects die here, whatever thread this runs on.
    AutoreleasePool pool;
    State state;
    // Must be the first entry, because uid 0 stands for null throughout the archive.
    plist_array_append_item(state.objects.get(), plist_new_string("$null"));
    PlistCodec::OwnedNode top = state.node(root);
    // The walk has to be complete before this check, since a failure deep in the graph leaves only
    // a uid 0 in the tree and its message in firstError.
    if (!state.firstError.empty()) {
        if (error)
            *error = state.firstError;
        return std::nullopt;
    }
    PlistCodec::OwnedNode archive(plist_new_dict());
    plist_dict_set_item(archive.get(), "$archiver", plist_new_string("Wakeloop"));
    plist_dict_set_item(archive.get(), "$version", plist_new_uint(1));
    plist_dict_set_item(archive.get(), "$top", top.release());
    // release() hands both trees to the outer dictionary, which then frees them with itself.
    plist_dict_set_item(archive.get(), "$objects", state.objects.release());
    return PlistCodec::toBinary(archive.get(), error);
}

void KeyedArchiver::encodeBool(std::string_view key, bool value) {
    _state.set(key, PlistCodec::OwnedNode(plist_new_bool(value ? 1 : 0)));
}

void KeyedArchiver::encodeInt(std::string_view key, std::int64_t value) {
    _state.set(key, PlistCodec::OwnedNode(plist_new_uint(static_cast<std::uint64_t>(value))));
}

void KeyedArchiver::encodeFloat(std::string_view key, float value) {
    // Widening to double is exact, so 0.1f is stored as about 0.100000001490116, not as 0.1.
    _state.set(key, PlistCodec::OwnedNode(plist_new_real(value)));
}

void KeyedArchiver::encodeDouble(std::string_view key, double value) {
    _state.set(key, PlistCodec::OwnedNode(plist_new_real(value)));
}

void KeyedArchiver::encodeString(std::string_view key, std::string_view value) {
    // Goes through `node` so that the codec can reject the text; the failure is recorded and uid 0
    // takes its place.
    _state.set(key, _state.node(PropertyValue(value)));
}

void KeyedArchiver::encodeData(std::string_view key, std::span<const std::uint8_t> bytes) {
    _state.set(key, PlistCodec::OwnedNode(
                        plist_new_data(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
}

// A null object leaves the key out entirely. Otherwise objectReference finishes first, with any
// nested encoding, and has restored `current` by the time `set` runs, so the uid lands in the
// calling object's dictionary.
void KeyedArchiver::encodeObject(std::string_view key, const Ref* object) {
    if (object)
        _state.set(key, PlistCodec::OwnedNode(plist_new_uid(_state.objectReference(object))));
}

// A null value is left out here, unlike a null inside an array or dictionary, which is stored as
// uid 0.
void KeyedArchiver::encode(std::string_view key, const PropertyValue& value) {
    if (!value.isNull())
        _state.set(key, _state.node(value));
}

} // namespace platform
