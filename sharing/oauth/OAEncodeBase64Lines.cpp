/*
 * Encodes bytes as Base64 broken into lines, in a buffer the caller supplies. The size is worked
 * out and checked first, so the writing loop needs no bounds checks of its own.
 */
#include "sharing/oauth/OAEncodeBase64Lines.h"

namespace {

constexpr std::size_t kLineLength = 72;
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

} // namespace

// 56 bytes make 19 groups, 76 characters, plus one line break: 78. 54 bytes make exactly 72
// characters, and their break brings 74.
std::size_t OABase64LinesLength(std::size_t inputLength) {
    const std::size_t characters = (inputLength + 2) / 3 * 4;
    return characters + characters / kLineLength * 2;
}

bool OAEncodeBase64Lines(std::span<const std::uint8_t> input, std::span<char> output, std::size_t& length) {
    const std::size_t needed = OABase64LinesLength(input.size());
    if (output.size() < needed)
        return false;
    std::size_t at = 0;
    std::size_t onLine = 0;
    const auto put = [&](char c) {
        output[at++] = c;
        if (++onLine == kLineLength) {
            output[at++] = '\r';
            output[at++] = '\n';
            onLine = 0;
        }
    };
    for (std::size_t i = 0; i < input.size(); i += 3) {
        const std::size_t left = input.size() - i;
        // Missing bytes count as zero bits: the single byte 77 gives indexes 19 and 16, then
        // padding, "TQ==".
        const std::uint32_t group = std::uint32_t{input[i]} << 16 |
                                    (left > 1 ? std::uint32_t{input[i + 1]} << 8 : 0) |
                                    (left > 2 ? std::uint32_t{input[i + 2]} : 0);
        put(kAlphabet[group >> 18 & 63]);
        put(kAlphabet[group >> 12 & 63]);
        put(left > 1 ? kAlphabet[group >> 6 & 63] : '=');
        put(left > 2 ? kAlphabet[group & 63] : '=');
    }
    length = at;
    return true;
}
