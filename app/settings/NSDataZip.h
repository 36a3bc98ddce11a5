#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Operations on byte buffers that the save data and the ghosts share: base32 text (the currencies are
// stored that way), zlib and gzip streams (ghosts are stored deflated), CRC-32 and the search for a
// NUL-terminated run. None of them changes its input; a failure is an empty optional, never an exception
// or a log line, and the caller treats it as missing data.
//
//     auto text = NSDataZip::base32String(bytes);                  // "MZXW6" for "foo"
//     std::optional<NSDataZip::Data> back = NSDataZip::dataWithBase32String(text);
//     std::optional<NSDataZip::Data> packed = NSDataZip::zlibDeflate(*back);
class NSDataZip {
public:
    using Data = std::vector<std::uint8_t>;
    using Bytes = std::span<const std::uint8_t>;

    // A (location, length) pair; `kNotFound` as the location when there is none.
    struct Range {
        std::size_t location;
        std::size_t length;
        friend bool operator==(const Range&, const Range&) = default;
    };
    static constexpr std::size_t kNotFound = 0x7fffffff;

    // The most an inflation produces: a stream that would expand beyond it is refused, so a few hostile
    // bytes cannot make the game allocate gigabytes.
    static constexpr std::size_t kMaxInflatedBytes = 64u << 20;

    // RFC 4648 base32 without padding. Decoding accepts lower case, refuses any other character ("="
    // included), lengths that end inside a byte (1, 3 or 6 modulo 8) and non-zero spare bits.
    static std::optional<Data> dataWithBase32String(std::string_view text);
    static std::string base32String(Bytes bytes);

    // Empty input comes back empty. Inflation answers nothing for a truncated, corrupt or foreign stream
    // and for one that expands beyond `kMaxInflatedBytes`; `gzipInflate` takes zlib streams as well.
    static std::optional<Data> zlibInflate(Bytes bytes);
    // The same with a lower cap, for data whose size is known to be small.
    static std::optional<Data> zlibInflate(Bytes bytes, std::size_t maxBytes);
    static std::optional<Data> zlibDeflate(Bytes bytes);
    static std::optional<Data> gzipInflate(Bytes bytes);
    static std::optional<Data> gzipDeflate(Bytes bytes);

    // The CRC of zlib and gzip (platform::Crc32); 0 for no bytes.
    static std::uint32_t crc32(Bytes bytes);

    // From `start` to the next zero byte: location `start` and the distance to it, or (`kNotFound`, 0)
    // when `start` is outside the bytes or no zero byte follows.
    static Range rangeOfNullTerminatedBytesFrom(Bytes bytes, int start);

    // Text and data as bytes, for callers holding one or the other.
    static Bytes bytesOf(std::string_view text) {
        return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
    }
};
