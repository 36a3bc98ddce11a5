/*
 * Computes the digest keyed by the secret and returns its Base64 text, cut to the length the
 * encoder reports.
 */
#include "sharing/oauth/OAHMAC_SHA1SignatureProvider.h"

#include "platform/core/Digest.h"
#include "sharing/oauth/OAEncodeBase64Lines.h"

#include <array>

std::string OAHMAC_SHA1SignatureProvider::signClearText(std::string_view text,
                                                        std::string_view secret) const {
    const platform::Digest::Sha1 digest = platform::Digest::hmacSha1(secret, text);
    // 20 bytes make 28 characters, short of a line break.
    std::array<char, 32> encoded{};
    std::size_t length = 0;
    // Cannot fail here: the buffer is larger than the text.
    OAEncodeBase64Lines(digest, encoded, length);
    return std::string(encoded.data(), length);
}
