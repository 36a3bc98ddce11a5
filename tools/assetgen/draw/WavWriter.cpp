/*
 * Builds a WAV file in memory: encode checks its input, writes a 44-byte header with sizes worked
 * out from the sample count, then appends the samples. Numbers pass through put16, low byte first,
 * and put32 splits its value into two such halves, so the result does not depend on the host's
 * byte order.
 */
#include "tools/assetgen/draw/WavWriter.h"

#include <stdexcept>

namespace assetgen {

namespace {

void put16(std::vector<std::uint8_t>& out, unsigned value) {
    out.push_back(static_cast<std::uint8_t>(value & 0xff));
    out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xff));
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    put16(out, value & 0xffff);
    put16(out, value >> 16);
}

void putTag(std::vector<std::uint8_t>& out, const char* tag) {
    out.insert(out.end(), tag, tag + 4);
}

} // namespace

std::vector<std::uint8_t> WavWriter::encode(std::span<const std::int16_t> samples, int channels, int rate) {
    // The channel range is tested first, so the remainder never divides by zero. Empty input
    // passes and gives a bare header.
    if (channels < 1 || channels > 2 || rate <= 0 || samples.size() % static_cast<std::size_t>(channels) != 0)
        throw std::invalid_argument("WAV wants whole frames of 1 or 2 channels at a positive rate");
    const std::uint64_t dataBytes = samples.size() * 2;
    if (dataBytes > 0x7fff0000u)
        throw std::invalid_argument("WAV data too long");
    std::vector<std::uint8_t> out;
    out.reserve(44 + dataBytes);
    putTag(out, "RIFF");
    // Counts what follows this field: 44 header bytes less the 8 of the tag and the size itself,
    // plus the samples.
    put32(out, static_cast<std::uint32_t>(36 + dataBytes));
    putTag(out, "WAVE");
    putTag(out, "fmt ");
    put32(out, 16);
    put16(out, 1);
    put16(out, static_cast<unsigned>(channels));
    put32(out, static_cast<std::uint32_t>(rate));
    put32(out, static_cast<std::uint32_t>(rate * channels * 2));
    put16(out, static_cast<unsigned>(channels * 2));
    put16(out, 16);
    putTag(out, "data");
    put32(out, static_cast<std::uint32_t>(dataBytes));
    for (std::int16_t sample : samples)
        put16(out, static_cast<std::uint16_t>(sample));
    return out;
}

} // namespace assetgen
