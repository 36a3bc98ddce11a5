/*
 * Reads whole files and decodes compressed data into a caller's byte vector, with zlib doing the
 * inflating. The VLZ file path first loads the raw file and then hands its bytes to the in-memory
 * VLZ decoder, while the gzip reader and the memory inflater grow their buffers as output arrives.
 * Output sizes are checked against one shared ceiling before the buffer grows. The functions keep
 * no state between calls.
 */
#include "engine/core/files/VLZipUtils.h"

#include <cstdio>
#include <memory>
#include <zlib.h>

namespace {

struct FileCloser {
    // unique_ptr skips its deleter for a null pointer, so a failed open never reaches fclose.
    void operator()(std::FILE* f) const { std::fclose(f); }
};

struct GzCloser {
    void operator()(gzFile_s* f) const { gzclose(f); }
};

std::uint32_t readBigEndian32(const std::uint8_t* p) {
    // Each byte is widened before the shift: as a plain int, a first byte of 0x80 or more shifted
    // by 24 would run into the sign bit. Bytes 00 01 00 02 give 65538.
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

std::uint16_t readBigEndian16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}

} // namespace

// The size comes from seeking to the end and asking for the position. An empty file is a success
// with length 0, so callers must test for a negative result, not for zero.
long vlLoadFileIntoMemory(const std::string& path, VLByteBuffer& out) {
    out.clear();
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file || std::fseek(file.get(), 0, SEEK_END) != 0)
        return -1;
    const long length = std::ftell(file.get());
    if (length < 0 || std::fseek(file.get(), 0, SEEK_SET) != 0)
        return -1;
    out.resize(static_cast<std::size_t>(length));
    if (std::fread(out.data(), 1, out.size(), file.get()) != out.size()) {
        out.clear();
        return -1;
    }
    return length;
}

long vlInflateGZipFile(const std::string& path, VLByteBuffer& out) {
    out.clear();
    std::unique_ptr<gzFile_s, GzCloser> file(gzopen(path.c_str(), "rb"));
    if (!file)
        return -1;
    std::size_t request = 512 * 1024;
    std::size_t total = 0;
    out.resize(request);
    for (;;) {
        // Writes behind what is already decoded. The buffer always holds total + request bytes
        // here, so a full read fits exactly.
        const int read = gzread(file.get(), out.data() + total, static_cast<unsigned>(request));
        if (read < 0) {
            out.clear();
            return -1;
        }
        total += static_cast<std::size_t>(read);
        // A short read means the data ended or broke off; the gzerror check after the loop tells
        // which.
        if (static_cast<std::size_t>(read) < request)
            break;
        // A stream that keeps filling every request past any sane size is refused, not followed.
        if (total + 2 * request > kVLMaxInflatedSize) {
            out.clear();
            return -1;
        }
        // Requests run 512 KiB, 1 MiB, 2 MiB, so after two full reads total is 1.5 MiB and the
        // buffer grows to 3.5 MiB.
        request *= 2;
        out.resize(total + request);
    }
    // gzread hands out what a truncated file held and only notes the early end as an error.
    int status = Z_OK;
    gzerror(file.get(), &status);
    if (status != Z_OK && status != Z_STREAM_END) {
        out.clear();
        return -1;
    }
    out.resize(total);
    return static_cast<long>(total);
}

long vlInflateVLZData(const std::uint8_t* data, std::size_t size, VLByteBuffer& out) {
    out.clear();
    constexpr std::size_t kHeaderSize = 16;
    // The size test comes first so that no header byte is read from a shorter buffer.
    if (size < kHeaderSize || data[0] != 'V' || data[1] != 'L' || data[2] != 'Z' || data[3] != '!')
        return -1;
    const std::uint16_t type = readBigEndian16(data + 4);
    const std::uint16_t version = readBigEndian16(data + 6);
    const std::uint32_t length = readBigEndian32(data + 12);
    // Deflate cannot expand by more than about 1032 to 1: a length beyond that is a lie, refused before the
    // allocation it asks for.
    const std::size_t bodySize = size - kHeaderSize;
    // A 10-byte body, for example, may claim at most 10 * 1032 + 64 = 10384 bytes.
    if (type != 0 || version >= 3 || length > kVLMaxInflatedSize || length > bodySize * 1032 + 64)
        return -1;
    out.resize(length);
    // Goes in as the room available and comes back as the bytes written. A stream shorter than the
    // header claims still returns Z_OK, hence the comparison with length.
    uLongf produced = length;
    if (uncompress(out.data(), &produced, data + kHeaderSize, static_cast<uLong>(size - kHeaderSize)) !=
            Z_OK ||
        produced != length) {
        out.clear();
        return -1;
    }
    return static_cast<long>(length);
}

long vlInflateVLZFile(const std::string& path, VLByteBuffer& out) {
    VLByteBuffer file;
    if (vlLoadFileIntoMemory(path, file) < 0) {
        out.clear();
        return -1;
    }
    return vlInflateVLZData(file.data(), file.size(), out);
}

// Inflates into a local buffer and swaps it into the result only once the stream has ended
// properly, so a failure at any point leaves the output empty.
std::size_t vlInflateMemoryWithHint(const std::uint8_t* in, std::size_t inLength, VLByteBuffer& out,
                                    std::size_t firstOutputSize) {
    out.clear();
    if (!in || firstOutputSize == 0)
        return 0;
    VLByteBuffer buffer;
    // Reserving first keeps the capacity at the requested size, which callers can observe.
    buffer.reserve(firstOutputSize);
    buffer.resize(firstOutputSize);

    z_stream stream{};
    stream.next_in = const_cast<Bytef*>(in);
    stream.avail_in = static_cast<uInt>(inLength);
    stream.next_out = buffer.data();
    stream.avail_out = static_cast<uInt>(buffer.size());
    // 15 window bits plus 32: zlib or gzip, detected from the header.
    if (inflateInit2(&stream, 15 + 32) != Z_OK)
        return 0;

    bool ok = false;
    for (;;) {
        const int status = inflate(&stream, Z_NO_FLUSH);
        if (status == Z_STREAM_END) {
            ok = true;
            break;
        }
        if (status == Z_NEED_DICT || status == Z_DATA_ERROR || status == Z_MEM_ERROR ||
            status == Z_STREAM_ERROR)
            break;
        // With room left in the output, no progress means the input ended before the stream did: growing
        // the buffer would never help.
        if (stream.avail_out != 0)
            break;
        // The output is full here, so the buffer size equals the bytes produced so far.
        const std::size_t produced = buffer.size();
        if (produced * 2 > kVLMaxInflatedSize)
            break;
        // Doubling exactly, so that the buffer sizes are the documented 256, 512, 1024 KiB ...
        VLByteBuffer grown;
        grown.reserve(produced * 2);
        grown.assign(buffer.begin(), buffer.end());
        grown.resize(produced * 2);
        buffer.swap(grown);
        // Only the output side is reset, since the stream keeps its own input position. Growing
        // from 256 to 512 KiB resumes writing at offset 256 KiB with 256 KiB free.
        stream.next_out = buffer.data() + produced;
        stream.avail_out = static_cast<uInt>(buffer.size() - produced);
    }
    const std::size_t length = stream.total_out;
    inflateEnd(&stream);
    if (!ok)
        return 0;
    // Shrinking changes the size but not the capacity, and the swap passes both on.
    buffer.resize(length);
    out.swap(buffer);
    return length;
}

std::size_t vlInflateMemory(const std::uint8_t* in, std::size_t inLength, VLByteBuffer& out) {
    return vlInflateMemoryWithHint(in, inLength, out, 256 * 1024);
}
