#pragma once

// The transport operations shared by the sources that play something.
class VAAudioTransportProtocol {
public:
    virtual bool play() = 0;
    virtual bool pause() = 0;
    virtual bool stop() = 0;
    virtual bool rewind() = 0;

protected:
    ~VAAudioTransportProtocol() = default;
};
