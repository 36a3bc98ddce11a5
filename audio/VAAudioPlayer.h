#pragma once

#include "platform/core/RefPtr.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class VASoundFile;

// Plays one long file (the music) by streaming it into an OpenAL source of its own, outside the sound
// engine's source table: the file is decoded with libsndfile a quarter second at a time into a short queue
// of buffers, refilled by pump() once per frame. Nothing is decoded ahead beyond that queue, so a tune of
// any length costs a few kilobytes. The OpenAL context current at creation is the one it plays in.
class VAAudioPlayer : public Ref {
public:
    class Delegate {
    public:
        virtual void audioPlayerDidFinishPlaying(VAAudioPlayer* player, bool successfully) = 0;
        virtual void audioPlayerBeginInterruption(VAAudioPlayer*) {}
        virtual void audioPlayerEndInterruption(VAAudioPlayer*) {}

    protected:
        ~Delegate() = default;
    };

    static constexpr int QueueLength = 4;
    static constexpr int FramesPerBlock = 11025;

    // Opens the file; null with a log line naming it when it cannot be read as audio.
    [[nodiscard]] static VAAudioPlayer* playerWithFile(const std::string& path);
    // A sound file already open (from a path or from memory); null with a log line when the engine cannot
    // play its layout.
    [[nodiscard]] static VAAudioPlayer* playerWithSoundFile(VASoundFile* file);
    explicit VAAudioPlayer(VASoundFile* file);
    ~VAAudioPlayer() override;

    // Makes the OpenAL source and buffers; false without a current OpenAL context.
    bool prepareToPlay();
    bool play();
    void pause();
    // Stops and lets go of the queued audio; the position is kept, as a pause would.
    void stop();
    bool isPlaying() const { return _playing; }

    double currentTime() const;
    void setCurrentTime(double seconds);
    double duration() const;
    float volume() const { return _volume; }
    void setVolume(float volume);
    // 0 plays once, n plays n more times, any negative number loops for ever.
    int numberOfLoops() const { return _numberOfLoops; }
    void setNumberOfLoops(int loops) { _numberOfLoops = loops; }
    void setDelegate(Delegate* delegate) { _delegate = delegate; }

    // Refills the queue and notices the end; the frame loop calls it once per frame.
    void pump();
    // Raised by the platform on an audio interruption; nothing on Linux does, tests may.
    void beginInterruption();
    void endInterruption();

    const std::string& path() const { return _path; }
    std::uint32_t sourceName() const { return _source; }

private:
    // Decodes the next block into the buffer and queues it; false at the end of the last loop.
    bool queueNextBlock(std::uint32_t buffer);
    void dropQueue();
    void seekToFrame(std::int64_t frame);
    std::int64_t frameAt(double seconds) const;

    struct Block {
        std::uint32_t buffer = 0;
        std::int64_t startFrame = 0;
    };

    std::string _path;
    RefPtr<VASoundFile> _file;
    int _channels;
    int _rate;
    std::int64_t _frames;
    std::int64_t _nextFrame = 0;
    int _loopsPlayed = 0;
    int _numberOfLoops = 0;
    float _volume = 1.0f;
    bool _playing = false;
    bool _prepared = false;
    std::uint32_t _source = 0;
    void* _context = nullptr;
    std::array<std::uint32_t, QueueLength> _buffers{};
    // The blocks in the source's queue, oldest first.
    std::array<Block, QueueLength> _queue{};
    int _queueHead = 0;
    int _queueCount = 0;
    std::vector<std::int16_t> _scratch;
    Delegate* _delegate = nullptr;
};
