#pragma once

#include "platform/core/RefPtr.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

typedef struct sf_private_tag SNDFILE;

// A sound file open for decoding with libsndfile, read from a path or from bytes in memory (which it keeps).
// The effect decoder reads it whole; the music player streams it.
class VASoundFile : public Ref {
public:
    // Null, with a log line naming the file and libsndfile's reason, when it cannot be opened as sound.
    [[nodiscard]] static VASoundFile* soundFileWithPath(const std::string& path);
    // `name` is for log lines only.
    [[nodiscard]] static VASoundFile* soundFileWithData(std::span<const std::uint8_t> bytes,
                                                        const std::string& name);
    VASoundFile() = default;
    ~VASoundFile() override;
    // The factories' work, for callers without an autorelease pool (loading threads).
    [[nodiscard]] bool initWithPath(const std::string& path);
    [[nodiscard]] bool initWithData(std::span<const std::uint8_t> bytes, const std::string& name);

    const std::string& name() const { return _name; }
    int channels() const { return _channels; }
    int sampleRate() const { return _sampleRate; }
    std::int64_t frames() const { return _frames; }
    // Why the engine cannot play this layout (it takes one or two channels at a sane rate, and some
    // frames); null when it can.
    const char* unplayableReason() const;

    // Interleaved 16-bit frames into `out` (room for `count` frames); the number read, 0 at the end or on
    // an error.
    std::int64_t readFrames(std::int16_t* out, std::int64_t count);
    // False when the stream cannot seek there.
    bool seek(std::int64_t frame);

private:
    bool open(const std::string& name);

    std::string _name;
    std::string _path;
    SNDFILE* _file = nullptr;
    int _channels = 0;
    int _sampleRate = 0;
    std::int64_t _frames = 0;
    // In memory: the bytes and the read position of the virtual stream.
    std::vector<std::uint8_t> _bytes;
    std::int64_t _position = 0;
    bool _inMemory = false;

    friend struct VASoundFileIO;
};
