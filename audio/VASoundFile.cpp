/*
 * Decodes sound through libsndfile, either from a path the library opens itself or from a copied
 * byte buffer served by callbacks. Both routes end in open, which picks the stream by _inMemory
 * and records the layout that unplayableReason later judges. readFrames and seek work straight on
 * the handle, so they need a successful open first, and they share its one read position.
 */
#include "audio/VASoundFile.h"

#include "platform/core/Log.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>

using platform::Log;

// libsndfile's virtual stream over the bytes a sound file keeps.
struct VASoundFileIO {
    static VASoundFile& file(void* user) { return *static_cast<VASoundFile*>(user); }

    static sf_count_t length(void* user) { return static_cast<sf_count_t>(file(user)._bytes.size()); }

    // The upper bound is tested by subtraction so that a huge offset cannot overflow the sum. With
    // 100 bytes and the position at 90, an offset of 10 lands on the end and is accepted, while 11
    // returns -1 and leaves the position alone.
    static sf_count_t seek(sf_count_t offset, int whence, void* user) {
        VASoundFile& f = file(user);
        const auto size = static_cast<sf_count_t>(f._bytes.size());
        sf_count_t base = 0;
        if (whence == SEEK_CUR)
            base = f._position;
        else if (whence == SEEK_END)
            base = size;
        else if (whence != SEEK_SET)
            return -1;
        // Outside the bytes is refused, as a file would refuse to go before its start.
        if ((offset > 0 && base > size - offset) || base + offset < 0 || base + offset > size)
            return -1;
        f._position = base + offset;
        return f._position;
    }

    static sf_count_t read(void* out, sf_count_t count, void* user) {
        VASoundFile& f = file(user);
        const auto size = static_cast<sf_count_t>(f._bytes.size());
        // Reads near the end come up short: with 100 bytes and the position at 96, a request for
        // 10 yields 4. A negative count becomes 0.
        const sf_count_t n = std::clamp<sf_count_t>(size - f._position, 0, std::max<sf_count_t>(count, 0));
        if (n > 0)
            std::memcpy(out, f._bytes.data() + f._position, static_cast<std::size_t>(n));
        f._position += n;
        return n;
    }

    static sf_count_t write(const void*, sf_count_t, void*) { return 0; }

    static sf_count_t tell(void* user) { return file(user)._position; }
};

VASoundFile* VASoundFile::soundFileWithPath(const std::string& path) {
    auto* file = newAutoreleased<VASoundFile>();
    return file->initWithPath(path) ? file : nullptr;
}

VASoundFile* VASoundFile::soundFileWithData(std::span<const std::uint8_t> bytes, const std::string& name) {
    auto* file = newAutoreleased<VASoundFile>();
    return file->initWithData(bytes, name) ? file : nullptr;
}

bool VASoundFile::initWithPath(const std::string& path) {
    _path = path;
    return open(path);
}

bool VASoundFile::initWithData(std::span<const std::uint8_t> bytes, const std::string& name) {
    // The copy frees the caller to drop its buffer on return; _inMemory must be set before open,
    // which chooses the stream by it.
    _bytes.assign(bytes.begin(), bytes.end());
    _inMemory = true;
    return open(name);
}

bool VASoundFile::open(const std::string& name) {
    _name = name;
    SF_INFO info{};
    if (_inMemory) {
        SF_VIRTUAL_IO io{&VASoundFileIO::length, &VASoundFileIO::seek, &VASoundFileIO::read,
                         &VASoundFileIO::write, &VASoundFileIO::tell};
        // The callbacks get this object as their user pointer, so it must stay at the same address
        // while the handle is open.
        _file = sf_open_virtual(&io, SFM_READ, &info, this);
    } else {
        _file = sf_open(_path.c_str(), SFM_READ, &info);
    }
    if (!_file) {
        // No handle exists after a failed open, so the null argument asks libsndfile for its
        // global last error.
        Log::warning("audio: cannot open '%s' as sound: %s", name.c_str(), sf_strerror(nullptr));
        return false;
    }
    _channels = info.channels;
    _sampleRate = info.samplerate;
    _frames = info.frames;
    return true;
}

// The handle closes before the members are destroyed, so _bytes still exists if closing calls back
// into the stream.
VASoundFile::~VASoundFile() {
    if (_file)
        sf_close(_file);
}

const char* VASoundFile::unplayableReason() const {
    if (_channels < 1 || _channels > 2)
        return "only mono and stereo are supported";
    if (_sampleRate <= 0 || _sampleRate > 384000)
        return "the sample rate is out of range";
    if (_frames <= 0)
        return "no audio data";
    return nullptr;
}

std::int64_t VASoundFile::readFrames(std::int16_t* out, std::int64_t count) {
    if (count <= 0)
        return 0;
    // Counts are in frames, not samples: 100 stereo frames write 200 values to out.
    const sf_count_t read = sf_readf_short(_file, out, count);
    return read > 0 ? read : 0;
}

bool VASoundFile::seek(std::int64_t frame) {
    return sf_seek(_file, frame, SEEK_SET) >= 0;
}
