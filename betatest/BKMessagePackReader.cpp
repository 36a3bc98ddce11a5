#include "betatest/BKMessagePackReader.h"

#include <cstring>

namespace {

std::uint64_t bigEndian(const std::uint8_t* bytes, unsigned width) {
    std::uint64_t value = 0;
    for (unsigned i = 0; i < width; ++i)
        value = (value << 8) | bytes[i];
    return value;
}

struct TypeInfo {
    bk_mp_kind kind;
    std::uint32_t header;
};

// The fixed-size kinds by type byte; families (fix*, raw 16/32, containers) are handled before.
TypeInfo fixedType(std::uint8_t type) {
    switch (type) {
    case 0xc0:
        return {bk_mp_kind::nil, 1};
    case 0xc2:
    case 0xc3:
        return {bk_mp_kind::boolean, 1};
    case 0xca:
        return {bk_mp_kind::float32, 5};
    case 0xcb:
        return {bk_mp_kind::float64, 9};
    case 0xcc:
        return {bk_mp_kind::uint8, 2};
    case 0xcd:
        return {bk_mp_kind::uint16, 3};
    case 0xce:
        return {bk_mp_kind::uint32, 5};
    case 0xcf:
        return {bk_mp_kind::uint64, 9};
    case 0xd0:
        return {bk_mp_kind::int8, 2};
    case 0xd1:
        return {bk_mp_kind::int16, 3};
    case 0xd2:
        return {bk_mp_kind::int32, 5};
    case 0xd3:
        return {bk_mp_kind::int64, 9};
    default:
        return {bk_mp_kind::invalid, 0};
    }
}

bk_mp_kind fail(bk_mp_reader* reader) {
    reader->kind = bk_mp_kind::invalid;
    reader->length = 0;
    reader->header = 0;
    return bk_mp_kind::invalid;
}

} // namespace

void bk_mp_init(bk_mp_reader* reader, const std::uint8_t* bytes, std::size_t size) {
    reader->position = bytes;
    reader->remaining = bytes ? size : 0;
    reader->kind = bk_mp_kind::none;
    reader->length = 0;
    reader->header = 0;
}

bk_mp_kind bk_mp_next(bk_mp_reader* reader) {
    if (reader->kind == bk_mp_kind::invalid)
        return bk_mp_kind::invalid;
    // The current token was checked to fit when it was classified.
    const std::size_t skip = reader->header + (reader->kind == bk_mp_kind::raw ? reader->length : 0);
    reader->position += skip;
    reader->remaining -= skip;
    if (reader->remaining == 0)
        return fail(reader);

    const std::uint8_t* p = reader->position;
    const std::uint8_t type = p[0];
    bk_mp_kind kind;
    std::uint32_t header = 1;
    std::uint64_t length = 0;
    if (type <= 0x7f) {
        kind = bk_mp_kind::positive_fixint;
    } else if (type >= 0xe0) {
        kind = bk_mp_kind::negative_fixint;
    } else if (type <= 0x8f) {
        kind = bk_mp_kind::map, length = type & 0x0f;
    } else if (type <= 0x9f) {
        kind = bk_mp_kind::array, length = type & 0x0f;
    } else if (type <= 0xbf) {
        kind = bk_mp_kind::raw, length = type & 0x1f;
    } else if (type >= 0xda && type <= 0xdf) {
        const bool wide = (type & 1) != 0; // db, dd, df carry 32-bit lengths
        header = wide ? 5 : 3;
        kind = type <= 0xdb ? bk_mp_kind::raw : type <= 0xdd ? bk_mp_kind::array : bk_mp_kind::map;
        // The length is read only when the whole header is there.
        if (reader->remaining < header)
            return fail(reader);
        length = bigEndian(p + 1, header - 1);
    } else {
        const TypeInfo info = fixedType(type);
        if (info.kind == bk_mp_kind::invalid)
            return fail(reader);
        kind = info.kind;
        header = info.header;
    }
    const std::uint64_t needed = header + (kind == bk_mp_kind::raw ? length : 0);
    if (reader->remaining < needed)
        return fail(reader);
    reader->kind = kind;
    reader->header = header;
    reader->length = static_cast<std::uint32_t>(length);
    return kind;
}

bool bk_mp_bool(const bk_mp_reader* reader) {
    return reader->position[0] == 0xc3;
}

std::int64_t bk_mp_int(const bk_mp_reader* reader) {
    const std::uint8_t* p = reader->position;
    switch (reader->kind) {
    case bk_mp_kind::positive_fixint:
        return p[0];
    case bk_mp_kind::negative_fixint:
        return static_cast<std::int8_t>(p[0]);
    case bk_mp_kind::uint8:
        return p[1];
    case bk_mp_kind::uint16:
        return static_cast<std::int64_t>(bigEndian(p + 1, 2));
    case bk_mp_kind::uint32:
        return static_cast<std::int64_t>(bigEndian(p + 1, 4));
    case bk_mp_kind::uint64:
        return static_cast<std::int64_t>(bigEndian(p + 1, 8));
    case bk_mp_kind::int8:
        return static_cast<std::int8_t>(p[1]);
    case bk_mp_kind::int16:
        return static_cast<std::int16_t>(bigEndian(p + 1, 2));
    case bk_mp_kind::int32:
        return static_cast<std::int32_t>(bigEndian(p + 1, 4));
    case bk_mp_kind::int64:
        return static_cast<std::int64_t>(bigEndian(p + 1, 8));
    default:
        return 0;
    }
}

std::uint64_t bk_mp_uint64(const bk_mp_reader* reader) {
    return reader->kind == bk_mp_kind::uint64 ? bigEndian(reader->position + 1, 8)
                                              : static_cast<std::uint64_t>(bk_mp_int(reader));
}

double bk_mp_double(const bk_mp_reader* reader) {
    const std::uint8_t* p = reader->position;
    if (reader->kind == bk_mp_kind::float32) {
        const auto bits = static_cast<std::uint32_t>(bigEndian(p + 1, 4));
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    if (reader->kind == bk_mp_kind::float64) {
        const std::uint64_t bits = bigEndian(p + 1, 8);
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    return 0;
}

const std::uint8_t* bk_mp_raw_bytes(const bk_mp_reader* reader) {
    return reader->position + reader->header;
}

bool bk_mp_skip_elements(bk_mp_reader* reader) {
    const auto elements = [](const bk_mp_reader& r) -> std::uint64_t {
        return r.kind == bk_mp_kind::array ? r.length : r.kind == bk_mp_kind::map ? 2ull * r.length : 0;
    };
    std::uint64_t pending = elements(*reader);
    while (pending > 0) {
        if (bk_mp_next(reader) == bk_mp_kind::invalid)
            return false;
        pending += elements(*reader) - 1;
    }
    return true;
}

bool bk_mp_at_end(const bk_mp_reader* reader) {
    return reader->kind != bk_mp_kind::invalid && reader->kind != bk_mp_kind::none &&
           reader->remaining == reader->header + (reader->kind == bk_mp_kind::raw ? reader->length : 0);
}

bool bk_mp_is_one_map(const std::uint8_t* bytes, std::size_t size) {
    bk_mp_reader reader;
    bk_mp_init(&reader, bytes, size);
    return bk_mp_next(&reader) == bk_mp_kind::map && bk_mp_skip_elements(&reader) && bk_mp_at_end(&reader);
}
