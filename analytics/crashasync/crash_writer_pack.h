#pragma once

#include "analytics/crashasync/crash_async_file.h"

#include <cstddef>
#include <cstdint>

// The Protocol Buffers binary encoding of one field, written from a signal handler. Each call answers the
// bytes the field takes (tag, length and value); with a null file it writes nothing, so a first pass sizes
// a message whose length must precede it. Field numbers are 64-bit: a tag beyond 2^29 takes more than five
// bytes.
enum crash_pack_type {
    CRASH_PACK_BOOL,
    CRASH_PACK_INT32,
    CRASH_PACK_INT64,
    CRASH_PACK_UINT32,
    CRASH_PACK_UINT64,
    CRASH_PACK_SINT32,
    CRASH_PACK_SINT64,
    CRASH_PACK_ENUM,
    // Four bytes, little-endian (wire type 5), and eight bytes (wire type 1).
    CRASH_PACK_FIXED32,
    CRASH_PACK_SFIXED32,
    CRASH_PACK_FLOAT,
    CRASH_PACK_FIXED64,
    CRASH_PACK_SFIXED64,
    CRASH_PACK_DOUBLE,
    // `value` points at the bytes, `length` their count.
    CRASH_PACK_STRING,
    CRASH_PACK_BYTES,
    // A nested message: `length` is its size (from a sizing pass); its fields follow, written by the caller,
    // and the answer counts only the tag and length.
    CRASH_PACK_MESSAGE,
};

// The varint's bytes for a value, written into `out` (10 bytes at most); returns their count.
std::size_t crash_pack_varint(std::uint64_t value, std::uint8_t* out);
std::uint64_t crash_pack_zigzag(std::int64_t value);

// `value` points at a value of the type's width (bool, int32_t, int64_t, uint32_t, uint64_t, int32_t for
// an enum, uint32_t, int32_t, float, uint64_t, int64_t, double for the fixed-width types). A field's head and
// scalar value go out in one write, a string's head and bytes in two. A failed write is left in the file's
// failure flag.
std::size_t crash_writer_pack(crash_async_file* file, std::uint64_t field, crash_pack_type type,
                              const void* value, std::size_t length = 0);
