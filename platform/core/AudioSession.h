#pragma once

#include <functional>
#include <string>

namespace platform {

// The phone's audio session, which has no counterpart on a Linux desktop: nothing else competes for the
// sound card, a route (the default output) is always there, and no call or alarm interrupts the game. It
// keeps what it is told (category, active) and answers accordingly. Tests can stage other audio, a missing
// route, failing activations and interruptions through the setters below.
class AudioSession {
public:
    enum class Category { Ambient, SoloAmbient, Playback, PlayAndRecord };

    struct Delegate {
        std::function<void()> beginInterruption;
        std::function<void()> endInterruption;
    };

    bool setCategory(Category category);
    Category category() const { return _category; }
    bool setActive(bool active);
    bool active() const { return _active; }

    // The "othr" property: whether other audio plays on the device.
    bool otherAudioIsPlaying() const { return _otherAudioPlaying; }
    // The "rout" property: the name of the output route; empty when there is none.
    const std::string& audioRoute() const { return _route; }

    void setDelegate(Delegate delegate) { _delegate = std::move(delegate); }

    void setOtherAudioPlaying(bool playing) { _otherAudioPlaying = playing; }
    void setAudioRoute(std::string route) { _route = std::move(route); }
    // The next `count` activations fail, as a session still held by a phone call would.
    void failNextActivations(int count) { _failingActivations = count; }
    // Raises the interruption events on the delegate, as the system would.
    void beginInterruption();
    void endInterruption();

    static const char* categoryName(Category category);

private:
    Category _category = Category::SoloAmbient;
    bool _active = false;
    bool _otherAudioPlaying = false;
    std::string _route = "Speaker";
    int _failingActivations = 0;
    Delegate _delegate;
};

} // namespace platform
