#include "platform/core/Digest.h"

#include "platform/core/SharedLibrary.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <cstdlib>

namespace platform {
namespace {

// libcrypto, four megabytes of code and relocations, is loaded with the first digest (the services', after
// "Touch to Start"), not with the program.
struct CryptoCalls {
    decltype(&EVP_Digest) digest = nullptr;
    decltype(&EVP_sha1) sha1 = nullptr;
    decltype(&EVP_md5) md5 = nullptr;
    decltype(&HMAC) hmac = nullptr;
};

// Loaded and set up once; null (logged) when libcrypto cannot be had.
const CryptoCalls* loadedCrypto() {
    static const CryptoCalls* const loaded = []() -> const CryptoCalls* {
        static SharedLibrary library(WAKELOOP_CRYPTO_LIBRARY, "no digest can be computed");
        static CryptoCalls calls;
        library.bind(calls.digest, "EVP_Digest");
        library.bind(calls.sha1, "EVP_sha1");
        library.bind(calls.md5, "EVP_md5");
        library.bind(calls.hmac, "HMAC");
        decltype(&OPENSSL_init_crypto) setUp = nullptr;
        library.bind(setUp, "OPENSSL_init_crypto");
        // Set up without the clean-up libcrypto would otherwise register to run at exit: an exit handler
        // runs before the destructors of what was made earlier, and would tear the library down under a
        // worker still digesting then. Only the process's first set-up decides it, so ours comes before
        // libcurl's, which asks for the clean-up (see setUpLibrary).
        return library.complete() && setUp(OPENSSL_INIT_NO_ATEXIT, nullptr) == 1 ? &calls : nullptr;
    }();
    return loaded;
}

// A digest cannot fail: without libcrypto (logged) the process ends rather than hand out a wrong one.
const CryptoCalls& crypto() {
    const CryptoCalls* loaded = loadedCrypto();
    if (!loaded)
        std::abort();
    return *loaded;
}

template <std::size_t N>
std::array<std::uint8_t, N> digest(const EVP_MD* type, const void* data, std::size_t size) {
    std::array<std::uint8_t, N> out{};
    unsigned length = 0;
    // Fails only when libcrypto itself is broken (no default provider): no digest is better than a wrong one.
    if (crypto().digest(data, size, out.data(), &length, type, nullptr) != 1 || length != N)
        std::abort();
    return out;
}

} // namespace

bool Digest::setUpLibrary() {
    return loadedCrypto() != nullptr;
}

Digest::Sha1 Digest::sha1(std::span<const std::uint8_t> bytes) {
    return digest<20>(crypto().sha1(), bytes.data(), bytes.size());
}

Digest::Sha1 Digest::sha1(std::string_view text) {
    return digest<20>(crypto().sha1(), text.data(), text.size());
}

Digest::Md5 Digest::md5(std::span<const std::uint8_t> bytes) {
    return digest<16>(crypto().md5(), bytes.data(), bytes.size());
}

Digest::Md5 Digest::md5(std::string_view text) {
    return digest<16>(crypto().md5(), text.data(), text.size());
}

Digest::Sha1 Digest::hmacSha1(std::string_view key, std::string_view message) {
    Sha1 out{};
    unsigned length = 0;
    // HMAC() wants a non-null key pointer even for an empty key.
    static const char empty = 0;
    if (!crypto().hmac(crypto().sha1(), key.empty() ? &empty : key.data(), static_cast<int>(key.size()),
                       reinterpret_cast<const unsigned char*>(message.data()), message.size(), out.data(),
                       &length) ||
        length != out.size())
        std::abort();
    return out;
}

std::string Digest::hex(std::span<const std::uint8_t> bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const std::uint8_t byte : bytes) {
        out += kDigits[byte >> 4];
        out += kDigits[byte & 15];
    }
    return out;
}

} // namespace platform
