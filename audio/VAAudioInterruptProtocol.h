#pragma once

// The switches an interruption (or the player's settings) throws on everything that makes sound.
class VAAudioInterruptProtocol {
public:
    virtual bool mute() const = 0;
    virtual void setMute(bool mute) = 0;
    virtual bool enabled() const = 0;
    virtual void setEnabled(bool enabled) = 0;

protected:
    ~VAAudioInterruptProtocol() = default;
};
