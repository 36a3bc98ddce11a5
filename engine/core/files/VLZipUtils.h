#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Whole-file readers and the decoders of the engine's data encodings: gzip files, the VLZ container (a
// 16-byte big-endian header, then one zlib stream) and zlib or gzip data in memory. Each fills `out` and
// returns the length; on failure `out` is left empty and the failure value is returned.

using VLByteBuffer = std::vector<std::uint8_t>;

// No decoded resource of this game comes near this; a header or stream that claims more is refused rather
// than allowed to exhaust memory.
constexpr std::size_t kVLMaxInflatedSize = 256u * 1024 * 1024;

// Length, or -1 when the file cannot be opened or read whole.
long vlLoadFileIntoMemory(const std::string& path, VLByteBuffer& out);
// Length, or -1. Reads in requests of 512 KiB, doubling while each request is filled.
long vlInflateGZipFile(const std::string& path, VLByteBuffer& out);
// Length, or -1 on a bad header (magic "VLZ!", compression type 0, version below 3) or bad data.
long vlInflateVLZFile(const std::string& path, VLByteBuffer& out);
long vlInflateVLZData(const std::uint8_t* data, std::size_t size, VLByteBuffer& out);
// Length, or 0 on failure. Accepts zlib and gzip headers. The output starts at `firstOutputSize` bytes and
// doubles whenever it fills, so `out.capacity()` shows the final buffer size.
std::size_t vlInflateMemoryWithHint(const std::uint8_t* in, std::size_t inLength, VLByteBuffer& out,
                                    std::size_t firstOutputSize);
// `vlInflateMemoryWithHint` starting at 256 KiB.
std::size_t vlInflateMemory(const std::uint8_t* in, std::size_t inLength, VLByteBuffer& out);
