/*
 * Decodes Base64 text through a reverse lookup table built at compile time. Characters collect in
 * a 24-bit group that is written as three bytes whenever four have arrived, and a shorter last
 * group is finished after the loop. The vector version sizes the buffer, calls the raw decoder and
 * trims the result.
 */
#include "engine/core/files/VLBase64.h"

#include "platform/core/Log.h"

#include <array>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<std::int8_t, 256> reverseTable() {
    std::array<std::int8_t, 256> table{};
    // Zero is the value of 'A', so -1 marks the characters to skip.
    for (auto& entry : table)
        entry = -1;
    for (int i = 0; i < 64; ++i)
        table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
    return table;
}

constexpr std::array<std::int8_t, 256> kReverse = reverseTable();

} // namespace

int vlBase64DecodeInto(const char* text, std::size_t textLength, std::uint8_t* buffer,
                       std::size_t& outLength) {
    outLength = 0;
    std::uint32_t group = 0;
    int pending = 0;
    for (std::size_t i = 0; i < textLength; ++i) {
        const char c = text[i];
        if (c == '=')
            break;
        // The cast keeps bytes above 127 from becoming negative indices where char is signed.
        const int value = kReverse[static_cast<unsigned char>(c)];
        if (value < 0)
            continue;
        group = (group << 6) | static_cast<std::uint32_t>(value);
        if (++pending == 4) {
            buffer[outLength++] = static_cast<std::uint8_t>(group >> 16);
            buffer[outLength++] = static_cast<std::uint8_t>(group >> 8);
            buffer[outLength++] = static_cast<std::uint8_t>(group);
            group = 0;
            pending = 0;
        }
    }
    // Text may end after its last characters with or without the "=" padding: both decode the same.
    // One lone character cannot make a byte.
    switch (pending) {
    // Three characters carry 18 bits: two bytes, with the lowest two bits dropped.
    case 3:
        buffer[outLength++] = static_cast<std::uint8_t>(group >> 10);
        buffer[outLength++] = static_cast<std::uint8_t>(group >> 2);
        break;
    // Two characters carry 12 bits, of which the top eight make the byte.
    case 2:
        buffer[outLength++] = static_cast<std::uint8_t>(group >> 4);
        break;
    case 1:
        platform::Log::warning("base64Decode: encoding incomplete: at least 2 bits missing");
        return 1;
    default:
        break;
    }
    return 0;
}

std::size_t vlBase64Decode(const char* text, std::size_t textLength, std::vector<std::uint8_t>& out) {
    // Skipped characters and padding only make the result shorter, so this size is an upper bound:
    // 8 characters reserve 7 bytes and yield at most 6.
    out.assign(textLength * 3 / 4 + 1, 0);
    std::size_t length = 0;
    if (!text || vlBase64DecodeInto(text, textLength, out.data(), length) != 0) {
        platform::Log::warning("Base64Utils: error decoding");
        out.clear();
        return 0;
    }
    out.resize(length);
    return length;
}
