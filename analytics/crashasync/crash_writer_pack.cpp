#include "analytics/crashasync/crash_writer_pack.h"

#include <cstring>

std::size_t crash_pack_varint(std::uint64_t value, std::uint8_t* out) {
    std::size_t count = 0;
    do {
        std::uint8_t byte = value & 0x7f;
        value >>= 7;
        if (value)
            byte |= 0x80;
        out[count++] = byte;
    } while (value);
    return count;
}

std::uint64_t crash_pack_zigzag(std::int64_t value) {
    return (static_cast<std::uint64_t>(value) << 1) ^ static_cast<std::uint64_t>(value >> 63);
}

namespace {

constexpr std::uint64_t kWireVarint = 0;
constexpr std::uint64_t kWireFixed64 = 1;
constexpr std::uint64_t kWireLength = 2;
constexpr std::uint64_t kWireFixed32 = 5;

std::uint64_t wireTypeOf(crash_pack_type type) {
    switch (type) {
    case CRASH_PACK_STRING:
    case CRASH_PACK_BYTES:
    case CRASH_PACK_MESSAGE:
        return kWireLength;
    case CRASH_PACK_FIXED32:
    case CRASH_PACK_SFIXED32:
    case CRASH_PACK_FLOAT:
        return kWireFixed32;
    case CRASH_PACK_FIXED64:
    case CRASH_PACK_SFIXED64:
    case CRASH_PACK_DOUBLE:
        return kWireFixed64;
    default:
        return kWireVarint;
    }
}

// The value's bytes lowest first, whatever the processor's byte order.
std::size_t putLittleEndian(crash_async_file* file, const void* value, std::size_t width) {
    std::uint64_t bits = 0;
    if (width == 4) {
        std::uint32_t narrow = 0;
        std::memcpy(&narrow, value, 4);
        bits = narrow;
    } else {
        std::memcpy(&bits, value, 8);
    }
    std::uint8_t bytes[8];
    for (std::size_t i = 0; i < width; ++i)
        bytes[i] = static_cast<std::uint8_t>(bits >> (8 * i));
    if (file)
        file->write(bytes, width);
    return width;
}

std::size_t putVarint(crash_async_file* file, std::uint64_t value) {
    std::uint8_t bytes[10];
    const std::size_t count = crash_pack_varint(value, bytes);
    if (file)
        file->write(bytes, count);
    return count;
}

template <typename T>
T load(const void* value) {
    T result;
    std::memcpy(&result, value, sizeof result);
    return result;
}

} // namespace

std::size_t crash_writer_pack(crash_async_file* file, std::uint64_t field, crash_pack_type type,
                              const void* value, std::size_t length) {
    std::size_t size = putVarint(file, field << 3 | wireTypeOf(type));
    switch (type) {
    case CRASH_PACK_BOOL:
        return size + putVarint(file, load<bool>(value) ? 1 : 0);
    // A negative int32 is sign-extended to ten bytes, as the encoding requires.
    case CRASH_PACK_INT32:
    case CRASH_PACK_ENUM:
        return size + putVarint(file, static_cast<std::uint64_t>(
                                          static_cast<std::int64_t>(load<std::int32_t>(value))));
    case CRASH_PACK_INT64:
        return size + putVarint(file, static_cast<std::uint64_t>(load<std::int64_t>(value)));
    case CRASH_PACK_UINT32:
        return size + putVarint(file, load<std::uint32_t>(value));
    case CRASH_PACK_UINT64:
        return size + putVarint(file, load<std::uint64_t>(value));
    case CRASH_PACK_SINT32:
        return size + putVarint(file, crash_pack_zigzag(load<std::int32_t>(value)));
    case CRASH_PACK_SINT64:
        return size + putVarint(file, crash_pack_zigzag(load<std::int64_t>(value)));
    case CRASH_PACK_FIXED32:
    case CRASH_PACK_SFIXED32:
    case CRASH_PACK_FLOAT:
        return size + putLittleEndian(file, value, 4);
    case CRASH_PACK_FIXED64:
    case CRASH_PACK_SFIXED64:
    case CRASH_PACK_DOUBLE:
        return size + putLittleEndian(file, value, 8);
    case CRASH_PACK_STRING:
    case CRASH_PACK_BYTES:
        size += putVarint(file, length);
        if (file && length > 0)
            file->write(value, length);
        return size + length;
    case CRASH_PACK_MESSAGE:
        return size + putVarint(file, length);
    }
    return size;
}
