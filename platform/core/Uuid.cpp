/*
 * Makes a random UUID as upper-case text from 16 bytes of the kernel's randomness, with
 * std::random_device filling in what getrandom() cannot give.
 */
#include "platform/core/Uuid.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <random>
#include <sys/random.h>

namespace platform {

std::string Uuid::generate() {
    std::array<std::uint8_t, 16> bytes{};
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        // May return fewer bytes than asked for; the loop fetches the rest, and an interrupted
        // call is repeated.
        const ssize_t got = ::getrandom(bytes.data() + filled, bytes.size() - filled, 0);
        if (got > 0) {
            filled += static_cast<std::size_t>(got);
        } else if (got < 0 && errno != EINTR) {
            // A kernel without getrandom: the library's own entropy source is the next best thing.
            std::random_device device;
            for (std::size_t i = filled; i < bytes.size(); ++i)
                bytes[i] = static_cast<std::uint8_t>(device());
            break;
        }
    }
    // Six bits are fixed and 122 stay random: 0xAB becomes 0x4B here, and 0xFF becomes 0xBF in
    // byte 8.
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0f) | 0x40); // version 4
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3f) | 0x80); // the RFC 4122 variant
    // Room for 32 digits, 4 hyphens and the terminating null.
    char text[37];
    std::snprintf(text, sizeof text, "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X",
                  bytes[0], bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8],
                  bytes[9], bytes[10], bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
    return text;
}

} // namespace platform
