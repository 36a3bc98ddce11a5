#pragma once

#include "engine/core/input/VLTouchAllAtOnceDelegate.h"
#include "engine/core/input/VLTouchOneByOneDelegate.h"
#include "engine/core/scene/VLNode.h"
#include "engine/nodes/VLAccelerometer.h"

// A screen-sized container that receives input. It is registered with the director's touch dispatcher
// exactly while it runs with touches enabled, and is the shared accelerometer's delegate while it runs
// (from the end of its entering transition) with the accelerometer enabled; the setters follow the running
// state.
//
// Screens subclass it and override init(), registerWithTouchDispatcher(), setTouchEnabled(), onEnter(),
// onEnterTransitionDidFinish(), onExit(), the touch call-backs and accelerometer().
class VLLayer : public VLNode,
                public VLTouchOneByOneDelegate,
                public VLTouchAllAtOnceDelegate,
                public VLAccelerometerDelegate {
public:
    // touchMode values.
    static constexpr int kVLTouchesAllAtOnce = 0;
    static constexpr int kVLTouchesOneByOne = 1;

    [[nodiscard]] static VLLayer* node();

    // Screen-sized, anchor (0.5, 0.5) ignored for position, touches and accelerometer off.
    [[nodiscard]] virtual bool init();

    virtual void registerWithTouchDispatcher();

    bool isTouchEnabled() const { return _touchEnabled; }
    virtual void setTouchEnabled(bool enabled);
    int touchPriority() const { return _touchPriority; }
    void setTouchPriority(int priority);
    int touchMode() const { return _touchMode; }
    // 0 all touches at once, 1 one at a time; other values are refused with a log line.
    void setTouchMode(int mode);
    bool isTouchSwallow() const { return _touchSwallow; }
    void setTouchSwallow(bool swallow);

    bool isAccelerometerEnabled() const { return _accelerometerEnabled; }
    void setAccelerometerEnabled(bool enabled);
    void setAccelerometerInterval(float seconds);

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;

    // Claims every touch; screens that take touches one at a time override this and the other phases.
    bool vlTouchBegan(VLTouch* touch, VLEvent* event) override;
    unsigned touchPhases() const override { return VLTouchAllPhases; }
    // The base ignores readings.
    void accelerometer(const VLAcceleration& acceleration) override;

    // ---- Older names, kept as forwarders
    [[deprecated("use setTouchEnabled")]] void setIsTouchEnabled(bool enabled) { setTouchEnabled(enabled); }
    [[deprecated("use setAccelerometerEnabled")]] void setIsAccelerometerEnabled(bool enabled) {
        setAccelerometerEnabled(enabled);
    }

private:
    // Renews the registration after a change of how the layer is registered.
    void reregister();

    bool _touchEnabled = false;
    int _touchPriority = 0;
    int _touchMode = kVLTouchesAllAtOnce;
    bool _touchSwallow = true;
    bool _accelerometerEnabled = false;
};
