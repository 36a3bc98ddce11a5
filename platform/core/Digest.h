#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace platform {

// The message digests the service kits need, through libcrypto: SHA-1 (identifier hashes), MD5 (tracked
// values and device identifiers) and HMAC-SHA1 (request signatures). Raw bytes, and lower-case hex where the
// kits send or store a digest as text.
class Digest {
public:
    using Sha1 = std::array<std::uint8_t, 20>;
    using Md5 = std::array<std::uint8_t, 16>;

    static Sha1 sha1(std::span<const std::uint8_t> bytes);
    static Sha1 sha1(std::string_view text);
    static Md5 md5(std::span<const std::uint8_t> bytes);
    static Md5 md5(std::string_view text);
    static Sha1 hmacSha1(std::string_view key, std::string_view message);

    // Loads libcrypto and sets it up without its clean-up at exit, once; false (logged) when it cannot be
    // loaded. The first digest does it; whatever else sets libcrypto up (libcurl) calls it before.
    static bool setUpLibrary();

    static std::string hex(std::span<const std::uint8_t> bytes);
    static std::string sha1Hex(std::string_view text) { return hex(sha1(text)); }
    static std::string md5Hex(std::string_view text) { return hex(md5(text)); }
};

} // namespace platform
