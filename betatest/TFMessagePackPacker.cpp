/*
 * Turns a PropertyValue tree into MessagePack bytes in one pass. pack() clears the buffer and
 * hands the root to packObject, which picks a writer by type; arrays and dictionaries write their
 * header and then call packObject for their contents, so nesting in the output follows recursion.
 * Every writer ends in one of the two append overloads, which add to the shared raw_data. pack()
 * then moves the buffer into the returned data object.
 */
#include "betatest/TFMessagePackPacker.h"

#include <cstring>
#include <limits>
#include <new>

using platform::PropertyValue;

RefPtr<BKMessagePackData> TFMessagePackPacker::pack(const PropertyValue& object) {
    raw_data = {};
    try {
        raw_data.reserve(5);
        packObject(object);
    } catch (const std::bad_alloc&) {
        // A failure part way leaves a truncated value, so the bytes written so far are dropped.
        raw_data = {};
        return nullptr;
    } catch (const std::length_error&) {
        raw_data = {};
        return nullptr;
    }
    // Only marked data of zero bytes gets here with nothing written; every other value has at
    // least a header or type byte.
    if (raw_data.empty())
        return nullptr;
    auto data = RefPtr<BKMessagePackData>::make(std::move(raw_data), true);
    // A moved-from vector has no specified contents, so it is set back to empty.
    raw_data = {};
    return data;
}

void TFMessagePackPacker::append(std::span<const std::uint8_t> bytes) {
    // Growing by half beyond the need keeps many small writes from reallocating each time. With 5
    // bytes in a capacity of 5, a write of 5 more reserves (5 + 5) * 3 / 2 = 15.
    if (raw_data.capacity() < raw_data.size() + bytes.size())
        raw_data.reserve((raw_data.capacity() + bytes.size()) * 3 / 2);
    raw_data.insert(raw_data.end(), bytes.begin(), bytes.end());
}

void TFMessagePackPacker::append(std::uint8_t type, std::uint64_t value, unsigned width) {
    // Writes the type byte, then the low `width` bytes of the value, most significant first: type
    // da, value 300, width 2 gives da 01 2c. Width 0 writes the type alone; the array limits width
    // to 8.
    std::uint8_t bytes[9] = {type};
    for (unsigned i = 0; i < width; ++i)
        bytes[1 + i] = static_cast<std::uint8_t>(value >> (8 * (width - 1 - i)));
    append(std::span<const std::uint8_t>(bytes, 1 + width));
}

void TFMessagePackPacker::packRawHeader(std::size_t length) {
    // Below 32 the length fits in the low five bits of the type byte: 5 gives a5, while 32 takes
    // the next form, da 00 20.
    if (length < 32)
        append(static_cast<std::uint8_t>(0xa0 | length), 0, 0);
    else if (length < 65536)
        append(0xda, length, 2);
    else
        append(0xdb, length, 4);
}

void TFMessagePackPacker::packArrayHeader(std::size_t count) {
    if (count < 16)
        append(static_cast<std::uint8_t>(0x90 | count), 0, 0);
    else if (count < 65536)
        append(0xdc, count, 2);
    else
        append(0xdd, count, 4);
}

// The count is of key and value pairs, so two entries give 82 followed by four packed values.
void TFMessagePackPacker::packMapHeader(std::size_t count) {
    if (count < 16)
        append(static_cast<std::uint8_t>(0x80 | count), 0, 0);
    else if (count < 65536)
        append(0xde, count, 2);
    else
        append(0xdf, count, 4);
}

void TFMessagePackPacker::packObject(const PropertyValue& object) {
    switch (object.type()) {
    case PropertyValue::Type::Array:
        packNSArray(*object.array());
        return;
    case PropertyValue::Type::Dictionary:
        packNSDictionary(*object.dictionary());
        return;
    case PropertyValue::Type::Bool:
    case PropertyValue::Type::Integer:
    case PropertyValue::Type::Real:
        packNSNumber(object);
        return;
    case PropertyValue::Type::Data: {
        const PropertyValue::Data& bytes = *object.data();
        packRawHeader(bytes.size());
        append(bytes);
        return;
    }
    case PropertyValue::Type::String:
        packNSString(*object.string());
        return;
    case PropertyValue::Type::Null:
        packNSNull();
        return;
    case PropertyValue::Type::Object:
        if (const auto* data = object.objectAs<BKMessagePackData>()) {
            packNSData(*data);
            return;
        }
        packNSString("<object>");
        return;
    }
}

void TFMessagePackPacker::packNSArray(const PropertyValue::Array& array) {
    packArrayHeader(array.size());
    for (const PropertyValue& element : array)
        packObject(element);
}

void TFMessagePackPacker::packNSDictionary(const PropertyValue::Dictionary& dictionary) {
    packMapHeader(dictionary.size());
    for (const auto& [key, value] : dictionary) {
        packNSString(key);
        packObject(value);
    }
}

void TFMessagePackPacker::packNSNumber(const PropertyValue& number) {
    switch (number.type()) {
    case PropertyValue::Type::Bool:
        append(number.toBool() ? 0xc3 : 0xc2, 0, 0);
        return;
    case PropertyValue::Type::Integer: {
        const std::int64_t value = number.toInteger();
        // The casts keep the two's complement bits, so -1 becomes d2 ff ff ff ff; 2147483648 is
        // one too large and takes the 64-bit form.
        if (value >= std::numeric_limits<std::int32_t>::min() &&
            value <= std::numeric_limits<std::int32_t>::max())
            append(0xd2, static_cast<std::uint32_t>(static_cast<std::int32_t>(value)), 4);
        else
            append(0xd3, static_cast<std::uint64_t>(value), 8);
        return;
    }
    default: {
        const double value = number.toDouble();
        std::uint64_t bits;
        // Copies the bit pattern instead of converting the number: 1.0 is sent as cb 3f f0 and six
        // zero bytes.
        std::memcpy(&bits, &value, sizeof bits);
        append(0xcb, bits, 8);
        return;
    }
    }
}

void TFMessagePackPacker::packNSData(const BKMessagePackData& data) {
    // Marked data is already packed, so a raw header would turn it into an opaque string inside
    // the output.
    if (!data.bk_isMessagePack())
        packRawHeader(data.size());
    append(data.span());
}

void TFMessagePackPacker::packNSString(std::string_view string) {
    packRawHeader(string.size());
    append(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(string.data()), string.size()));
}

void TFMessagePackPacker::packNSNull() {
    append(0xc0, 0, 0);
}
