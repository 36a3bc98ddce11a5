#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// The characters Base64 (RFC 4648, "=" padding) makes of `inputLength` bytes, with the "\r\n" that follows
// every full line of 72 characters.
std::size_t OABase64LinesLength(std::size_t inputLength);

// Writes the Base64 text of `input` into `output`, "\r\n" after every 72 characters (after the last group
// too when it ends a line), without a terminator, and sets `length` to the characters written. False, with
// nothing written and `length` untouched, when `output` is shorter than that.
bool OAEncodeBase64Lines(std::span<const std::uint8_t> input, std::span<char> output, std::size_t& length);
