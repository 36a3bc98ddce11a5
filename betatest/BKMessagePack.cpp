/*
 * Converts PropertyValues to MessagePack bytes and back. Packing is handed to a
 * TFMessagePackPacker made for the call. Unpacking runs one reader over the caller's bytes:
 * readValue steps to the next token, tokenValue turns that token into a value, and the two call
 * each other for the elements of containers. The reader is shared by the whole recursion, so
 * elements must be read in order, and a failure at any depth fails the whole value, with no
 * partial container returned.
 */
#include "betatest/BKMessagePack.h"

#include "betatest/BKMessagePackReader.h"
#include "betatest/BetaKitRoutines.h"
#include "betatest/TFMessagePackPacker.h"
#include "platform/core/PlistCodec.h"

#include <cmath>
#include <limits>

using platform::PropertyValue;

namespace {

// The count goes out high byte first: type dd with a count of 258 gives dd 00 00 01 02.
RefPtr<BKMessagePackData> headerOnly(std::uint8_t type, std::uint32_t count) {
    std::vector<std::uint8_t> bytes = {
        type, static_cast<std::uint8_t>(count >> 24), static_cast<std::uint8_t>(count >> 16),
        static_cast<std::uint8_t>(count >> 8), static_cast<std::uint8_t>(count)};
    return RefPtr<BKMessagePackData>::make(std::move(bytes), true);
}

std::optional<PropertyValue> readValue(bk_mp_reader& reader, int depth);

// The current token (already read) as a value; containers read their elements from the tokens after it.
std::optional<PropertyValue> tokenValue(bk_mp_reader& reader, int depth) {
    switch (reader.kind) {
    case bk_mp_kind::none:
    case bk_mp_kind::invalid:
        return std::nullopt;
    case bk_mp_kind::nil:
        return PropertyValue();
    case bk_mp_kind::boolean:
        return PropertyValue(bk_mp_bool(&reader));
    case bk_mp_kind::float32:
    case bk_mp_kind::float64:
        return PropertyValue(bk_mp_double(&reader));
    case bk_mp_kind::uint64: {
        // Beyond the signed range a value keeps its magnitude as a real rather than turning negative.
        const std::uint64_t value = bk_mp_uint64(&reader);
        // 9223372036854775808 (2^63) is the first value to become a real; from there on, low
        // digits that a double cannot hold are lost.
        if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return PropertyValue(static_cast<double>(value));
        return PropertyValue(static_cast<std::int64_t>(value));
    }
    case bk_mp_kind::raw: {
        const std::string_view text(reinterpret_cast<const char*>(bk_mp_raw_bytes(&reader)), reader.length);
        // A raw does not say whether it is text or bytes, so valid UTF-8 decides.
        if (platform::PlistCodec::isValidUtf8(text))
            return PropertyValue(std::string(text));
        return PropertyValue(BKMessagePackData::describe(
            std::span<const std::uint8_t>(bk_mp_raw_bytes(&reader), reader.length)));
    }
    case bk_mp_kind::array: {
        // The outermost value has depth 0, so 64 containers can be nested and a 65th is refused,
        // while a scalar inside the 64th is still read.
        if (depth >= BKMessagePack::kMaxDepth)
            return std::nullopt;
        // Copied before the loop, since reading the elements moves this same reader on to other
        // tokens.
        const std::uint32_t count = reader.length;
        // Every element takes at least one byte.
        if (count > reader.remaining - reader.header)
            return std::nullopt;
        PropertyValue::Array items;
        for (std::uint32_t i = 0; i < count; ++i) {
            auto item = readValue(reader, depth + 1);
            if (!item)
                return std::nullopt;
            items.push_back(std::move(*item));
        }
        return PropertyValue(std::move(items));
    }
    case bk_mp_kind::map: {
        if (depth >= BKMessagePack::kMaxDepth)
            return std::nullopt;
        const std::uint32_t count = reader.length;
        // An entry takes at least two bytes, one for its key and one for its value, so 7 bytes
        // left allow 3 entries. Halving the bytes avoids doubling the count, which would wrap in
        // 32 bits.
        if (count > (reader.remaining - reader.header) / 2)
            return std::nullopt;
        PropertyValue::Dictionary entries;
        for (std::uint32_t i = 0; i < count; ++i) {
            // A nil, boolean or container as a key refuses the whole map.
            auto key = readValue(reader, depth + 1);
            if (!key ||
                !(key->type() == PropertyValue::Type::String || key->type() == PropertyValue::Type::Integer ||
                  key->type() == PropertyValue::Type::Real))
                return std::nullopt;
            auto value = readValue(reader, depth + 1);
            if (!value)
                return std::nullopt;
            // The last of equal keys wins, and keys are compared as text: an integer 1 and a raw
            // "1" are the same entry.
            entries.insert_or_assign(key->toString(), std::move(*value));
        }
        return PropertyValue(std::move(entries));
    }
    default:
        return PropertyValue(bk_mp_int(&reader));
    }
}

std::optional<PropertyValue> readValue(bk_mp_reader& reader, int depth) {
    if (bk_mp_next(&reader) == bk_mp_kind::invalid)
        return std::nullopt;
    return tokenValue(reader, depth);
}

} // namespace

RefPtr<BKMessagePackData> BKMessagePack::pack(const PropertyValue& object) {
    TFMessagePackPacker packer;
    return packer.pack(object);
}

std::optional<PropertyValue> BKMessagePack::unpack(std::span<const std::uint8_t> bytes) {
    bk_mp_reader reader;
    bk_mp_init(&reader, bytes.data(), bytes.size());
    return readValue(reader, 0);
}

std::optional<PropertyValue::Dictionary>
BKMessagePack::unpackDictionary(std::span<const std::uint8_t> bytes) {
    auto value = unpack(bytes);
    if (!value || !value->dictionary())
        return std::nullopt;
    // Moved out of the local value, which ends here, to spare a copy of the whole tree.
    return std::move(*value->dictionary());
}

std::optional<PropertyValue::Array> BKMessagePack::unpackArray(std::span<const std::uint8_t> bytes) {
    auto value = unpack(bytes);
    if (!value || !value->array())
        return std::nullopt;
    return std::move(*value->array());
}

RefPtr<BKMessagePackData> BKMessagePack::messagePackWithContentsOfFile(const std::string& path,
                                                                       std::uint64_t maxBytes) {
    std::string bytes;
    if (!bk_read_file(path, bytes, maxBytes))
        return nullptr;
    // The contents are marked as MessagePack without being parsed, so the caller must know what
    // the file holds.
    return RefPtr<BKMessagePackData>::make(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), true);
}

RefPtr<BKMessagePackData> BKMessagePack::packArrayHeaderOnly(std::uint32_t count) {
    return headerOnly(0xdd, count);
}

// The count is of pairs, not of keys and values together.
RefPtr<BKMessagePackData> BKMessagePack::packMapHeaderOnly(std::uint32_t count) {
    return headerOnly(0xdf, count);
}

// Here the count is the raw's length in bytes.
RefPtr<BKMessagePackData> BKMessagePack::packRawHeaderOnly(std::uint32_t count) {
    return headerOnly(0xdb, count);
}
