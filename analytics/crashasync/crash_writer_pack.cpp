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

// A field's head and scalar value, gathered to go out in one write: a piece the file's limit refuses is
// refused whole, never a tag without its value.
struct PackedHead {
    std::uint8_t bytes[20];
    std::size_t length = 0;

    void varint(std::uint64_t value) { length += crash_pack_varint(value, bytes + length); }
    // The value's bytes lowest first, whatever the processor's byte order.
    void littleEndian(const void* value, std::size_t width) {
        std::uint64_t bits = 0;
        if (width == 4) {
            std::uint32_t narrow = 0;
            std::memcpy(&narrow, value, 4);
            bits = narrow;
        } else {
            std::memcpy(&bits, value, 8);
        }
        for (std::size_t i = 0; i < width; ++i)
            bytes[length++] = static_cast<std::uint8_t>(bits >> (8 * i));
    }
    std::size_t put(crash_async_file* file) const {
        if (file)
            file->write(bytes, length);
        return length;
    }
};

template <typename T>
T load(const void* value) {
    T result;
    std::memcpy(&result, value, sizeof result);
    return result;
}

} // namespace

std::size_t crash_writer_pack(crash_async_file* file, std::uint64_t field, crash_pack_type type,
                              const void* value, std::size_t length) {
    PackedHead head;
    head.varint(field << 3 | wireTypeOf(type));
    switch (type) {
    case CRASH_PACK_BOOL:
        head.varint(load<bool>(value) ? 1 : 0);
        break;
    // A negative int32 is sign-extended to ten bytes, as the encoding requires.
    case CRASH_PACK_INT32:
        head.varint(static_cast<std::uint64_t>(static_cast<std::int64_t>(load<std::int32_t>(value))));
        break;
    // An enumeration's number is an unsigned 32-bit varint: five bytes at most.
    case CRASH_PACK_ENUM:
        head.varint(static_cast<std::uint32_t>(load<std::int32_t>(value)));
        break;
    case CRASH_PACK_INT64:
        head.varint(static_cast<std::uint64_t>(load<std::int64_t>(value)));
        break;
    case CRASH_PACK_UINT32:
        head.varint(load<std::uint32_t>(value));
        break;
    case CRASH_PACK_UINT64:
        head.varint(load<std::uint64_t>(value));
        break;
    case CRASH_PACK_SINT32:
        head.varint(crash_pack_zigzag(load<std::int32_t>(value)));
        break;
    case CRASH_PACK_SINT64:
        head.varint(crash_pack_zigzag(load<std::int64_t>(value)));
        break;
    case CRASH_PACK_FIXED32:
    case CRASH_PACK_SFIXED32:
    case CRASH_PACK_FLOAT:
        head.littleEndian(value, 4);
        break;
    case CRASH_PACK_FIXED64:
    case CRASH_PACK_SFIXED64:
    case CRASH_PACK_DOUBLE:
        head.littleEndian(value, 8);
        break;
    // The head first, then the bytes in a write of their own.
    case CRASH_PACK_STRING:
    case CRASH_PACK_BYTES:
        head.varint(length);
        head.put(file);
        if (file && length > 0)
            file->write(value, length);
        return head.length + length;
    case CRASH_PACK_MESSAGE:
        head.varint(length);
        break;
    }
    return head.put(file);
}
