/*
 * Encodes one field at a time in the protocol buffers wire format: a key varint made of field
 * number and wire type, then the value. With a null file the bytes are counted and not written, so
 * a caller can measure a message and then write it with the same calls. The count does not tell
 * whether a write succeeded.
 */
#include "analytics/crash/async/crash_writer_pack.h"

#include <cstring>

// Seven bits per byte, lowest group first, the high bit set on all bytes but the last: 300 gives
// 0xAC 0x02, and 0 gives one byte. `out` needs room for ten bytes.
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

// Keeps small negatives short: 0, -1, 1, -2 become 0, 1, 2, 3.
std::uint64_t crash_pack_zigzag(std::int64_t value) {
    return (static_cast<std::uint64_t>(value) << 1) ^ static_cast<std::uint64_t>(value >> 63);
}

namespace {

constexpr std::uint64_t kWireVarint = 0;
constexpr std::uint64_t kWireLength = 2;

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
    const bool delimited =
        type == CRASH_PACK_STRING || type == CRASH_PACK_BYTES || type == CRASH_PACK_MESSAGE;
    // The key has a statement of its own, since + does not fix which operand runs first.
    std::size_t size = putVarint(file, field << 3 | (delimited ? kWireLength : kWireVarint));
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
    case CRASH_PACK_STRING:
    case CRASH_PACK_BYTES:
        size += putVarint(file, length);
        if (file && length > 0)
            file->write(value, length);
        return size + length;
    // Key and length alone; the caller writes the contents and adds their size.
    case CRASH_PACK_MESSAGE:
        return size + putVarint(file, length);
    }
    return size;
}
