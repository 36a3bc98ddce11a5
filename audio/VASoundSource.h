#pragma once

#include "audio/VAAudioInterruptProtocol.h"
#include "audio/VAAudioTransportProtocol.h"
#include "platform/core/RefPtr.h"

#include <cstdint>

class VASoundEngine;

// A long-lived handle on one OpenAL source that the engine reserved for it: plays of its group never take
// the source while this object lives. Made only by VASoundEngine::soundSourceForSound.
class VASoundSource : public Ref, public VAAudioTransportProtocol, public VAAudioInterruptProtocol {
public:
    VASoundSource(std::uint32_t sourceName, std::uint32_t sourceIndex, VASoundEngine* engine);
    ~VASoundSource() override;

    float pitch();
    void setPitch(float pitch);
    // While muted, the gain given is kept for the unmute and reads back as set.
    float gain();
    void setGain(float gain);
    float pan();
    void setPan(float pan);
    bool looping();
    void setLooping(bool looping);
    bool isPlaying();
    int soundId() const { return _soundId; }
    void setSoundId(int soundId);
    float durationInSeconds() const;
    int lastError() const { return _lastError; }

    bool play() override;
    bool pause() override;
    bool stop() override;
    bool rewind() override;

    bool mute() const override { return _mute; }
    void setMute(bool mute) override;
    bool enabled() const override { return _enabled; }
    void setEnabled(bool enabled) override;

    std::uint32_t sourceName() const { return _sourceId; }
    std::uint32_t sourceIndex() const { return _sourceIndex; }

    // The engine records the buffer a successful attach put on the source.
    void _setSoundIdRecorded(int soundId) { _soundId = soundId; }

private:
    std::uint32_t _sourceId;
    std::uint32_t _sourceIndex;
    // The engine outlives its sources in every use; a weak handle keeps a late release harmless anyway.
    WeakRef<VASoundEngine> _engine;
    int _soundId = -1;
    float _preMuteGain = 1.0f;
    int _lastError = 0;
    bool _enabled = true;
    bool _mute = false;
};
