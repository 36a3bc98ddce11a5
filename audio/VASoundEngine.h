#pragma once

#include "platform/core/RefPtr.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class VASoundSource;
class VABufferLoadRequest;
class VAAsynchBufferLoader;
struct VAPcmData;
namespace platform {
class OperationQueue;
}
typedef struct ALCdevice_struct ALCdevice;
typedef struct ALCcontext_struct ALCcontext;

// Short sounds through OpenAL. Buffers are addressed by small integer ids (the callers' sound ids); the
// 32 sources are divided into numbered groups, and a play takes a source of its group in rotation. A play
// answers the OpenAL source name, or one of the two failure values.
class VASoundEngine : public Ref {
public:
    // No free source in the group, or OpenAL refused to play.
    static constexpr std::uint32_t NoSource = 0xFEEDFAC;
    // Refused: engine off or not working, buffer not loaded, or group blocked.
    static constexpr std::uint32_t Refused = 0xFEEDBAB;
    static constexpr int MaxSources = 32;
    static constexpr int InitialBufferTotal = 64;
    static constexpr int BufferGrowth = 16;

    static constexpr const char* kBadAlContextNotification = "kVAN_BadAlContext";
    static constexpr const char* kAsynchLoadCompleteNotification = "kVAN_AsynchLoadComplete";

    enum class BufferState { Unused = 0, Loaded = 1, Failed = 2 };

    // Where engines made from now on send their mix: the sound card, or a loopback device that renders
    // only when asked (headless capture, and tests that listen to what was mixed).
    enum class Output { DefaultDevice, Loopback };
    static void setOutput(Output output);
    static Output output();
    // Read when an engine starts; the mix runs at 44,100 Hz unless set before.
    static void setMixerSampleRate(float hz);
    static float mixerSampleRate();

    VASoundEngine();
    ~VASoundEngine() override;

    // Redefines the whole group table from the source counts. Refused (old table kept, one log line) when
    // the counts need more sources than exist or one is negative.
    bool defineSourceGroups(const std::vector<int>& sizes);
    bool defineSourceGroups(const int* sizes, int total);

    bool loadBuffer(int bufferId, const std::string& filePath);
    bool loadBufferFromData(int bufferId, const void* data, int format, int sizeInBytes, int frequency);
    bool loadBufferFromData(int bufferId, const VAPcmData* pcm);
    // Loads on a background queue; progress runs 0 to 1 and "kVAN_AsynchLoadComplete" is posted at the end.
    void loadBuffersAsynchronously(const std::vector<RefPtr<VABufferLoadRequest>>& requests);
    // Blocks until the background loads queued so far have finished.
    void waitForAsynchronousLoads();
    bool unloadBuffer(int bufferId);
    bool validateBufferId(int bufferId) const;
    float bufferDurationInSeconds(int bufferId) const;
    int bufferSizeInBytes(int bufferId) const;
    int bufferFrequencyInHertz(int bufferId) const;
    BufferState bufferState(int bufferId) const;
    int bufferTotal() const;

    std::uint32_t playSound(int bufferId, int groupId, float pitch, float pan, float gain, bool loop);
    // A source reserved for the caller until the returned object dies; null when none can be had.
    VASoundSource* soundSourceForSound(int bufferId, int groupId);
    void stopSound(std::uint32_t sourceName);
    void stopSourceGroup(int groupId);
    void stopAllSounds();

    void setSourceGroupNonInterruptible(int groupId, bool nonInterruptible);
    // YES blocks the group (and stops it); NO lets it play again.
    void setSourceGroupEnabled(int groupId, bool enabled);
    bool sourceGroupEnabled(int groupId) const;
    std::uint32_t sourceGroupTotal() const { return static_cast<std::uint32_t>(_sourceGroups.size()); }

    float masterGain() const;
    void setMasterGain(float gain);
    bool mute() const { return _mute; }
    void setMute(bool mute);
    bool enabled() const { return _enabled; }
    void setEnabled(bool enabled);

    bool functioning() const { return _functioning; }
    int lastErrorCode() const { return _lastErrorCode; }
    bool getGainWorks() const { return _getGainWorks; }
    int sourceTotal() const { return _sourceTotal; }
    float asynchLoadProgress() const { return _asynchLoadProgress.load(); }
    void setAsynchLoadProgress(float progress) { _asynchLoadProgress.store(progress); }
    ALCcontext* openALContext() const { return _context; }
    // The OpenAL source name at a source index; 0 past the sources made.
    std::uint32_t sourceNameAtIndex(int index) const;

    // On a loopback engine: mixes the next `frames` stereo frames of 16-bit samples into `out`. False (and
    // silence) on an engine that plays to a device.
    bool renderSamples(std::int16_t* out, int frames);

    // Used by VASoundSource.
    void _lockSource(int sourceIndex, bool lock);
    bool _soundSourceAttachToBuffer(VASoundSource* source, int bufferId);
    void _soundSourcePreRelease(VASoundSource* source);

private:
    struct BufferInfo {
        std::uint32_t bufferId = 0;
        BufferState state = BufferState::Unused;
        int format = 0;
        int sizeInBytes = 0;
        int frequencyInHz = 0;
    };
    struct SourceInfo {
        bool usable = false;
        std::uint32_t sourceId = 0;
        std::uint32_t attachedBufferId = 0;
    };
    struct SourceGroup {
        int startIndex = 0;
        int currentIndex = 0;
        bool groupEnabled = false;
        bool nonInterruptible = false;
        // Source index x 2, plus bit 0 while a VASoundSource holds the source.
        std::vector<int> sourceStatuses;
    };

    [[nodiscard]] bool initOpenAL();
    void generateSources();
    void generateBuffers(int first, int last);
    bool resizeBuffers(int increment);
    void setUpSourceGroups(const std::vector<int>& sizes);
    int sourceIndexForSourceGroup(int groupId);
    bool sourceIsPlaying(int sourceIndex) const;
    void testGetGain();
    bool unloadBufferLocked(int bufferId);

    std::vector<BufferInfo> _buffers;
    std::array<SourceInfo, MaxSources> _sources{};
    std::vector<SourceGroup> _sourceGroups;
    ALCdevice* _device = nullptr;
    ALCcontext* _context = nullptr;
    mutable std::recursive_mutex _mutexBufferLoad;
    std::mutex _asynchLock;
    // Destroyed first in the destructor, which waits for a running load: the loader never outlives us.
    std::unique_ptr<platform::OperationQueue> _loadQueue;
    bool _mute = false;
    bool _enabled = false;
    float _preMuteGain = 1.0f;
    std::atomic<int> _lastErrorCode{0};
    bool _functioning = false;
    std::atomic<float> _asynchLoadProgress{0.0f};
    bool _getGainWorks = false;
    int _sourceTotal = 0;
    bool _loopback = false;
    void (*_renderSamples)(ALCdevice*, void*, int) = nullptr;
};
