#include "platform/core/Crc32.h"

namespace platform {

namespace {

// Eight tables, so that eight bytes are folded in with eight independent lookups instead of a chain of
// eight dependent ones: an upload body or a save of several megabytes is checked at memory speed.
constexpr std::array<Crc32::Table, 8> kSlices = [] {
    std::array<Crc32::Table, 8> slices{};
    slices[0] = Crc32::kTable;
    for (std::size_t n = 0; n < 256; ++n)
        for (std::size_t k = 1; k < 8; ++k)
            slices[k][n] = (slices[k - 1][n] >> 8) ^ Crc32::kTable[slices[k - 1][n] & 0xFF];
    return slices;
}();

std::uint32_t littleEndian32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

} // namespace

std::uint32_t Crc32::checksum(std::span<const std::uint8_t> bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    const std::uint8_t* p = bytes.data();
    std::size_t left = bytes.size();
    for (; left >= 8; left -= 8, p += 8) {
        const std::uint32_t low = littleEndian32(p) ^ crc;
        const std::uint32_t high = littleEndian32(p + 4);
        crc = kSlices[7][low & 0xFF] ^ kSlices[6][(low >> 8) & 0xFF] ^ kSlices[5][(low >> 16) & 0xFF] ^
              kSlices[4][low >> 24] ^ kSlices[3][high & 0xFF] ^ kSlices[2][(high >> 8) & 0xFF] ^
              kSlices[1][(high >> 16) & 0xFF] ^ kSlices[0][high >> 24];
    }
    for (; left > 0; --left, ++p)
        crc = kTable[(crc ^ *p) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

} // namespace platform
