/*
 * Converts byte buffers to and from base32 text and zlib or gzip streams, and offers a checksum
 * and a search for a zero byte. The public compression calls only choose a wrapper format and an
 * output cap; two local helpers run the zlib loops. No state is kept between calls. Malformed text
 * or streams, and input too large for zlib, come back as an empty optional, whereas empty input
 * succeeds with empty data.
 */
#include "app/settings/NSDataZip.h"

#include "platform/core/Crc32.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

namespace {

// The position of a character is its 5-bit value, A to Z being 0 to 25 and 2 to 7 being 26 to 31;
// base32Value is the inverse and must match.
constexpr char kBase32Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";

// The value of a base32 character, or -1; letters in either case.
int base32Value(unsigned char c) {
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a';
    if (c >= '2' && c <= '7')
        return 26 + (c - '2');
    return -1;
}

// zlib reads the wrapper from this number: 15 is the largest window with a zlib header, adding 16
// selects gzip, and adding 32 makes inflate detect either.
constexpr int kZlibWindow = 15;
constexpr int kGzipWindow = 15 + 16;
constexpr int kAutoDetectWindow = 15 + 32;
constexpr std::size_t kDeflateStep = 16384;

// zlib counts input in a uInt, so a larger size would be cut short by the cast to avail_in.
bool fitsZlib(std::size_t size) {
    return size <= std::numeric_limits<uInt>::max();
}

std::optional<NSDataZip::Data> deflateWith(NSDataZip::Bytes bytes, int windowBits) {
    if (bytes.empty())
        return NSDataZip::Data();
    if (!fitsZlib(bytes.size()))
        return std::nullopt;
    z_stream stream{};
    if (deflateInit2(&stream, 9, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return std::nullopt;
    stream.next_in = const_cast<Bytef*>(bytes.data());
    stream.avail_in = static_cast<uInt>(bytes.size());
    NSDataZip::Data out;
    // Each pass finishes into a fresh 16 KiB of room; the first pass that leaves room free is the last.
    do {
        // Before each resize the buffer is exactly full, so total_out marks where the new room
        // starts. For 40000 bytes of output the buffer grows to 16384, 32768 and 49152; the third
        // pass leaves 9152 free and the tail is trimmed.
        out.resize(out.size() + kDeflateStep);
        // Recomputed on every pass because the resize may have moved the buffer.
        stream.next_out = out.data() + stream.total_out;
        stream.avail_out = static_cast<uInt>(kDeflateStep);
        if (deflate(&stream, Z_FINISH) == Z_STREAM_ERROR) {
            deflateEnd(&stream);
            return std::nullopt;
        }
    } while (stream.avail_out == 0);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// The output starts at one and a half times the input and at least doubles whenever it fills, so that a
// stream that expands a thousandfold is copied a handful of times, not thousands; it never grows past the
// cap, and a stream that needs more is refused.
std::optional<NSDataZip::Data> inflateWith(NSDataZip::Bytes bytes, int windowBits, std::size_t cap) {
    if (bytes.empty())
        return NSDataZip::Data();
    if (!fitsZlib(bytes.size()))
        return std::nullopt;
    z_stream stream{};
    if (inflateInit2(&stream, windowBits) != Z_OK)
        return std::nullopt;
    stream.next_in = const_cast<Bytef*>(bytes.data());
    stream.avail_in = static_cast<uInt>(bytes.size());

    // For 1000 bytes of input the buffer starts at 1500, then goes to 3000 and 6000, unless the
    // cap cuts it short.
    const std::size_t step = bytes.size() / 2;
    std::size_t capacity = std::max<std::size_t>(1, std::min(cap, bytes.size() + step));
    NSDataZip::Data out;
    out.reserve(capacity);
    out.resize(capacity);
    int status = Z_OK;
    while (status == Z_OK) {
        std::size_t written = stream.total_out;
        if (written >= out.size() && out.size() < cap) {
            const std::size_t grown = std::min(cap, out.size() + std::max(step, out.size()));
            out.reserve(grown);
            out.resize(grown);
        }
        stream.next_out = out.data() + written;
        stream.avail_out = static_cast<uInt>(out.size() - written);
        // Z_OK means progress was made and the loop goes on. With the output full at the cap, or
        // the input cut off, zlib soon reports that it can make no progress; that ends the loop
        // without Z_STREAM_END, and the result is refused.
        status = inflate(&stream, Z_SYNC_FLUSH);
    }
    const bool ended = status == Z_STREAM_END;
    const std::size_t total = stream.total_out;
    // inflateEnd stands first so that it runs on failure too; with the operands swapped, a broken
    // stream would leak zlib's state.
    if (inflateEnd(&stream) != Z_OK || !ended)
        return std::nullopt;
    out.resize(total);
    return out;
}

} // namespace

// No "=" padding is accepted. A last group of 1, 3 or 6 characters is refused because it would
// leave at least one whole character unused. "MY" gives 10 bits, the byte 0x66 and two zero bits;
// "MZ" leaves a 1 behind and is refused.
std::optional<NSDataZip::Data> NSDataZip::dataWithBase32String(std::string_view text) {
    const std::size_t remainder = text.size() % 8;
    if (remainder == 1 || remainder == 3 || remainder == 6)
        return std::nullopt;
    Data out;
    out.reserve(text.size() * 5 / 8);
    std::uint32_t buffer = 0;
    int bits = 0;
    for (const char ch : text) {
        const int value = base32Value(static_cast<unsigned char>(ch));
        if (value < 0)
            return std::nullopt; // non-ASCII bytes land here too
        buffer = (buffer << 5) | static_cast<std::uint32_t>(value);
        bits += 5;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<std::uint8_t>(buffer >> bits));
            // Keeps just the bits not yet written out, so the buffer stays small and the final
            // test sees only the leftovers.
            buffer &= (1u << bits) - 1;
        }
    }
    if (buffer != 0)
        return std::nullopt; // the last character carries bits past the last byte
    return out;
}

std::string NSDataZip::base32String(Bytes bytes) {
    std::string out;
    // The bit count divided by 5, rounded up: one byte needs 2 characters, five bytes need 8.
    out.reserve((8 * bytes.size() + 4) / 5);
    std::uint32_t buffer = 0;
    int bits = 0;
    for (const std::uint8_t byte : bytes) {
        buffer = (buffer << 8) | byte;
        bits += 8;
        while (bits >= 5) {
            bits -= 5;
            out.push_back(kBase32Alphabet[(buffer >> bits) & 31]);
        }
        buffer &= (1u << bits) - 1;
    }
    // Fills the last character with zero bits on the right: 0x66 gives "M", leaves 110, and that
    // becomes 11000, "Y".
    if (bits > 0)
        out.push_back(kBase32Alphabet[(buffer << (5 - bits)) & 31]);
    return out;
}

std::optional<NSDataZip::Data> NSDataZip::zlibInflate(Bytes bytes) {
    return inflateWith(bytes, kZlibWindow, kMaxInflatedBytes);
}

std::optional<NSDataZip::Data> NSDataZip::zlibInflate(Bytes bytes, std::size_t maxBytes) {
    // A caller can lower the built-in limit but not raise it.
    return inflateWith(bytes, kZlibWindow, std::min(maxBytes, kMaxInflatedBytes));
}

std::optional<NSDataZip::Data> NSDataZip::zlibDeflate(Bytes bytes) {
    return deflateWith(bytes, kZlibWindow);
}

std::optional<NSDataZip::Data> NSDataZip::gzipInflate(Bytes bytes) {
    // Auto-detection means that a zlib stream is accepted here as well as a gzip one.
    return inflateWith(bytes, kAutoDetectWindow, kMaxInflatedBytes);
}

std::optional<NSDataZip::Data> NSDataZip::gzipDeflate(Bytes bytes) {
    return deflateWith(bytes, kGzipWindow);
}

std::uint32_t NSDataZip::crc32(Bytes bytes) {
    return platform::Crc32::checksum(bytes);
}

// The length leaves out the zero itself. In 41 42 00 43, start 0 gives {0, 2}, start 2 gives {2,
// 0}, and start 3 finds nothing, so test the location and not the length for a miss.
NSDataZip::Range NSDataZip::rangeOfNullTerminatedBytesFrom(Bytes bytes, int start) {
    if (start < 0 || static_cast<std::size_t>(start) >= bytes.size())
        return {kNotFound, 0};
    const auto from = bytes.begin() + start;
    const auto zero = std::find(from, bytes.end(), std::uint8_t{0});
    if (zero == bytes.end())
        return {kNotFound, 0};
    return {static_cast<std::size_t>(start), static_cast<std::size_t>(zero - from)};
}
