/*
 * Hashes through the platform's digest; an absent text becomes an empty view.
 */
#include "betatest/BKCrypto.h"

#include "platform/core/Digest.h"

std::string BKCrypto::sha1(std::optional<std::string_view> text) {
    return platform::Digest::sha1Hex(text.value_or(std::string_view()));
}
