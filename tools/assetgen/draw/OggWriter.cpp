/*
 * Encodes 16-bit samples as an Ogg Vorbis stream without touching the disk. The encode method
 * checks the sample layout, then gives libsndfile five callbacks that treat a growing byte vector
 * as a file. Once the encoder is closed and the stream is complete, it is walked page by page to
 * set a fixed serial number and recompute each checksum. That pass has to come last, because
 * closing the encoder can still write pages.
 */
#include "tools/assetgen/draw/OggWriter.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

namespace assetgen {

namespace {

// A growing byte vector behind libsndfile's virtual file interface.
struct MemoryFile {
    std::vector<std::uint8_t> bytes;
    sf_count_t position = 0;
};

sf_count_t length(void* user) {
    return static_cast<sf_count_t>(static_cast<MemoryFile*>(user)->bytes.size());
}

sf_count_t seek(sf_count_t offset, int whence, void* user) {
    auto* file = static_cast<MemoryFile*>(user);
    sf_count_t base = 0;
    if (whence == SEEK_CUR)
        base = file->position;
    else if (whence == SEEK_END)
        base = static_cast<sf_count_t>(file->bytes.size());
    // A target before the start is pulled up to 0. One past the end is kept, and the next write
    // fills the gap with zeros when it resizes.
    file->position = std::max<sf_count_t>(0, base + offset);
    return file->position;
}

sf_count_t read(void* out, sf_count_t count, void* user) {
    auto* file = static_cast<MemoryFile*>(user);
    const auto size = static_cast<sf_count_t>(file->bytes.size());
    // With 100 bytes, position 90 and a count of 32 this gives 10. A position past the end gives a
    // negative difference, clamped to 0.
    const sf_count_t n = std::clamp<sf_count_t>(size - file->position, 0, count);
    std::memcpy(out, file->bytes.data() + file->position, static_cast<std::size_t>(n));
    file->position += n;
    return n;
}

sf_count_t write(const void* in, sf_count_t count, void* user) {
    auto* file = static_cast<MemoryFile*>(user);
    const auto end = static_cast<std::size_t>(file->position + count);
    // The vector only grows, so going back to overwrite earlier bytes does not cut off what
    // follows them.
    if (end > file->bytes.size())
        file->bytes.resize(end);
    std::memcpy(file->bytes.data() + file->position, in, static_cast<std::size_t>(count));
    file->position += count;
    return count;
}

sf_count_t tell(void* user) {
    return static_cast<MemoryFile*>(user)->position;
}

// Ogg's checksum takes the high bit first, starts at 0 and has no final inversion, so zlib's crc32
// cannot stand in for it.
std::uint32_t oggCrc(const std::uint8_t* data, std::size_t size) {
    std::uint32_t crc = 0;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= static_cast<std::uint32_t>(data[i]) << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04c11db7u : crc << 1;
    }
    return crc;
}

// libsndfile gives each stream a random serial number; a fixed one keeps the bundle the same bytes on every
// run. Each page carries the serial and a checksum over itself, so both are rewritten.
void fixSerialNumber(std::vector<std::uint8_t>& ogg) {
    constexpr std::uint32_t serial = 0x574b4c31; // "WKL1"
    std::size_t at = 0;
    while (at + 27 <= ogg.size() && std::memcmp(&ogg[at], "OggS", 4) == 0) {
        const std::size_t segments = ogg[at + 26];
        if (at + 27 + segments > ogg.size())
            break;
        // A page is a 27-byte header, a table of segment lengths and the segments. Two segments of
        // 255 and 10 bytes make 27 + 2 + 265 = 294.
        std::size_t length = 27 + segments;
        for (std::size_t i = 0; i < segments; ++i)
            length += ogg[at + 27 + i];
        if (at + length > ogg.size())
            break;
        // The serial sits at bytes 14 to 17, low byte first. The checksum at 22 to 25 must be zero
        // while it is computed.
        for (int i = 0; i < 4; ++i) {
            ogg[at + 14 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(serial >> (8 * i));
            ogg[at + 22 + static_cast<std::size_t>(i)] = 0;
        }
        const std::uint32_t crc = oggCrc(&ogg[at], length);
        for (int i = 0; i < 4; ++i)
            ogg[at + 22 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(crc >> (8 * i));
        at += length;
    }
}

} // namespace

std::vector<std::uint8_t> OggWriter::encode(std::span<const std::int16_t> samples, int channels, int rate,
                                            double quality) {
    // The channel range is tested first, so the modulo cannot divide by zero.
    if (channels < 1 || channels > 2 || rate <= 0 || samples.size() % static_cast<std::size_t>(channels) != 0)
        throw std::invalid_argument("Ogg wants whole frames of 1 or 2 channels at a positive rate");
    // libsndfile keeps a pointer to this object, so it must outlive the handle.
    MemoryFile memory;
    SF_VIRTUAL_IO io{length, seek, read, write, tell};
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    SNDFILE* file = sf_open_virtual(&io, SFM_WRITE, &info, &memory);
    if (!file)
        throw std::runtime_error(std::string("the Vorbis encoder cannot start: ") + sf_strerror(nullptr));
    double q = std::clamp(quality, 0.0, 1.0);
    sf_command(file, SFC_SET_VBR_ENCODING_QUALITY, &q, sizeof(q));
    const auto frames = static_cast<sf_count_t>(samples.size() / static_cast<std::size_t>(channels));
    const sf_count_t written = sf_writef_short(file, samples.data(), frames);
    // Closing before the count is checked releases the handle on the failure path too.
    sf_close(file);
    if (written != frames)
        throw std::runtime_error("the Vorbis encoder stopped early");
    fixSerialNumber(memory.bytes);
    // A member is not moved implicitly on return; without std::move the whole stream would be
    // copied.
    return std::move(memory.bytes);
}

} // namespace assetgen
