#pragma once

// The display's frame clock as the director sees it: how many screen refreshes (at 60 Hz) go by per frame,
// and the time stamp of the refresh that fired the latest frame. The frame loop of the platform drives it.
class VLDisplayLink {
public:
    static constexpr double kRefreshRate = 60.0;

    // floor(interval x 60), and never below one refresh: a shorter interval still runs at the screen's rate.
    static int frameIntervalForAnimationInterval(double animationInterval);

    explicit VLDisplayLink(int frameInterval) : _frameInterval(frameInterval < 1 ? 1 : frameInterval) {}

    int frameInterval() const { return _frameInterval; }
    // Seconds between two frames of this link.
    double duration() const { return _frameInterval / kRefreshRate; }
    double timestamp() const { return _timestamp; }
    void setTimestamp(double timestamp) { _timestamp = timestamp; }

private:
    int _frameInterval;
    double _timestamp = 0;
};
