#pragma once

class VALongAudioSource;

// What a long-audio source tells its owner; both calls are optional.
class VALongAudioSourceDelegate {
public:
    virtual void cdAudioSourceDidFinishPlaying(VALongAudioSource*) {}
    virtual void cdAudioSourceFileDidChange(VALongAudioSource*) {}

protected:
    ~VALongAudioSourceDelegate() = default;
};
