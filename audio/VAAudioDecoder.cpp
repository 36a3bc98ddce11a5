/*
 * Turns a sound, from disk or from memory, into one block of PCM with its format and sample rate.
 * In decodeFile the extension picks the path: WAV files are read whole and their chunks walked in
 * readWav, other files go through VASoundFile and decodeWhole. The in-memory entry points skip
 * that choice, so their callers make it themselves. Both paths hold the result to MaxDecodedBytes,
 * and no state is kept between calls.
 */
#include "audio/VAAudioDecoder.h"

#include "audio/VASoundFile.h"
#include "platform/core/Log.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>

using platform::Log;

namespace {

// Built byte by byte, so the result does not depend on the host's byte order or on alignment: 0x44
// 0xAC gives 0xAC44, or 44100.
std::uint16_t le16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t le32(const std::uint8_t* p) {
    // Widened before shifting, because a top byte of 0x80 or more shifted by 24 would not fit a
    // signed int.
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

std::optional<VAPcmData> reject(const std::string& name, const char* why) {
    Log::warning("audio: cannot load '%s': %s", name.c_str(), why);
    return std::nullopt;
}

// Gives "wav" for "fx/Boom.WAV" and an empty string for "fx.v2/boom", where the last dot belongs
// to a folder. A name ending in a dot also gives an empty string, which usesWavReader sends to the
// WAV reader.
std::string extensionOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    std::string extension = path.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

// The sub-format of WAVE_FORMAT_EXTENSIBLE that means plain integer PCM.
constexpr std::uint8_t kPcmSubformat[16] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                            0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71};

} // namespace

bool VAAudioDecoder::usesWavReader(const std::string& path) {
    const std::string extension = extensionOf(path);
    return extension.empty() || extension == "wav";
}

std::optional<VAPcmData> VAAudioDecoder::decodeFile(const std::string& path) {
    if (!usesWavReader(path))
        return readConverted(path);
    // Opening at the end makes tellg report the file size, so the limit is checked before any
    // memory is allocated. A failed tellg gives -1, which the size test also turns away.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        return reject(path, "the file cannot be opened");
    const std::streamoff size = in.tellg();
    // A little room above the largest sound for the header and any chunks beside the data.
    if (size < 0 || static_cast<std::uint64_t>(size) > MaxDecodedBytes + (64u << 10))
        return reject(path, "the file is too large for a sound effect");
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), size))
        return reject(path, "the file cannot be read");
    return readWav(bytes, path);
}

// Walks the chunks from byte 12, just after the RIFF header. The format chunk must come before the
// data; if it is repeated, the later one counts. The first data chunk ends the walk, and whatever
// follows it is ignored.
std::optional<VAPcmData> VAAudioDecoder::readWav(std::span<const std::uint8_t> file,
                                                 const std::string& name) {
    if (file.size() < 12)
        return reject(name, "too short for a WAV file");
    if (std::memcmp(file.data(), "RIFX", 4) == 0)
        return reject(name, "big-endian WAV is not supported");
    if (std::memcmp(file.data(), "RIFF", 4) != 0 || std::memcmp(file.data() + 8, "WAVE", 4) != 0)
        return reject(name, "not a RIFF WAVE file");

    bool haveFormat = false;
    unsigned channels = 0, bits = 0, blockAlign = 0;
    std::uint32_t rate = 0;
    std::size_t at = 12;
    // `at` never passes the end of the file, since the step is checked before it is added, so this
    // unsigned subtraction cannot wrap. Fewer than 8 bytes left cannot hold a chunk header.
    while (file.size() - at >= 8) {
        const std::uint8_t* chunk = file.data() + at;
        const std::uint64_t declared = le32(chunk + 4);
        const std::size_t available = file.size() - at - 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (declared < 16 || declared > available)
                return reject(name, "the format chunk is damaged");
            const std::uint8_t* fmt = chunk + 8;
            unsigned tag = le16(fmt);
            channels = le16(fmt + 2);
            rate = le32(fmt + 4);
            blockAlign = le16(fmt + 12);
            bits = le16(fmt + 14);
            if (tag == 0xfffe) {
                // The sub-format sits 24 bytes into the chunk and takes 16, hence the minimum of
                // 40.
                if (declared < 40)
                    return reject(name, "the extensible format chunk is damaged");
                tag = std::memcmp(fmt + 24, kPcmSubformat, 16) == 0 ? 1 : 0;
            }
            if (tag != 1)
                return reject(name, "not linear PCM");
            if (channels < 1 || channels > 2)
                return reject(name, "only mono and stereo are supported");
            if (bits != 8 && bits != 16)
                return reject(name, "only 8-bit and 16-bit samples are supported");
            // 16-bit stereo must say 2 * 16 / 8 = 4. Passing this test also means blockAlign is
            // not zero, which the remainder taken in the data branch relies on.
            if (blockAlign != channels * bits / 8)
                return reject(name, "the block size does not match the sample layout");
            if (rate == 0 || rate > 384000)
                return reject(name, "the sample rate is out of range");
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat)
                return reject(name, "audio data before the format chunk");
            // The header's length is only believed as far as the file goes, and only in whole frames.
            std::uint64_t length = std::min<std::uint64_t>(declared, available);
            // With 1000 bytes declared, 503 present and 4-byte frames, 503 is cut to 500, so a
            // buffer never ends in the middle of a frame.
            length -= length % blockAlign;
            if (length == 0)
                return reject(name, "no audio data");
            if (declared > available && length <= MaxDecodedBytes)
                Log::warning("audio: '%s' is cut short: %llu of its %llu bytes of audio are there; loading "
                             "what there is",
                             name.c_str(), static_cast<unsigned long long>(length),
                             static_cast<unsigned long long>(declared));
            if (length > MaxDecodedBytes)
                return reject(name, "the sound is too long");
            VAPcmData pcm;
            pcm.bytes.assign(chunk + 8, chunk + 8 + length);
            if (bits == 16)
                pcm.format = channels < 2 ? VAPcmData::FormatMono16 : VAPcmData::FormatStereo16;
            else
                pcm.format = channels < 2 ? VAPcmData::FormatMono8 : VAPcmData::FormatStereo8;
            pcm.frequency = static_cast<int>(rate);
            return pcm;
        }
        // Chunks are padded to an even length, so a declared 5 bytes moves on by 8 + 5 + 1 = 14.
        // The 64-bit sum cannot wrap, even for the largest 32-bit length.
        const std::uint64_t step = 8 + declared + (declared & 1);
        if (step > file.size() - at)
            break;
        at += static_cast<std::size_t>(step);
    }
    return reject(name, haveFormat ? "no audio data chunk" : "no format chunk");
}

std::optional<VAPcmData> VAAudioDecoder::readConverted(const std::string& path) {
    auto file = RefPtr<VASoundFile>::make();
    return file->initWithPath(path) ? decodeWhole(*file) : std::nullopt;
}

std::optional<VAPcmData> VAAudioDecoder::readConverted(std::span<const std::uint8_t> bytes,
                                                       const std::string& name) {
    auto file = RefPtr<VASoundFile>::make();
    return file->initWithData(bytes, name) ? decodeWhole(*file) : std::nullopt;
}

std::optional<VAPcmData> VAAudioDecoder::decodeWhole(VASoundFile& file) {
    if (const char* why = file.unplayableReason())
        return reject(file.name(), why);
    // An absurd frame count could wrap this product into a small number, so the test below also
    // limits the frame count by itself.
    const std::uint64_t bytes =
        static_cast<std::uint64_t>(file.frames()) * static_cast<unsigned>(file.channels()) * 2;
    if (file.frames() > static_cast<std::int64_t>(MaxDecodedBytes) || bytes > MaxDecodedBytes)
        return reject(file.name(), "the sound is too long");
    VAPcmData pcm;
    pcm.bytes.assign(static_cast<std::size_t>(bytes), 0);
    const std::int64_t read =
        file.readFrames(reinterpret_cast<std::int16_t*>(pcm.bytes.data()), file.frames());
    if (read <= 0)
        return reject(file.name(), "the audio data cannot be decoded");
    // The buffer was sized from the frame count the file reports; if fewer frames decode, the
    // silent tail is trimmed. 100 stereo frames leave 100 * 2 * 2 = 400 bytes.
    pcm.bytes.resize(static_cast<std::size_t>(read) * static_cast<unsigned>(file.channels()) * 2);
    pcm.format = file.channels() < 2 ? VAPcmData::FormatMono16 : VAPcmData::FormatStereo16;
    pcm.frequency = file.sampleRate();
    return pcm;
}
