#pragma once

#include <cstddef>
#include <cstdint>

// The tokenizer that walks a MessagePack buffer (the component's older format: no str 8, bin or ext) one
// token at a time without allocating. A container is one token (its header); its elements are the tokens
// that follow. A token whose header or raw bytes run past the end of the buffer is invalid, and so is
// every token after an invalid one.
//
//     bk_mp_reader reader;
//     bk_mp_init(&reader, bytes, size);
//     while (bk_mp_next(&reader) != bk_mp_kind::invalid) ...
enum class bk_mp_kind : std::uint8_t {
    none, // after bk_mp_init
    invalid,
    nil,
    boolean,
    positive_fixint,
    negative_fixint,
    uint8,
    uint16,
    uint32,
    uint64,
    int8,
    int16,
    int32,
    int64,
    float32,
    float64,
    raw,   // fixraw, raw 16, raw 32: `length` bytes after the header
    array, // fixarray, array 16, array 32: `length` elements follow
    map,   // fixmap, map 16, map 32: `length` pairs follow
};

struct bk_mp_reader {
    const std::uint8_t* position = nullptr; // the current token's first byte
    std::size_t remaining = 0;              // bytes from `position` to the end
    bk_mp_kind kind = bk_mp_kind::none;
    std::uint32_t length = 0; // element or pair count, raw byte length, else 0
    std::uint32_t header = 0; // the current token's header bytes (the type byte included)
};

void bk_mp_init(bk_mp_reader* reader, const std::uint8_t* bytes, std::size_t size);
// Moves past the current token (its header, and a raw's bytes) and classifies the next one.
bk_mp_kind bk_mp_next(bk_mp_reader* reader);
// Moves past every element of the current token when it is an array or a map, however deeply nested, so
// that the current token is its last; false when the bytes end or turn invalid first.
bool bk_mp_skip_elements(bk_mp_reader* reader);
// Whether the current token ends where the bytes do.
bool bk_mp_at_end(const bk_mp_reader* reader);
// Whether the bytes are one whole map and nothing more: what every request body of the component is.
bool bk_mp_is_one_map(const std::uint8_t* bytes, std::size_t size);

// The current token's value; meaningful only for the kinds they name.
bool bk_mp_bool(const bk_mp_reader* reader);
std::int64_t bk_mp_int(const bk_mp_reader* reader);     // fixints, int 8 to int 64, uint 8 to uint 32
std::uint64_t bk_mp_uint64(const bk_mp_reader* reader); // uint 64
double bk_mp_double(const bk_mp_reader* reader);        // float 32, float 64
const std::uint8_t* bk_mp_raw_bytes(const bk_mp_reader* reader);
