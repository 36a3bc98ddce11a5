#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace platform {

// The CRC-32 of zlib, gzip and IEEE 802.3 (reflected polynomial 0xEDB88320, register started at all ones
// and inverted at the end): the checksum the save helpers and the analytics upload share. The tables are
// made by the compiler, so no thread ever sees one half built.
//
//     std::uint32_t crc = platform::Crc32::checksum(bytes);   // 0xCBF43926 for "123456789"; 0 for nothing
class Crc32 {
public:
    using Table = std::array<std::uint32_t, 256>;

    // The byte-at-a-time table: entry n is the register after feeding the byte n into a zero register.
    static constexpr Table kTable = [] {
        Table table{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[n] = c;
        }
        return table;
    }();

    static std::uint32_t checksum(std::span<const std::uint8_t> bytes);
};

} // namespace platform
