#include "engine/core/scene/VLDirectorDisplayLink.h"

#include "platform/core/FrameLoop.h"

#include <SDL.h>
#include <algorithm>

RefPtr<VLDirector> VLDirectorDisplayLink::create() {
    return RefPtr<VLDirectorDisplayLink>::make();
}

VLDirectorDisplayLink::VLDirectorDisplayLink() = default;

// The loop may already be gone; its handlers hold the director weakly and fall silent by themselves.
VLDirectorDisplayLink::~VLDirectorDisplayLink() = default;

void VLDirectorDisplayLink::setRunLoop(platform::FrameLoop* loop) {
    if (_runLoop == loop)
        return;
    // The handlers are installed once per loop, never from inside a frame, so that starting and stopping
    // the animation during a frame cannot replace the handler that is running.
    if (_runLoop) {
        _runLoop->setFrameHandler(nullptr);
        _runLoop->removeEventObserver(_eventObserver);
        _eventObserver = 0;
    }
    _runLoop = loop;
    if (!loop)
        return;
    WeakRef<VLDirectorDisplayLink> self(this);
    loop->setFrameHandler([self](double timestamp) {
        if (VLDirectorDisplayLink* director = self.get())
            director->mainLoop(timestamp);
    });
    _eventObserver = loop->addEventObserver([self](const SDL_Event& event) {
        VLDirectorDisplayLink* director = self.get();
        if (!director || !director->view())
            return;
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_MINIMIZED)
            director->viewDidDisappear();
        else if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_RESTORED)
            director->viewWillAppear();
        director->view()->handleEvent(event);
    });
    if (_displayLink)
        loop->setInterval(_displayLink->duration());
}

void VLDirectorDisplayLink::startAnimation() {
    VLDirectorIOS::startAnimation();
    if (isAnimating())
        return;
    setLastUpdate(Clock::now());
    _displayLink = std::make_unique<VLDisplayLink>(
        VLDisplayLink::frameIntervalForAnimationInterval(animationInterval()));
    if (_runLoop)
        _runLoop->setInterval(_displayLink->duration());
    setAnimating(true);
}

void VLDirectorDisplayLink::stopAnimation() {
    if (!isAnimating())
        return;
    _displayLink.reset();
    setAnimating(false);
}

void VLDirectorDisplayLink::setAnimationInterval(double interval) {
    VLDirectorIOS::setAnimationInterval(interval);
    if (_displayLink) {
        stopAnimation();
        startAnimation();
    }
}

void VLDirectorDisplayLink::mainLoop(double timestamp) {
    if (!_displayLink)
        return;
    _displayLink->setTimestamp(timestamp);
    drawScene();
}

void VLDirectorDisplayLink::calculateDeltaTime() {
    const double now = _displayLink ? _displayLink->timestamp() : _lastDisplayTime;
    if (nextDeltaTimeZero() || !_hasLastDisplayTime) {
        setDeltaTime(0);
        setNextDeltaTimeZero(false);
    } else {
        // A clock that steps back (a new loop, a changed interval) gives a still frame, never a negative
        // step.
        setDeltaTime(static_cast<float>(std::max(0.0, now - _lastDisplayTime)));
    }
    _lastDisplayTime = now;
    _hasLastDisplayTime = true;
    if (displayStats())
        setLastUpdate(Clock::now());
}
