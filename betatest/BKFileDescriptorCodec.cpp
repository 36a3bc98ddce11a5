/*
 * Encodes and decodes single MessagePack values directly on a file descriptor, using small stack
 * buffers. The public writers choose a type byte and pass through two helpers, one for fixed-width
 * values and one that picks the shortest size form, down to a loop that finishes short writes. The
 * readers mirror this, and expect one exact type byte, except for the raw reader, which accepts
 * three forms. No state is kept between calls apart from the descriptor's position.
 */
#include "betatest/BKFileDescriptorCodec.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

bool bk_fd_write_all(int fd, const void* bytes, std::size_t length) {
    if (fd < 0)
        return false;
    const auto* p = static_cast<const std::uint8_t*>(bytes);
    while (length > 0) {
        const ssize_t written = ::write(fd, p, length);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        p += written;
        length -= static_cast<std::size_t>(written);
    }
    return true;
}

namespace {

bool readAll(int fd, void* bytes, std::size_t length) {
    if (fd < 0)
        return false;
    auto* p = static_cast<std::uint8_t*>(bytes);
    while (length > 0) {
        const ssize_t got = ::read(fd, p, length);
        if (got < 0 && errno == EINTR)
            continue;
        // A return of 0 is the end of the file; treating it as failure also keeps the loop from
        // spinning there.
        if (got <= 0)
            return false;
        p += got;
        length -= static_cast<std::size_t>(got);
    }
    return true;
}

// Type and value leave in one buffer, highest byte first: 0x01020304 with width 4 is shifted by
// 24, 16, 8 and 0, giving 01 02 03 04. The width may be at most 8, which fills the nine bytes.
bool writeTyped(int fd, std::uint8_t type, std::uint64_t value, unsigned width) {
    std::uint8_t bytes[9] = {type};
    for (unsigned i = 0; i < width; ++i)
        bytes[1 + i] = static_cast<std::uint8_t>(value >> (8 * (width - 1 - i)));
    return bk_fd_write_all(fd, bytes, 1 + width);
}

// The type is compared only after all the bytes are read, so a mismatch has already moved the
// position. `value` is set on success alone.
bool readTyped(int fd, std::uint8_t type, unsigned width, std::uint64_t* value) {
    std::uint8_t bytes[9];
    if (!readAll(fd, bytes, 1 + width) || bytes[0] != type)
        return false;
    std::uint64_t result = 0;
    for (unsigned i = 0; i < width; ++i)
        result = (result << 8) | bytes[1 + i];
    *value = result;
    return true;
}

// The limit keeps the count clear of the tag bits in the one-byte form. For raws, 20 gives a0 | 14
// = b4, 40 gives da 00 28, and 65,536 needs the four-byte size.
bool writeSized(int fd, std::uint32_t count, std::uint8_t fix, std::uint32_t fixLimit, std::uint8_t type16,
                std::uint8_t type32) {
    if (count < fixLimit)
        return writeTyped(fd, static_cast<std::uint8_t>(fix | count), 0, 0);
    if (count < 65536)
        return writeTyped(fd, type16, count, 2);
    return writeTyped(fd, type32, count, 4);
}

} // namespace

bool bk_fd_read_all(int fd, void* bytes, std::size_t length) {
    return readAll(fd, bytes, length);
}

std::size_t bk_string_length(const char* string) {
    std::size_t length = 0;
    if (string)
        while (string[length] != '\0')
            ++length;
    return length;
}

bool bk_fd_write_nil(int fd) {
    return writeTyped(fd, 0xc0, 0, 0);
}

bool bk_fd_write_uint32(int fd, std::uint32_t value) {
    return writeTyped(fd, 0xce, value, 4);
}

bool bk_fd_write_uint64(int fd, std::uint64_t value) {
    return writeTyped(fd, 0xcf, value, 8);
}

bool bk_fd_write_int32(int fd, std::int32_t value) {
    return writeTyped(fd, 0xd2, static_cast<std::uint32_t>(value), 4);
}

bool bk_fd_write_double(int fd, double value) {
    std::uint64_t bits;
    // Copies the bit pattern, not the number: 1.0 goes out as cb 3f f0 and six zero bytes.
    std::memcpy(&bits, &value, sizeof bits);
    return writeTyped(fd, 0xcb, bits, 8);
}

bool bk_fd_write_raw(int fd, const void* bytes, std::size_t length) {
    // A raw 32 has four bytes for its length, and the cast below would silently drop higher bits.
    if (length > 0xffffffffu)
        return false;
    if (!writeSized(fd, static_cast<std::uint32_t>(length), 0xa0, 32, 0xda, 0xdb))
        return false;
    return length == 0 || bk_fd_write_all(fd, bytes, length);
}

// A null string has length 0 and so is written as an empty raw, the single byte a0.
bool bk_fd_write_string(int fd, const char* string) {
    return bk_fd_write_raw(fd, string, bk_string_length(string));
}

bool bk_fd_write_raw32_header(int fd, std::uint32_t length) {
    return writeTyped(fd, 0xdb, length, 4);
}

bool bk_fd_write_array_header(int fd, std::uint32_t count) {
    return writeSized(fd, count, 0x90, 16, 0xdc, 0xdd);
}

bool bk_fd_write_array32_header(int fd, std::uint32_t count) {
    return writeTyped(fd, 0xdd, count, 4);
}

bool bk_fd_write_map_header(int fd, std::uint32_t count) {
    return writeSized(fd, count, 0x80, 16, 0xde, 0xdf);
}

std::int64_t bk_fd_read_uint32(int fd) {
    std::uint64_t value = 0;
    return readTyped(fd, 0xce, 4, &value) ? static_cast<std::int64_t>(value) : -1;
}

bool bk_fd_read_int32(int fd, std::int32_t* value) {
    std::uint64_t bits = 0;
    if (!readTyped(fd, 0xd2, 4, &bits))
        return false;
    *value = static_cast<std::int32_t>(static_cast<std::uint32_t>(bits));
    return true;
}

bool bk_fd_read_double(int fd, double* value) {
    std::uint64_t bits = 0;
    if (!readTyped(fd, 0xcb, 8, &bits))
        return false;
    std::memcpy(value, &bits, sizeof bits);
    return true;
}

std::int64_t bk_fd_read_raw(int fd, void* buffer, std::size_t capacity) {
    std::uint8_t type = 0;
    // Peeks at the type and steps back, since readTyped reads the type again together with the
    // length. The descriptor must therefore be seekable; a pipe gives -1.
    if (!readAll(fd, &type, 1) || ::lseek(fd, -1, SEEK_CUR) < 0)
        return -1;
    std::uint64_t length = 0;
    if ((type & 0xe0) == 0xa0) {
        if (!readAll(fd, &type, 1))
            return -1;
        length = type & 0x1f;
    } else if (type == 0xda) {
        if (!readTyped(fd, 0xda, 2, &length))
            return -1;
    } else if (type == 0xdb) {
        if (!readTyped(fd, 0xdb, 4, &length))
            return -1;
    } else {
        return -1;
    }
    // Checked before the buffer is touched, so a raw that is too long leaves it as it was. A raw
    // of exactly `capacity` bytes fits, but leaves no room for a terminating zero.
    if (length > capacity)
        return -1;
    auto* bytes = static_cast<std::uint8_t*>(buffer);
    if (capacity > 0 && bytes[0] != 0)
        for (std::size_t i = 0; i < capacity; ++i)
            bytes[i] = 0;
    if (length > 0 && !readAll(fd, bytes, length))
        return -1;
    return static_cast<std::int64_t>(length);
}

std::int64_t bk_fd_read_fixarray_header(int fd) {
    std::uint8_t type = 0;
    if (!readAll(fd, &type, 1) || (type & 0xf0) != 0x90)
        return -1;
    // The low four bits are the count: 93 gives 3.
    return type & 0x0f;
}

std::int64_t bk_fd_read_array32_header(int fd) {
    std::uint64_t count = 0;
    return readTyped(fd, 0xdd, 4, &count) ? static_cast<std::int64_t>(count) : -1;
}
