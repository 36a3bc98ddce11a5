/*
 * Turns lists of GIDs into TMX text for the tests. The path runs from GIDs to little-endian bytes,
 * optionally through zlib or gzip, then to base64 inside a data element, which layer() and map()
 * wrap in turn. Names and bodies are inserted without XML escaping, so tests can pass in raw or
 * broken markup, but must escape text themselves.
 */
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>
#include <zlib.h>

// Builders of small TMX documents for the tile-map tests.
namespace tmxtest {

inline std::string base64(const std::vector<std::uint8_t>& bytes) {
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        // Packs up to three bytes into 24 bits, with zeros for absent ones. A lone byte 1 gives
        // "AQ==".
        const std::uint32_t n = std::uint32_t(bytes[i]) << 16 |
                                (i + 1 < bytes.size() ? std::uint32_t(bytes[i + 1]) << 8 : 0) |
                                (i + 2 < bytes.size() ? bytes[i + 2] : 0);
        out += alphabet[n >> 18 & 63];
        out += alphabet[n >> 12 & 63];
        out += i + 1 < bytes.size() ? alphabet[n >> 6 & 63] : '=';
        out += i + 2 < bytes.size() ? alphabet[n & 63] : '=';
    }
    return out;
}

// Shifting fixes the byte order whatever the host's: 0x80000002 becomes 02 00 00 80.
inline std::vector<std::uint8_t> littleEndian(const std::vector<std::uint32_t>& gids) {
    std::vector<std::uint8_t> bytes;
    for (std::uint32_t gid : gids)
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(std::uint8_t(gid >> shift));
    return bytes;
}

// windowBits 15 gives a zlib stream, 31 a gzip one.
inline std::vector<std::uint8_t> deflate(const std::vector<std::uint8_t>& in, int windowBits) {
    // Zeroing the stream leaves the allocator hooks null, which makes zlib use its defaults.
    z_stream stream{};
    if (deflateInit2(&stream, 9, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2");
    // The buffer is sized for the worst case, so a single Z_FINISH call can write the whole
    // stream.
    std::vector<std::uint8_t> out(deflateBound(&stream, uLong(in.size())) + 32);
    stream.next_in = const_cast<Bytef*>(in.data());
    stream.avail_in = uInt(in.size());
    stream.next_out = out.data();
    stream.avail_out = uInt(out.size());
    ::deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// A data element holding `gids`: compression "" (none), "zlib" or "gzip".
inline std::string data(const std::vector<std::uint32_t>& gids, const std::string& compression = "") {
    std::vector<std::uint8_t> bytes = littleEndian(gids);
    if (compression == "zlib")
        bytes = deflate(bytes, 15);
    else if (compression == "gzip")
        bytes = deflate(bytes, 31);
    const std::string attribute = compression.empty() ? "" : " compression=\"" + compression + "\"";
    // The line breaks and spaces around the text imitate indented files, so the reader has to skip
    // whitespace.
    return "<data encoding=\"base64\"" + attribute + ">\n   " + base64(bytes) + "\n  </data>";
}

inline std::string layer(const std::string& name, int width, int height, const std::string& body,
                         const std::string& extra = "") {
    // `extra` is pasted directly after the height, so it must begin with a space.
    return "<layer name=\"" + name + "\" width=\"" + std::to_string(width) + "\" height=\"" +
           std::to_string(height) + "\"" + extra + ">" + body + "</layer>";
}

inline std::string map(const std::string& body, int width = 4, int height = 2, int tile = 16,
                       const std::string& orientation = "orthogonal") {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map version=\"1.0\" orientation=\"" + orientation +
           "\" width=\"" + std::to_string(width) + "\" height=\"" + std::to_string(height) +
           "\" tilewidth=\"" + std::to_string(tile) + "\" tileheight=\"" + std::to_string(tile) + "\">" +
           body + "</map>\n";
}

} // namespace tmxtest
