#pragma once

#include "engine/core/scene/VLDirectorIOS.h"
#include "engine/core/time/VLDisplayLink.h"

#include <cstdint>
#include <memory>

namespace platform {
class FrameLoop;
}

// The director the game runs: frames come from a display link on the main thread's frame loop, one every
// `frameInterval` screen refreshes, and each frame's time step is the difference of the link's time stamps.
//
//     VLDirector::setDefaultDirector(&VLDirectorDisplayLink::create);
//     auto* director = static_cast<VLDirectorDisplayLink*>(VLDirector::sharedDirector());
//     director->setView(VLGLView::viewWithFrame({{0, 0}, {480, 320}}));
//     platform::FrameLoop loop({1.0 / 60.0, frames});
//     director->setRunLoop(&loop);
//     director->runWithScene(scene);
//     director->startAnimation();
//     loop.run();
class VLDirectorDisplayLink : public VLDirectorIOS {
public:
    // The factory for VLDirector::setDefaultDirector.
    static RefPtr<VLDirector> create();

    VLDirectorDisplayLink();
    ~VLDirectorDisplayLink() override;

    // The loop the display link runs on; it also brings the platform's events to the view. Not owned: the
    // loop must outlive the director or be detached with null.
    void setRunLoop(platform::FrameLoop* loop);
    platform::FrameLoop* runLoop() const { return _runLoop; }

    void startAnimation() override;
    void stopAnimation() override;
    void setAnimationInterval(double interval) override;
    // One display refresh at `timestamp` seconds: draws a frame while animating.
    void mainLoop(double timestamp);

    const VLDisplayLink* displayLink() const { return _displayLink.get(); }

protected:
    void calculateDeltaTime() override;

private:
    std::unique_ptr<VLDisplayLink> _displayLink;
    platform::FrameLoop* _runLoop = nullptr;
    std::uint64_t _eventObserver = 0;
    // Whether a previous frame's time stamp exists: a first stamp of 0 is a real time on a fixed-step loop.
    bool _hasLastDisplayTime = false;
    double _lastDisplayTime = 0;
};
