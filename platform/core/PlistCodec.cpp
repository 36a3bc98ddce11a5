/*
 * Converts property lists between bytes, libplist node trees and PropertyValue. On reading, the
 * first eight bytes decide the route: binary input goes through BinaryReader, the rest through
 * libplist and then mendTree, and both routes note their text repairs in one TextMender. toValue
 * turns the resulting tree into values; in the other direction fromValue builds a tree and
 * toBinary serialises it. Reading mends bad text while writing refuses it, so text that came from
 * a read can be stored again. A failure comes back as null, or as an empty optional, with the
 * reason in the error string if the caller gave one.
 */
#include "platform/core/PlistCodec.h"

#include "platform/core/Log.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <plist/plist.h>

namespace platform {

// plist_free takes a node's whole subtree with it, so a node is owned this way only until it joins
// a container; it must be released to the container then, or it would be freed twice.
void PlistCodec::NodeDeleter::operator()(void* node) const {
    if (node)
        plist_free(static_cast<plist_t>(node));
}

namespace {

void fail(std::string* error, const std::string& what) {
    if (error)
        *error = what;
}

// Takes at most eight bytes, as more would shift the first ones out, and leaves it to the caller
// to check that they lie in the input. The bytes 01 00 give 256.
std::uint64_t readBigEndian(const std::uint8_t* p, std::size_t size) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < size; ++i)
        value = (value << 8) | p[i];
    return value;
}

constexpr std::string_view kReplacement = "\xEF\xBF\xBD"; // U+FFFD

// The length of the UTF-8 sequence that starts at `at`, or 0 when the bytes there start none: a stray or cut
// sequence, an overlong form, a surrogate or a code point past Unicode.
std::size_t sequenceLength(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char c = byte(at);
    std::size_t extra = 0;
    std::uint32_t code = 0;
    if (c < 0x80)
        return 1;
    // The lead byte tells how many bytes follow and holds the top bits of the code. For E2 82 AC,
    // two follow: the code starts as 2, becomes 130 with 82 and 0x20AC with AC.
    if ((c & 0xE0) == 0xC0)
        extra = 1, code = c & 0x1F;
    else if ((c & 0xF0) == 0xE0)
        extra = 2, code = c & 0x0F;
    else if ((c & 0xF8) == 0xF0)
        extra = 3, code = c & 0x07;
    else
        return 0;
    // The lead byte itself counts in text.size() - at, so `extra` must be smaller: a two-byte lead
    // in the last place has 1 >= 1 and is cut.
    if (extra >= text.size() - at)
        return 0;
    for (std::size_t k = 1; k <= extra; ++k) {
        if ((byte(at + k) & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (byte(at + k) & 0x3F);
    }
    // The smallest code that needs each length, indexed by `extra`. C0 80 decodes to 0, below
    // 0x80, so it is refused as overlong and a NUL cannot pass in disguise.
    static constexpr std::uint32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
    if (code < kMinimum[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return extra + 1;
}

// Appends the text to `out` with U+FFFD for each byte that starts no UTF-8 sequence and for each NUL;
// returns how many were replaced.
std::size_t mendInto(std::string_view text, std::string& out) {
    std::size_t bad = 0;
    out.reserve(out.size() + text.size());
    for (std::size_t at = 0; at < text.size();) {
        // sequenceLength accepts a NUL as a one-byte sequence, so it has to be singled out here.
        const std::size_t length = text[at] == '\0' ? 0 : sequenceLength(text, at);
        if (length == 0) {
            out.append(kReplacement);
            ++bad;
            // Moves on by one byte, not by the length the lead byte promised, so sound text after
            // it survives: E2 41 becomes U+FFFD and "A".
            ++at;
            continue;
        }
        out.append(text.substr(at, length));
        at += length;
    }
    return bad;
}

// Mends the text a read hands out into text the writer takes, counting the bad bytes and keeping where the
// first was (the keys and indices down to it), for the read's one log line.
class TextMender {
public:
    // Only a view is kept, so the key's text must stay alive and unchanged until the matching pop.
    void push(std::string_view key) { _path.push_back({key, 0}); }
    void push(std::uint64_t index) { _path.push_back({{}, index}); }
    void pop() { _path.pop_back(); }

    // Mends a value's text in place, or a key's (whose place then ends in the mended key).
    void mend(std::string& text, bool isKey) {
        if (PlistCodec::isText(text))
            return;
        std::string mended;
        const std::size_t bad = mendInto(text, mended);
        text = std::move(mended);
        // A value's place is already on the path, so it passes a null key. A key is mended while
        // it is not on the path, so it is passed along to end the place.
        noted(isKey ? std::string_view(text) : std::string_view(), bad);
    }
    // Text a decoder already mended, `count` bad units of it.
    void noted(std::string_view key, std::size_t count) {
        if (count == 0)
            return;
        // The place is written once, for the first bad text; later ones only add to the count. A
        // bad string at index 2 of the array under "items" gives "items/2".
        if (_count == 0) {
            // The keys on the way may be bad text themselves, mended later.
            for (const Step& step : _path)
                _first.append(_first.empty() ? "" : "/")
                    .append(step.key.data() ? PlistCodec::mendedText(step.key) : std::to_string(step.index));
            if (key.data())
                _first.append(_first.empty() ? "" : "/").append(key);
        }
        _count += count;
    }

    std::size_t count() const { return _count; }
    void report(std::string_view source) const {
        if (_count == 0)
            return;
        // Copied because "%s" needs a terminated string, which a view does not promise.
        const std::string what = source.empty() ? std::string("property list") : std::string(source);
        Log::warning("%s: %zu byte%s of text that %s not UTF-8 read as U+FFFD, first under \"%s\"",
                     what.c_str(), _count, _count == 1 ? "" : "s", _count == 1 ? "is" : "are",
                     _first.c_str());
    }

private:
    // The key's pointer, not its length, tells the two kinds of step apart: an empty key still has
    // a pointer and is not taken for an index.
    struct Step {
        std::string_view key; // null for an array's item
        std::uint64_t index;
    };
    std::vector<Step> _path;
    std::size_t _count = 0;
    std::string _first;
};

// Binary property lists are read here rather than by libplist, whose reader accepts dictionaries with
// keys that are not strings and then aborts on an assertion when they are read. This reader checks every
// offset and count against the input, limits nesting (which also stops reference cycles) and the number of
// nodes built (which stops shared references from multiplying into a memory bomb).
class BinaryReader {
public:
    BinaryReader(std::span<const std::uint8_t> bytes, TextMender& mender)
        : _bytes(bytes), _budget(bytes.size() + 1), _mender(mender) {}

    PlistCodec::OwnedNode read(std::string& error) {
        constexpr std::size_t kHeader = 8, kTrailer = 32;
        if (_bytes.size() < kHeader + kTrailer)
            return fail(error, "too short");
        // The sizes and positions all come from the last 32 bytes, and nothing read from them may
        // be used before the check below has passed.
        const std::uint8_t* trailer = _bytes.data() + _bytes.size() - kTrailer;
        _offsetSize = trailer[6];
        _refSize = trailer[7];
        _objectCount = readBigEndian(trailer + 8, 8);
        const std::uint64_t top = readBigEndian(trailer + 16, 8);
        _tableOffset = readBigEndian(trailer + 24, 8);
        _end = _bytes.size() - kTrailer;
        // The order matters: the size test keeps the division from dividing by zero, and
        // _tableOffset <= _end keeps the subtraction from wrapping. With 100 bytes left for the
        // table and 2-byte offsets, at most 50 objects pass. A count of 0 fails too, as no `top`
        // is below it.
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
    // The first reason is kept. Callers hand the null straight up, so one bad object ends the
    // whole read.
    PlistCodec::OwnedNode bad(const char* why) {
        if (_error.empty())
            _error = why;
        return nullptr;
    }

    // A count stored in the marker's low nibble, or after it as an integer object.
    bool count(std::uint64_t& at, std::uint8_t low, std::uint64_t& out) {
        // Counts up to 14 sit in the marker itself. For 5F 10 14 the nibble is 0xF, 10 announces a
        // one-byte integer and 14 makes the count 20; `at` then stands on the first character.
        if (low != 0x0F) {
            out = low;
            return true;
        }
        if (at >= _tableOffset || (_bytes[at] >> 4) != 0x1 || (_bytes[at] & 0x0F) > 3)
            return false;
        const std::size_t width = std::size_t{1} << (_bytes[at] & 0x0F);
        // `at` is below _tableOffset here, so the subtraction cannot wrap.
        if (width > _tableOffset - at - 1)
            return false;
        out = readBigEndian(_bytes.data() + at + 1, width);
        at += 1 + width;
        return true;
    }

    // Whether `length` bytes from `at` end before the offset table. Comparing with the room left
    // avoids at + length, which could wrap for a huge length taken from the file.
    bool fits(std::uint64_t at, std::uint64_t length) const {
        return at <= _tableOffset && length <= _tableOffset - at;
    }

    // Builds the node of the object with this number, calling itself for the contents of
    // containers. `isKey` changes nothing in the node; it only tells the mender how to name the
    // place of bad text.
    PlistCodec::OwnedNode object(std::uint64_t index, int depth, bool isKey = false) {
        if (index >= _objectCount)
            return bad("reference out of range");
        if (depth > PropertyValue::kMaxDepth)
            return bad("nested too deeply");
        // A reference takes at least one byte of its container, so a budget of one node per input
        // byte only runs out when containers are reached repeatedly. The counter wraps once spent,
        // which is harmless because this failure ends the read.
        if (_budget-- == 0)
            return bad("too many shared references");
        // The entry lies inside the input: the index was checked against _objectCount, and read()
        // checked that the table has room for that many.
        std::uint64_t at = readBigEndian(_bytes.data() + _tableOffset + index * _offsetSize, _offsetSize);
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
            // The bits go in unsigned and unchanged. Eight FF bytes become 2^64 - 1 here and -1
            // once toValue casts them.
            return PlistCodec::OwnedNode(
                plist_new_uint(readBigEndian(_bytes.data() + at + skip, width - skip)));
        }
        case 0x2:
        case 0x3: {
            // A date must be exactly 0x33, an eight-byte real. It becomes a real node holding the
            // stored number, so in values a date is a plain double.
            if ((marker >> 4) == 0x3 && marker != 0x33)
                return bad("bad date");
            const std::size_t width = std::size_t{1} << low;
            if ((width != 4 && width != 8) || !fits(at, width))
                return bad("bad real");
            const std::uint64_t raw = readBigEndian(_bytes.data() + at, width);
            double value = 0;
            if (width == 4) {
                float f = 0;
                const auto bits = static_cast<std::uint32_t>(raw);
                // Copies the bits, where a numeric conversion would change the meaning: 0x3F800000
                // has to read as 1.0, not as 1065353216.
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
            // The length is tested on its own because doubling it can wrap: 2^63 UTF-16 units
            // would come to 0 bytes, which fits anywhere.
            if (length > _tableOffset || !fits(at, bytes))
                return bad("text or data runs past the end");
            const auto* p = _bytes.data() + at;
            if ((marker >> 4) == 0x4)
                return PlistCodec::OwnedNode(plist_new_data(reinterpret_cast<const char*>(p), bytes));
            std::string text;
            if ((marker >> 4) == 0x5) {
                text.assign(reinterpret_cast<const char*>(p), bytes);
                _mender.mend(text, isKey);
            } else {
                const std::size_t mended = utf16ToUtf8(p, length, text);
                _mender.noted(isKey ? std::string_view(text) : std::string_view(), mended);
            }
            // Both branches have replaced every NUL by now, so c_str() hands over the whole text.
            return PlistCodec::OwnedNode(plist_new_string(text.c_str()));
        }
        case 0x8: {
            // The nibble holds the width less one: 0x80 is followed by one byte, 0x83 by four.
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
            // With `items` limited to _tableOffset first, the product is at most 16 times that and
            // cannot wrap.
            if (items > _tableOffset || !fits(at, items * _refSize * (dict ? 2 : 1)))
                return bad("container runs past the end");
            // A dictionary lists all its key references before its values. With three items, key 1
            // is reference 1 and its value is reference 3 + 1 = 4.
            const auto ref = [&](std::uint64_t i) {
                return readBigEndian(_bytes.data() + at + i * _refSize, _refSize);
            };
            PlistCodec::OwnedNode node(dict ? plist_new_dict() : plist_new_array());
            for (std::uint64_t i = 0; i < items; ++i) {
                if (!dict) {
                    _mender.push(i);
                    PlistCodec::OwnedNode item = object(ref(i), depth + 1);
                    _mender.pop();
                    if (!item)
                        return nullptr;
                    plist_array_append_item(node.get(), item.release());
                    continue;
                }
                PlistCodec::OwnedNode key = object(ref(i), depth + 1, true);
                if (!key)
                    return nullptr;
                if (plist_get_node_type(key.get()) != PLIST_STRING)
                    return bad("dictionary key is not a string");
                // Points into the key node, which lives to the end of this turn of the loop, so
                // the name holds for the push, the pop and the insertion.
                const char* name = plist_get_string_ptr(key.get(), nullptr);
                _mender.push(name);
                PlistCodec::OwnedNode value = object(ref(items + i), depth + 1);
                _mender.pop();
                if (!value)
                    return nullptr;
                // Setting a key again replaces its value, so the last of several equal keys wins.
                // Different bad keys can become equal by mending: the single bytes FE and FF both
                // read as U+FFFD.
                plist_dict_set_item(node.get(), name, value.release());
            }
            return node;
        }
        default:
            return bad("unknown object type");
        }
    }

    // Decodes big-endian UTF-16; a lone surrogate and a NUL read as U+FFFD. Returns how many did.
    static std::size_t utf16ToUtf8(const std::uint8_t* p, std::uint64_t units, std::string& out) {
        std::size_t mended = 0;
        for (std::uint64_t i = 0; i < units; ++i) {
            std::uint32_t c = (p[2 * i] << 8) | p[2 * i + 1];
            // Past the end `next` is 0, which is no low surrogate, so a high one in the last unit
            // counts as lone.
            const std::uint32_t next = i + 1 < units ? (p[2 * i + 2] << 8) | p[2 * i + 3] : 0;
            if (c >= 0xD800 && c <= 0xDBFF && next >= 0xDC00 && next <= 0xDFFF) {
                // Joins the pair and skips its second unit. D83D DE00 gives 0x10000 + (0x3D << 10)
                // + 0x200 = 0x1F600, written below as F0 9F 98 80.
                c = 0x10000 + ((c - 0xD800) << 10) + (next - 0xDC00);
                ++i;
            } else if ((c >= 0xD800 && c <= 0xDFFF) || c == 0) {
                out.append(kReplacement);
                ++mended;
                continue;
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
        return mended;
    }

    std::span<const std::uint8_t> _bytes;
    // Nodes that may still be built.
    std::size_t _budget;
    std::size_t _offsetSize = 0, _refSize = 0;
    // _end is where the trailer begins and bounds the offset table; objects have to end earlier,
    // at _tableOffset.
    std::uint64_t _objectCount = 0, _tableOffset = 0, _end = 0;
    std::string _error;
    // Belongs to parse, which reports from it after the reader is gone.
    TextMender& _mender;
};

// Mends the text of a tree libplist's XML reader made, which takes any bytes: containers are mended in place,
// and a string that needs it comes back as its mended copy (null when it needs none). Sets `tooDeep` past
// the nesting the binary reader allows too.
PlistCodec::OwnedNode mendTree(plist_t node, TextMender& mender, int depth, bool& tooDeep) {
    // Null already means that nothing needs replacing, so the flag alone carries this failure.
    // parse drops the whole tree when it is set.
    if (depth > PropertyValue::kMaxDepth) {
        tooDeep = true;
        return nullptr;
    }
    switch (plist_get_node_type(node)) {
    case PLIST_STRING: {
        std::uint64_t length = 0;
        const char* text = plist_get_string_ptr(node, &length);
        std::string value(text ? text : "", text ? length : 0);
        if (PlistCodec::isText(value))
            return nullptr;
        mender.mend(value, false);
        return PlistCodec::OwnedNode(plist_new_string(value.c_str()));
    }
    case PLIST_ARRAY: {
        const std::uint32_t count = plist_array_get_size(node);
        for (std::uint32_t i = 0; i < count && !tooDeep; ++i) {
            mender.push(i);
            // The array takes over the copy and frees the old string. Containers never come back
            // as copies, so no subtree is swapped out here.
            if (PlistCodec::OwnedNode mended =
                    mendTree(plist_array_get_item(node, i), mender, depth + 1, tooDeep))
                plist_array_set_item(node, mended.release(), i);
            mender.pop();
        }
        return nullptr;
    }
    case PLIST_DICT: {
        // Changed after the walk: a dictionary cannot change under its iterator.
        std::vector<std::pair<std::string, PlistCodec::OwnedNode>> values;
        std::vector<std::pair<std::string, std::string>> keys;
        for (const auto& [key, child] : PlistCodec::dictionaryItems(node)) {
            if (tooDeep)
                break;
            mender.push(key);
            if (PlistCodec::OwnedNode mended =
                    mendTree(static_cast<plist_t>(child), mender, depth + 1, tooDeep))
                values.emplace_back(key, std::move(mended));
            mender.pop();
            if (!PlistCodec::isText(key)) {
                std::string mended = key;
                mender.mend(mended, true);
                keys.emplace_back(key, std::move(mended));
            }
        }
        // Mended values go in first, while their keys still have the old bytes. The renaming below
        // then takes the mended value along; the other way round, the old key would no longer be
        // found.
        for (auto& [key, value] : values)
            plist_dict_set_item(node, key.c_str(), value.release());
        for (const auto& [key, mended] : keys) {
            // Removing the entry frees its value, so a copy has to be taken before.
            plist_t value = plist_copy(plist_dict_get_item(node, key.c_str()));
            plist_dict_remove_item(node, key.c_str());
            plist_dict_set_item(node, mended.c_str(), value);
        }
        return nullptr;
    }
    default:
        return nullptr;
    }
}

} // namespace

bool PlistCodec::isValidUtf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = sequenceLength(text, at);
        if (length == 0)
            return false;
        at += length;
    }
    return true;
}

// A NUL is valid UTF-8, yet it would end the text early wherever c_str() is handed to libplist, so
// it needs its own test.
bool PlistCodec::isText(std::string_view text) {
    return text.find('\0') == std::string_view::npos && isValidUtf8(text);
}

// The result passes isText, and text that already does comes back unchanged.
std::string PlistCodec::mendedText(std::string_view text) {
    std::string out;
    mendInto(text, out);
    return out;
}

PlistCodec::OwnedNode PlistCodec::parse(std::span<const std::uint8_t> bytes, std::string* error,
                                        std::string_view source) {
    if (bytes.size() > PropertyValue::kMaxPlistBytes) {
        fail(error, "property list of " + std::to_string(bytes.size()) + " bytes is larger than allowed");
        return nullptr;
    }
    if (bytes.empty()) {
        fail(error, "empty property list");
        return nullptr;
    }
    static constexpr std::string_view kBinaryMagic = "bplist00";
    // The size test comes first because std::equal reads eight bytes from `bytes` without checking
    // that they are there.
    const bool binary = bytes.size() >= kBinaryMagic.size() &&
                        std::equal(kBinaryMagic.begin(), kBinaryMagic.end(), bytes.begin());
    TextMender mender;
    OwnedNode root;
    if (binary) {
        std::string why;
        root = BinaryReader(bytes, mender).read(why);
        if (!root) {
            fail(error, why);
            return nullptr;
        }
    } else {
        plist_t parsed = nullptr;
        // The cast keeps the true size only while kMaxPlistBytes stays below 4 GiB. Failure shows
        // as `parsed` still being null.
        plist_from_memory(reinterpret_cast<const char*>(bytes.data()),
                          static_cast<std::uint32_t>(bytes.size()), &parsed);
        if (!parsed) {
            fail(error, "not a property list");
            return nullptr;
        }
        root.reset(parsed);
        bool tooDeep = false;
        // A copy comes back only when the root itself is a bad string; it then replaces the tree.
        // Otherwise the repairs were made inside the tree that `root` already owns.
        if (OwnedNode mended = mendTree(root.get(), mender, 0, tooDeep))
            root = std::move(mended);
        if (tooDeep) {
            fail(error, "property list nested too deeply");
            return nullptr;
        }
    }
    // Reached only on success, so a refused list is told through `error` alone.
    mender.report(source);
    return root;
}

std::optional<PropertyValue::Data> PlistCodec::toBinary(Node node, std::string* error) {
    char* buffer = nullptr;
    std::uint32_t length = 0;
    plist_to_bin(static_cast<plist_t>(node), &buffer, &length);
    if (!buffer) {
        fail(error, "cannot encode the property list");
        return std::nullopt;
    }
    // Copied so that the caller owns ordinary data and libplist's buffer goes back to its own free
    // function.
    PropertyValue::Data out(reinterpret_cast<std::uint8_t*>(buffer),
                            reinterpret_cast<std::uint8_t*>(buffer) + length);
    plist_to_bin_free(buffer);
    return out;
}

// Builds the tree from the bottom up. When an item fails, its reason is already in `error`, and
// the containers built so far are freed as their owners go out of scope.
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
        // A negative number goes in as its two's complement bits: -1 becomes 2^64 - 1, and
        // toValue's cast makes it -1 again.
        return OwnedNode(plist_new_uint(static_cast<std::uint64_t>(value.toInteger())));
    case Type::Real:
        return OwnedNode(plist_new_real(value.toDouble()));
    case Type::String: {
        const std::string& text = *value.string();
        // Without this test, c_str() would silently drop everything after a NUL.
        if (!isText(text)) {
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
            // The array owns the child from here on, hence the release.
            plist_array_append_item(array.get(), child.release());
        }
        return array;
    }
    case Type::Dictionary: {
        OwnedNode dict(plist_new_dict());
        for (const auto& [key, item] : *value.dictionary()) {
            if (!isText(key)) {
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
    // Each case above returns, so only a type without a case gets here; a new Type needs one of
    // its own.
    fail(error, "unknown value type");
    return nullptr;
}

// Copies the keys but only borrows the nodes: they still belong to the dictionary, must not be
// freed, and are gone once it is freed or their entry is replaced. A node of another kind gives an
// empty list.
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
        // A null item marks the end. The key is allocated anew at each step, so it is freed on
        // this path as well as after its copy is made.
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

// `maxDepth` counts the levels left, this one included. With 1, a string or an empty array
// converts, but an array with one item fails, as the item is left with 0.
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
    // A UID comes out as a plain integer, so the value no longer shows which of the two it was.
    case PLIST_UID: {
        std::uint64_t v = 0;
        if (plist_get_node_type(n) == PLIST_UID)
            plist_get_uid_val(n, &v);
        else
            plist_get_uint_val(n, &v);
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
        // Whole seconds and microseconds become one double: 10 and 500000 give 10.5.
        return PropertyValue(static_cast<double>(sec) + usec / 1e6);
    }
    case PLIST_STRING:
    case PLIST_KEY: {
        std::uint64_t length = 0;
        const char* text = plist_get_string_ptr(n, &length);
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
            // One item that cannot be converted fails the whole list, so the caller never gets one
            // with gaps.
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
    // Leaves the switch for the failure below, where node types without a case end up too.
    case PLIST_NONE:
        break;
    }
    fail(error, "property list holds a value of unknown type");
    return std::nullopt;
}

} // namespace platform
