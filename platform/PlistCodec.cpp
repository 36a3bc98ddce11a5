/*
 * Turns property list bytes into libplist node trees and back, and converts those trees to and
 * from PropertyValue. Input that starts with the binary magic goes through BinaryReader, which
 * builds the nodes itself; other input goes to libplist's own parser. Loading runs parse and then
 * toValue, while saving runs fromValue and then toBinary. An OwnedNode frees its whole tree,
 * whereas a plain Node is borrowed from a tree that must outlive it. Failures come back as null or
 * nullopt, with the reason in the optional error string.
 */
#include "platform/PlistCodec.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <plist/plist.h>

namespace platform {

// plist_free also frees the children, so an OwnedNode must hold the root of a tree; a node placed
// in a container is released to it first.
void PlistCodec::NodeDeleter::operator()(void* node) const {
    if (node)
        plist_free(static_cast<plist_t>(node));
}

namespace {

void fail(std::string* error, const std::string& what) {
    if (error)
        *error = what;
}

// Earlier bytes end up higher: 01 2C gives 1 * 256 + 44 = 300. Sizes above 8 would shift the
// leading bytes out of the result, so callers keep to 8 or fewer.
std::uint64_t readBigEndian(const std::uint8_t* p, std::size_t size) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < size; ++i)
        value = (value << 8) | p[i];
    return value;
}

// Binary property lists are read here rather than by libplist, whose reader accepts dictionaries with
// keys that are not strings and then aborts on an assertion when they are read. This reader checks every
// offset and count against the input, limits nesting (which also stops reference cycles) and the number of
// nodes built (which stops shared references from multiplying into a memory bomb).
class BinaryReader {
public:
    // The budget is one object visit per input byte, plus one. A file can point at the same object
    // from many places, and each visit builds a new node, so the input size alone would not bound
    // the memory used.
    explicit BinaryReader(std::span<const std::uint8_t> bytes) : _bytes(bytes), _budget(bytes.size() + 1) {}

    PlistCodec::OwnedNode read(std::string& error) {
        constexpr std::size_t kHeader = 8, kTrailer = 32;
        if (_bytes.size() < kHeader + kTrailer)
            return fail(error, "too short");
        // The last 32 bytes describe the rest: the two entry widths, the object count, the index
        // of the root object and the place of the offset table.
        const std::uint8_t* trailer = _bytes.data() + _bytes.size() - kTrailer;
        _offsetSize = trailer[6];
        _refSize = trailer[7];
        _objectCount = readBigEndian(trailer + 8, 8);
        const std::uint64_t top = readBigEndian(trailer + 16, 8);
        _tableOffset = readBigEndian(trailer + 24, 8);
        _end = _bytes.size() - kTrailer;
        // The order of these tests matters. The offset size is known to be non-zero before the
        // division, and the table is known to start before the end before the subtraction.
        // Dividing the space left, rather than multiplying the count, keeps a huge count from
        // wrapping round. The test on the root index also refuses a count of zero.
        if (_offsetSize < 1 || _offsetSize > 8 || _refSize < 1 || _refSize > 8 || _tableOffset < kHeader ||
            _tableOffset > _end || _objectCount > (_end - _tableOffset) / _offsetSize || top >= _objectCount)
            return fail(error, "bad trailer");
        PlistCodec::OwnedNode root = object(top, 0);
        if (!root)
            return fail(error, _error.empty() ? "damaged" : _error);
        return root;
    }

private:
    PlistCodec::OwnedNode fail(std::string& error, const std::string& why) {
        error = "damaged binary property list: " + why;
        return nullptr;
    }
    // Records the reason where the damage is found. The enclosing calls of object just pass the
    // null upwards, and read puts the reason into the caller's message.
    PlistCodec::OwnedNode bad(const char* why) {
        if (_error.empty())
            _error = why;
        return nullptr;
    }

    // A count stored in the marker's low nibble, or after it as an integer object.
    bool count(std::uint64_t& at, std::uint8_t low, std::uint64_t& out) {
        if (low != 0x0F) {
            out = low;
            return true;
        }
        // The integer must lie before the offset table and be 1, 2, 4 or 8 bytes wide. For example
        // 11 01 2C has width 2, gives 300, and moves the position on by 3 to the first byte of the
        // contents.
        if (at >= _tableOffset || (_bytes[at] >> 4) != 0x1 || (_bytes[at] & 0x0F) > 3)
            return false;
        const std::size_t width = std::size_t{1} << (_bytes[at] & 0x0F);
        if (width > _tableOffset - at - 1)
            return false;
        out = readBigEndian(_bytes.data() + at + 1, width);
        at += 1 + width;
        return true;
    }

    // Compares by subtraction, because the sum of position and length could wrap round for a huge
    // length and appear to fit.
    bool fits(std::uint64_t at, std::uint64_t length) const {
        return at <= _tableOffset && length <= _tableOffset - at;
    }

    // Builds the node for one object, calling itself for the contents of containers. The index
    // leads to an entry of the offset table, and that entry to a marker byte whose high half is
    // the type and whose low half is usually a size. A null result means the whole list is
    // refused; containers built so far are freed by their OwnedNode.
    PlistCodec::OwnedNode object(std::uint64_t index, int depth) {
        if (index >= _objectCount)
            return bad("reference out of range");
        if (depth > PropertyValue::kMaxDepth)
            return bad("nested too deeply");
        // Counted on every visit, not once per distinct object, so repeated references use it up
        // as well.
        if (_budget-- == 0)
            return bad("too many shared references");
        std::uint64_t at = readBigEndian(_bytes.data() + _tableOffset + index * _offsetSize, _offsetSize);
        // Objects live between the 8-byte header and the offset table, so the marker read next is
        // within the input.
        if (at < 8 || at >= _tableOffset)
            return bad("object offset out of range");
        const std::uint8_t marker = _bytes[at++];
        const std::uint8_t low = marker & 0x0F;
        switch (marker >> 4) {
        case 0x0:
            if (marker == 0x08 || marker == 0x09)
                return PlistCodec::OwnedNode(plist_new_bool(marker == 0x09));
            return bad("unsupported null or fill object");
        case 0x1: {
            if (low > 4)
                return bad("integer too wide");
            const std::size_t width = std::size_t{1} << low;
            if (!fits(at, width))
                return bad("integer runs past the end");
            // 16-byte integers keep their low 64 bits; 8-byte ones are signed, as the format says.
            const std::size_t skip = width > 8 ? width - 8 : 0;
            return PlistCodec::OwnedNode(
                plist_new_uint(readBigEndian(_bytes.data() + at + skip, width - skip)));
        }
        // Reals and dates share this path: a date must be the 8-byte form (marker 33) and becomes
        // a plain real node holding its number.
        case 0x2:
        case 0x3: {
            if ((marker >> 4) == 0x3 && marker != 0x33)
                return bad("bad date");
            const std::size_t width = std::size_t{1} << low;
            if ((width != 4 && width != 8) || !fits(at, width))
                return bad("bad real");
            const std::uint64_t raw = readBigEndian(_bytes.data() + at, width);
            double value = 0;
            if (width == 4) {
                float f = 0;
                // The bits are copied into a float of the same size; converting the integer by
                // value would give a different number.
                const auto bits = static_cast<std::uint32_t>(raw);
                std::memcpy(&f, &bits, sizeof f);
                value = f;
            } else {
                std::memcpy(&value, &raw, sizeof value);
            }
            return PlistCodec::OwnedNode(plist_new_real(value));
        }
        case 0x4:
        case 0x5:
        case 0x6: {
            std::uint64_t length = 0;
            if (!count(at, low, length))
                return bad("bad length");
            const std::uint64_t bytes = (marker >> 4) == 0x6 ? length * 2 : length;
            // The length is tested by itself because doubling it for UTF-16 can wrap: a length of
            // 2^63 units would become 0 bytes and seem to fit.
            if (length > _tableOffset || !fits(at, bytes))
                return bad("text or data runs past the end");
            const auto* p = _bytes.data() + at;
            if ((marker >> 4) == 0x4)
                return PlistCodec::OwnedNode(plist_new_data(reinterpret_cast<const char*>(p), bytes));
            std::string text;
            if ((marker >> 4) == 0x5)
                text.assign(reinterpret_cast<const char*>(p), bytes);
            else if (!utf16ToUtf8(p, length, text))
                return bad("bad UTF-16 text");
            return PlistCodec::OwnedNode(plist_new_string(text.c_str()));
        }
        case 0x8: {
            const std::size_t width = low + 1u;
            if (width > 8 || !fits(at, width))
                return bad("bad reference");
            return PlistCodec::OwnedNode(plist_new_uid(readBigEndian(_bytes.data() + at, width)));
        }
        case 0xA:
        case 0xD: {
            std::uint64_t items = 0;
            if (!count(at, low, items))
                return bad("bad count");
            const bool dict = (marker >> 4) == 0xD;
            // Limiting the count first keeps this product from overflowing, as a reference has at
            // most 8 bytes and a dictionary has two per entry.
            if (items > _tableOffset || !fits(at, items * _refSize * (dict ? 2 : 1)))
                return bad("container runs past the end");
            // A dictionary lists all its key references before its value references: with 3
            // entries, keys are at 0 to 2 and values at 3 to 5, so entry i pairs i with items + i.
            const auto ref = [&](std::uint64_t i) {
                return readBigEndian(_bytes.data() + at + i * _refSize, _refSize);
            };
            PlistCodec::OwnedNode node(dict ? plist_new_dict() : plist_new_array());
            for (std::uint64_t i = 0; i < items; ++i) {
                if (!dict) {
                    PlistCodec::OwnedNode item = object(ref(i), depth + 1);
                    if (!item)
                        return nullptr;
                    // The array takes ownership here, hence the release; keeping it in the
                    // OwnedNode too would free the item twice.
                    plist_array_append_item(node.get(), item.release());
                    continue;
                }
                PlistCodec::OwnedNode key = object(ref(i), depth + 1);
                if (!key)
                    return nullptr;
                // Must come before the key is read as text below: libplist expects a string node
                // there.
                if (plist_get_node_type(key.get()) != PLIST_STRING)
                    return bad("dictionary key is not a string");
                PlistCodec::OwnedNode value = object(ref(items + i), depth + 1);
                if (!value)
                    return nullptr;
                plist_dict_set_item(node.get(), plist_get_string_ptr(key.get(), nullptr), value.release());
            }
            return node;
        }
        default:
            return bad("unknown object type");
        }
    }

    // Decodes big-endian 16-bit units and writes UTF-8. Characters beyond FFFF take two units:
    // D83D DE00 becomes 10000 + (3D << 10) + 200 = 1F600 in hex, written as F0 9F 98 80. A
    // surrogate without its partner makes the whole text invalid.
    static bool utf16ToUtf8(const std::uint8_t* p, std::uint64_t units, std::string& out) {
        for (std::uint64_t i = 0; i < units; ++i) {
            std::uint32_t c = (p[2 * i] << 8) | p[2 * i + 1];
            if (c >= 0xD800 && c <= 0xDBFF) {
                if (i + 1 >= units)
                    return false;
                const std::uint32_t next = (p[2 * i + 2] << 8) | p[2 * i + 3];
                if (next < 0xDC00 || next > 0xDFFF)
                    return false;
                c = 0x10000 + ((c - 0xD800) << 10) + (next - 0xDC00);
                // The second half of the pair is used up, so the loop must not meet it again as a
                // lone surrogate.
                ++i;
            } else if (c >= 0xDC00 && c <= 0xDFFF) {
                return false;
            }
            if (c < 0x80) {
                out += static_cast<char>(c);
            } else if (c < 0x800) {
                out += static_cast<char>(0xC0 | (c >> 6));
                out += static_cast<char>(0x80 | (c & 0x3F));
            } else if (c < 0x10000) {
                out += static_cast<char>(0xE0 | (c >> 12));
                out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                out += static_cast<char>(0x80 | (c & 0x3F));
            } else {
                out += static_cast<char>(0xF0 | (c >> 18));
                out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
                out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                out += static_cast<char>(0x80 | (c & 0x3F));
            }
        }
        return true;
    }

    std::span<const std::uint8_t> _bytes;
    std::size_t _budget;
    std::size_t _offsetSize = 0, _refSize = 0;
    std::uint64_t _objectCount = 0, _tableOffset = 0, _end = 0;
    std::string _error;
};

} // namespace

// Walks the text one character at a time. The first byte tells how many continuation bytes follow,
// and their low six bits are joined into a code point, which is then checked for range. Empty text
// is valid.
bool PlistCodec::isValidUtf8(std::string_view text) {
    std::size_t i = 0;
    const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
    while (i < text.size()) {
        const unsigned char c = byte(i);
        std::size_t extra = 0;
        std::uint32_t code = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1, code = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2, code = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3, code = c & 0x07;
        } else {
            return false;
        }
        // A character cut off by the end of the text is refused before its missing bytes are read.
        if (i + extra >= text.size())
            return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            if ((byte(i + k) & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (byte(i + k) & 0x3F);
        }
        // Overlong forms, surrogates and code points past Unicode are not text.
        static constexpr std::uint32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
        // The minimum is indexed by the number of continuation bytes: C0 80 decodes to 0 with one
        // such byte, below 80 hex, so it is refused as a longer spelling of a shorter character.
        if (code < kMinimum[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

// Size limits are applied before either reader sees the input, so they hold for both formats.
PlistCodec::OwnedNode PlistCodec::parse(std::span<const std::uint8_t> bytes, std::string* error) {
    if (bytes.size() > PropertyValue::kMaxPlistBytes) {
        fail(error, "property list of " + std::to_string(bytes.size()) + " bytes is larger than allowed");
        return nullptr;
    }
    if (bytes.empty()) {
        fail(error, "empty property list");
        return nullptr;
    }
    static constexpr std::string_view kBinaryMagic = "bplist00";
    const bool binary = bytes.size() >= kBinaryMagic.size() &&
                        std::equal(kBinaryMagic.begin(), kBinaryMagic.end(), bytes.begin());
    if (binary) {
        std::string why;
        OwnedNode root = BinaryReader(bytes).read(why);
        if (!root)
            fail(error, why);
        return root;
    }
    // Starts as null because that is how a failed parse is recognised below.
    plist_t root = nullptr;
    plist_from_memory(reinterpret_cast<const char*>(bytes.data()), static_cast<std::uint32_t>(bytes.size()),
                      &root);
    if (!root) {
        fail(error, "not a property list");
        return nullptr;
    }
    return OwnedNode(root);
}

// The node stays the caller's. libplist allocates the buffer, so its bytes are copied out and it
// is handed back to libplist's own free function.
std::optional<PropertyValue::Data> PlistCodec::toBinary(Node node, std::string* error) {
    char* buffer = nullptr;
    std::uint32_t length = 0;
    plist_to_bin(static_cast<plist_t>(node), &buffer, &length);
    if (!buffer) {
        fail(error, "cannot encode the property list");
        return std::nullopt;
    }
    PropertyValue::Data out(reinterpret_cast<std::uint8_t*>(buffer),
                            reinterpret_cast<std::uint8_t*>(buffer) + length);
    plist_to_bin_free(buffer);
    return out;
}

// Builds a new tree by recursion. One value that cannot be stored fails the whole conversion, and
// the partly built containers are freed on the way out, so the caller gets a complete tree or
// null.
PlistCodec::OwnedNode PlistCodec::fromValue(const PropertyValue& value, std::string* error) {
    using Type = PropertyValue::Type;
    switch (value.type()) {
    case Type::Null:
        fail(error, "a property list cannot hold a null value");
        return nullptr;
    case Type::Object:
        fail(error, "a property list cannot hold an object (archive it first)");
        return nullptr;
    case Type::Bool:
        return OwnedNode(plist_new_bool(value.toBool() ? 1 : 0));
    case Type::Integer:
        // Negative numbers keep their bit pattern: -1 is stored as 2^64 - 1, and the cast back to
        // signed in toValue gives -1 again.
        return OwnedNode(plist_new_uint(static_cast<std::uint64_t>(value.toInteger())));
    case Type::Real:
        return OwnedNode(plist_new_real(value.toDouble()));
    case Type::String: {
        const std::string& text = *value.string();
        // The text is passed on as a C string, which would end at an embedded zero byte and
        // silently lose the rest, so such text is refused. Keys get the same test below.
        if (text.find('\0') != std::string::npos || !isValidUtf8(text)) {
            fail(error, "a string that is not valid UTF-8 text cannot be stored");
            return nullptr;
        }
        return OwnedNode(plist_new_string(text.c_str()));
    }
    case Type::Data: {
        const PropertyValue::Data& bytes = *value.data();
        return OwnedNode(plist_new_data(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }
    case Type::Array: {
        OwnedNode array(plist_new_array());
        for (const PropertyValue& item : *value.array()) {
            OwnedNode child = fromValue(item, error);
            if (!child)
                return nullptr;
            plist_array_append_item(array.get(), child.release());
        }
        return array;
    }
    case Type::Dictionary: {
        OwnedNode dict(plist_new_dict());
        for (const auto& [key, item] : *value.dictionary()) {
            if (key.find('\0') != std::string::npos || !isValidUtf8(key)) {
                fail(error, "a key that is not valid UTF-8 text cannot be stored");
                return nullptr;
            }
            OwnedNode child = fromValue(item, error);
            if (!child)
                return nullptr;
            plist_dict_set_item(dict.get(), key.c_str(), child.release());
        }
        return dict;
    }
    }
    fail(error, "unknown value type");
    return nullptr;
}

// Lists the entries as copied keys and borrowed child nodes, which are valid only while the
// dictionary's tree exists. A node that is not a dictionary gives an empty list.
std::vector<std::pair<std::string, PlistCodec::Node>> PlistCodec::dictionaryItems(Node node) {
    std::vector<std::pair<std::string, Node>> items;
    if (plist_get_node_type(static_cast<plist_t>(node)) != PLIST_DICT)
        return items;
    plist_dict_iter iter = nullptr;
    plist_dict_new_iter(static_cast<plist_t>(node), &iter);
    if (!iter)
        return items;
    for (;;) {
        char* key = nullptr;
        plist_t item = nullptr;
        plist_dict_next_item(static_cast<plist_t>(node), iter, &key, &item);
        // A null item marks the end of the dictionary. The key and the iterator are allocated by
        // libplist for the caller, so both are freed here.
        if (!item) {
            std::free(key);
            break;
        }
        items.emplace_back(key ? std::string(key) : std::string(), item);
        std::free(key);
    }
    std::free(iter);
    return items;
}

// Copies a tree into a PropertyValue, leaving the node with its owner. The depth counts levels
// still allowed: with 1, a number or an empty array converts, but an array with an item fails. A
// failure anywhere below gives up the whole value.
std::optional<PropertyValue> PlistCodec::toValue(Node node, int maxDepth, std::string* error) {
    if (maxDepth <= 0) {
        fail(error, "property list nested too deeply");
        return std::nullopt;
    }
    const plist_t n = static_cast<plist_t>(node);
    switch (plist_get_node_type(n)) {
    case PLIST_BOOLEAN: {
        std::uint8_t v = 0;
        plist_get_bool_val(n, &v);
        return PropertyValue(v != 0);
    }
    case PLIST_UINT:
    case PLIST_UID: {
        std::uint64_t v = 0;
        if (plist_get_node_type(n) == PLIST_UID)
            plist_get_uid_val(n, &v);
        else
            plist_get_uint_val(n, &v);
        // A UID comes out as an ordinary integer, so converting the value back with fromValue
        // writes an integer rather than a UID.
        return PropertyValue(static_cast<std::int64_t>(v));
    }
    case PLIST_REAL: {
        double v = 0;
        plist_get_real_val(n, &v);
        return PropertyValue(v);
    }
    case PLIST_DATE: {
        std::int32_t sec = 0, usec = 0;
        plist_get_date_val(n, &sec, &usec);
        // Dates become a real number of seconds: 10 s and 500000 us give 10.5. This matches
        // BinaryReader, which already delivers dates as reals.
        return PropertyValue(static_cast<double>(sec) + usec / 1e6);
    }
    case PLIST_STRING:
    case PLIST_KEY: {
        std::uint64_t length = 0;
        const char* text = plist_get_string_ptr(n, &length);
        // The length is passed explicitly, and a missing text pointer becomes an empty string.
        return PropertyValue(text ? std::string(text, length) : std::string());
    }
    case PLIST_DATA: {
        std::uint64_t length = 0;
        const char* bytes = plist_get_data_ptr(n, &length);
        const auto* begin = reinterpret_cast<const std::uint8_t*>(bytes);
        return PropertyValue(bytes ? PropertyValue::Data(begin, begin + length) : PropertyValue::Data());
    }
    case PLIST_ARRAY: {
        PropertyValue::Array items;
        const std::uint32_t count = plist_array_get_size(n);
        items.reserve(count);
        for (std::uint32_t i = 0; i < count; ++i) {
            auto item = toValue(plist_array_get_item(n, i), maxDepth - 1, error);
            if (!item)
                return std::nullopt;
            items.push_back(std::move(*item));
        }
        return PropertyValue(std::move(items));
    }
    case PLIST_DICT: {
        PropertyValue::Dictionary entries;
        for (const auto& [key, child] : dictionaryItems(n)) {
            auto item = toValue(child, maxDepth - 1, error);
            if (!item)
                return std::nullopt;
            entries.insert_or_assign(key, std::move(*item));
        }
        return PropertyValue(std::move(entries));
    }
    case PLIST_NONE:
        break;
    }
    // Reached for nodes without a type and for types the switch does not list.
    fail(error, "property list holds a value of unknown type");
    return std::nullopt;
}

} // namespace platform
