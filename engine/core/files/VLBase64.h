#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Base64 of the standard alphabet, as the tile maps and particle files carry it. Characters outside the
// alphabet (line breaks, blanks) are skipped; "=" ends the data.

// Decodes into `buffer` (which must hold textLength * 3 / 4 + 1 bytes); 0 on success, 1 on error.
int vlBase64DecodeInto(const char* text, std::size_t textLength, std::uint8_t* buffer,
                       std::size_t& outLength);
// The decoded length, or 0 with `out` empty on error.
std::size_t vlBase64Decode(const char* text, std::size_t textLength, std::vector<std::uint8_t>& out);
