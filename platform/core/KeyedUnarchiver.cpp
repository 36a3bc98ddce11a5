/*
 * Rebuilds a value tree from the bytes of a keyed archive, creating objects as references to them
 * are met. The static unarchive checks the outer structure, sets up one State for the call and
 * hands the root node to State::value, which recurses through arrays and dictionaries and passes
 * references to State::object. That runs the registered decoder with a KeyedUnarchiver of its own,
 * whose decode calls read State::current and lead back into value and object. The coders share the
 * State, so object table, nesting depth and log count span the whole archive.
 */
#include "platform/core/KeyedUnarchiver.h"

#include "platform/core/AutoreleasePool.h"
#include "platform/core/CoderRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/PlistCodec.h"

#include <cmath>
#include <exception>
#include <limits>
#include <plist/plist.h>

namespace platform {

namespace {

// A damaged archive could otherwise write one line per bad key; the first few say enough.
constexpr int kMaxLogLines = 20;

} // namespace

// Lives for one unarchive call. progress and decoded run parallel to the object table and are
// indexed by uid; current and currentClass describe the innermost object whose decoder is running,
// and current is null outside a decoder. depth counts objects and containers together, so a mix of
// both meets the same PropertyValue::kMaxDepth.
struct KeyedUnarchiver::State {
    enum class Progress : std::uint8_t { NotStarted, Decoding, Done };

    PlistCodec::OwnedNode root;
    plist_t objects = nullptr;
    std::uint32_t objectCount = 0;
    std::vector<Progress> progress;
    std::vector<RefPtr<Ref>> decoded;
    plist_t current = nullptr;
    std::string currentClass;
    int depth = 0;
    int logLines = 0;
    // "unarchive: " and the archive's name, when the caller gave one, so that a line names its file.
    std::string logPrefix;

    // Writes the first kMaxLogLines problems, then one closing line, then nothing: with a limit of
    // 20, an archive gives at most 21 lines from here. Lines of each level count, so the Debug
    // lines for absent keys use up the limit too.
    void complain(Log::Level level, const std::string& what) {
        if (logLines < kMaxLogLines)
            Log::write(level, logPrefix + what);
        else if (logLines == kMaxLogLines)
            Log::write(level, logPrefix + "further problems in this archive are not logged");
        ++logLines;
    }

    // Decodes the object on the first reference and hands out the same pointer afterwards, so
    // shared references keep their identity. Index 0 stands for nil and its table entry is not
    // looked at. A reference that cannot be followed gives null, and the decoder that asked
    // carries on.
    RefPtr<Ref> object(std::uint64_t uid) {
        if (uid == 0)
            return nullptr;
        // Compared in 64 bits before the cast below, so a uid above the 32-bit range cannot be cut
        // down to a valid index.
        if (uid >= objectCount) {
            complain(Log::Level::Warning, "reference " + std::to_string(uid) + " points outside the archive");
            return nullptr;
        }
        switch (progress[uid]) {
        // Done is also set for an object that came out null, so a bad object is decoded and logged
        // once however many references point to it.
        case Progress::Done:
            return decoded[uid];
        case Progress::Decoding:
            // The object is still being built, so there is nothing to hand out yet.
            complain(Log::Level::Warning,
                     "object " + std::to_string(uid) + " refers back to itself; read as nil");
            return nullptr;
        case Progress::NotStarted:
            break;
        }
        // Checked before progress changes: an object refused here stays NotStarted and can still
        // be decoded through a reference that lies less deep.
        if (depth >= PropertyValue::kMaxDepth) {
            complain(Log::Level::Warning, "objects nested too deeply; read as nil");
            return nullptr;
        }
        progress[uid] = Progress::Decoding;
        plist_t dict = plist_array_get_item(objects, static_cast<std::uint32_t>(uid));
        plist_t classNode =
            dict && plist_get_node_type(dict) == PLIST_DICT ? plist_dict_get_item(dict, "$class") : nullptr;
        std::string className;
        if (classNode && plist_get_node_type(classNode) == PLIST_STRING) {
            std::uint64_t length = 0;
            const char* text = plist_get_string_ptr(classNode, &length);
            className.assign(text ? text : "", text ? length : 0);
        }
        RefPtr<Ref> result;
        const CoderRegistry::Entry entry =
            className.empty() ? CoderRegistry::Entry{} : CoderRegistry::forName(className);
        if (className.empty()) {
            complain(Log::Level::Warning, "object " + std::to_string(uid) + " has no class; read as nil");
        } else if (!entry.decode) {
            complain(Log::Level::Warning, "unknown class \"" + className + "\"; read as nil");
        } else {
            // Nested decoders overwrite current and currentClass, so the outer pair is put aside
            // and restored after the try block, also when the decoder threw a std::exception.
            // Without that, the outer decoder's next key would be looked up in the inner object's
            // dictionary.
            plist_t outer = current;
            std::string outerClass = std::move(currentClass);
            current = dict;
            currentClass = className;
            ++depth;
            try {
                KeyedUnarchiver coder(*this);
                result = entry.decode(coder);
            } catch (const std::exception& e) {
                complain(Log::Level::Warning, "decoding " + className + " failed: " + e.what());
                result = nullptr;
            }
            --depth;
            current = outer;
            currentClass = std::move(outerClass);
        }
        decoded[uid] = result;
        progress[uid] = Progress::Done;
        return result;
    }

    // Arrays and dictionaries are walked here because references may sit inside them; plain node
    // types go to PlistCodec. A null node gives a null value without a log line, which is what
    // decode returns for an absent key.
    PropertyValue value(plist_t node) {
        if (!node)
            return {};
        switch (plist_get_node_type(node)) {
        case PLIST_UID: {
            std::uint64_t uid = 0;
            plist_get_uid_val(node, &uid);
            return PropertyValue(object(uid));
        }
        case PLIST_ARRAY: {
            if (depth >= PropertyValue::kMaxDepth) {
                complain(Log::Level::Warning, "values nested too deeply; read as nil");
                return {};
            }
            ++depth;
            PropertyValue::Array items;
            const std::uint32_t count = plist_array_get_size(node);
            for (std::uint32_t i = 0; i < count; ++i)
                items.push_back(value(plist_array_get_item(node, i)));
            --depth;
            return PropertyValue(std::move(items));
        }
        case PLIST_DICT: {
            if (depth >= PropertyValue::kMaxDepth) {
                complain(Log::Level::Warning, "values nested too deeply; read as nil");
                return {};
            }
            ++depth;
            PropertyValue::Dictionary entries;
            for (const auto& [key, child] : PlistCodec::dictionaryItems(node))
                entries.insert_or_assign(key, value(static_cast<plist_t>(child)));
            --depth;
            return PropertyValue(std::move(entries));
        }
        default: {
            std::string error;
            std::optional<PropertyValue> plain = PlistCodec::toValue(node, 1, &error);
            if (!plain) {
                complain(Log::Level::Warning, error);
                return {};
            }
            return std::move(*plain);
        }
        }
    }

    // The key is copied into a std::string because libplist needs a terminated C string, which a
    // string_view does not promise. The node returned still belongs to the archive's tree.
    plist_t member(std::string_view key) {
        if (!current)
            return nullptr;
        return plist_dict_get_item(current, std::string(key).c_str());
    }

    // A number for a typed read, or nothing (logged) when the key is absent or holds something else.
    std::optional<PropertyValue> number(std::string_view key) {
        plist_t node = member(key);
        if (!node) {
            complain(Log::Level::Debug,
                     "no key \"" + std::string(key) + "\" in " + currentClass + "; read as 0");
            return std::nullopt;
        }
        const plist_type type = plist_get_node_type(node);
        if (type != PLIST_BOOLEAN && type != PLIST_UINT && type != PLIST_REAL) {
            complain(Log::Level::Warning,
                     "key \"" + std::string(key) + "\" of " + currentClass + " is not a number; read as 0");
            return std::nullopt;
        }
        return value(node);
    }
};

KeyedUnarchiver::KeyedUnarchiver(State& state) : _state(state) {}
KeyedUnarchiver::~KeyedUnarchiver() = default;

// A failed check ends in refuse, which logs the reason with the archive's name and copies it to
// error without that prefix. Once decoding starts, problems go to the log alone: a root that
// decodes to nil gives null with error untouched.
PropertyValue KeyedUnarchiver::unarchive(std::span<const std::uint8_t> bytes, std::string* error,
                                         std::string_view source) {
    std::string why;
    State state;
    state.logPrefix = source.empty() ? "unarchive: " : "unarchive: " + std::string(source) + ": ";
    auto refuse = [&](const std::string& reason) {
        Log::write(Log::Level::Warning, state.logPrefix + reason);
        if (error)
            *error = reason;
        return PropertyValue();
    };
    state.root = PlistCodec::parse(bytes, &why, source.empty() ? std::string_view("keyed archive") : source);
    if (!state.root)
        return refuse(why);
    plist_t root = state.root.get();
    plist_t archiver =
        plist_get_node_type(root) == PLIST_DICT ? plist_dict_get_item(root, "$archiver") : nullptr;
    std::uint64_t length = 0;
    const char* name = archiver && plist_get_node_type(archiver) == PLIST_STRING
                           ? plist_get_string_ptr(archiver, &length)
                           : nullptr;
    if (!name || std::string_view(name, length) != "Wakeloop")
        return refuse("not a keyed archive");
    state.objects = plist_dict_get_item(root, "$objects");
    if (!state.objects || plist_get_node_type(state.objects) != PLIST_ARRAY)
        return refuse("keyed archive without an object table");
    plist_t top = plist_dict_get_item(root, "$top");
    if (!top)
        return refuse("keyed archive without a root value");
    state.objectCount = plist_array_get_size(state.objects);
    state.progress.assign(state.objectCount, State::Progress::NotStarted);
    state.decoded.resize(state.objectCount);
    // Decoders follow the factory convention and autorelease; what the result holds is retained by it.
    AutoreleasePool pool;
    // The result is built before the locals go away in reverse order: the pool drains first, while
    // the decoded table still holds its references, and the table and the tree follow with state.
    return state.value(top);
}

void KeyedUnarchiver::logWrongRoot(const PropertyValue& root, std::string* error) {
    const std::string why = std::string("archive root is a ") + PropertyValue::typeName(root.type()) +
                            " of another class than expected";
    Log::warning("unarchive: %s", why.c_str());
    if (error)
        *error = why;
}

void KeyedUnarchiver::logWrongClass(std::string_view key) const {
    _state.complain(Log::Level::Warning, "key \"" + std::string(key) + "\" of " + _state.currentClass +
                                             " holds another class; read as nil");
}

bool KeyedUnarchiver::containsKey(std::string_view key) const {
    return _state.member(key) != nullptr;
}

bool KeyedUnarchiver::decodeBool(std::string_view key) {
    auto v = _state.number(key);
    return v && v->toBool();
}

std::int64_t KeyedUnarchiver::decodeInt(std::string_view key) {
    auto v = _state.number(key);
    return v ? v->toInteger() : 0;
}

// Reads in 64 bits and checks the range before narrowing: 3000000000 is above 2147483647 and gives
// 0, where a plain cast would give -1294967296. NaN has no integer value to compare, so it is
// caught through the double.
std::int32_t KeyedUnarchiver::decodeInt32(std::string_view key) {
    auto v = _state.number(key);
    if (!v)
        return 0;
    const double asReal = v->toDouble();
    const std::int64_t asInteger = v->toInteger();
    if (asInteger < std::numeric_limits<std::int32_t>::min() ||
        asInteger > std::numeric_limits<std::int32_t>::max() || std::isnan(asReal)) {
        _state.complain(Log::Level::Warning, "key \"" + std::string(key) + "\" of " + _state.currentClass +
                                                 " is out of the 32-bit range; read as 0");
        return 0;
    }
    return static_cast<std::int32_t>(asInteger);
}

float KeyedUnarchiver::decodeFloat(std::string_view key) {
    return static_cast<float>(decodeDouble(key));
}

double KeyedUnarchiver::decodeDouble(std::string_view key) {
    auto v = _state.number(key);
    return v ? v->toDouble() : 0.0;
}

// decode runs first, so a key that refers to an object has that object decoded before it is turned
// down. A null value gives "" without a line from here.
std::string KeyedUnarchiver::decodeString(std::string_view key) {
    const PropertyValue v = decode(key);
    if (const std::string* s = v.string())
        return *s;
    if (!v.isNull())
        _state.complain(Log::Level::Warning, "key \"" + std::string(key) + "\" of " + _state.currentClass +
                                                 " is not a string; read as \"\"");
    return {};
}

PropertyValue::Data KeyedUnarchiver::decodeData(std::string_view key) {
    const PropertyValue v = decode(key);
    if (const PropertyValue::Data* d = v.data())
        return *d;
    if (!v.isNull())
        _state.complain(Log::Level::Warning, "key \"" + std::string(key) + "\" of " + _state.currentClass +
                                                 " is not data; read as empty");
    return {};
}

// Accepts only a reference node, so an array or dictionary under the key is refused without being
// walked; decode is the call for those.
RefPtr<Ref> KeyedUnarchiver::decodeObject(std::string_view key) {
    plist_t node = _state.member(key);
    if (!node)
        return nullptr;
    if (plist_get_node_type(node) != PLIST_UID) {
        _state.complain(Log::Level::Warning, "key \"" + std::string(key) + "\" of " + _state.currentClass +
                                                 " is not an object; read as nil");
        return nullptr;
    }
    std::uint64_t uid = 0;
    plist_get_uid_val(node, &uid);
    return _state.object(uid);
}

PropertyValue KeyedUnarchiver::decode(std::string_view key) {
    return _state.value(_state.member(key));
}

const std::string& KeyedUnarchiver::className() const {
    return _state.currentClass;
}

} // namespace platform
