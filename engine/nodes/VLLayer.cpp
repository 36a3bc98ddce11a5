/*
 * Ties a node's life cycle to touch and accelerometer input. The enabling setters record what is
 * wanted and act at once only while the layer runs; onEnter() and onEnterTransitionDidFinish()
 * apply what was recorded earlier, and onExit() undoes it.
 */
#include "engine/nodes/VLLayer.h"

#include "engine/core/input/VLTouchDispatcher.h"
#include "engine/core/scene/VLDirector.h"
#include "platform/core/Log.h"

namespace {

VLTouchDispatcher* dispatcher() {
    return VLDirector::sharedDirector()->touchDispatcher();
}

} // namespace

VLLayer* VLLayer::node() {
    auto* layer = newAutoreleased<VLLayer>();
    return layer->init() ? layer : nullptr;
}

bool VLLayer::init() {
    setContentSize(VLDirector::sharedDirector()->winSize());
    setAnchorPoint({0.5f, 0.5f});
    setIgnoreAnchorPointForPosition(true);
    // The fields are written directly, not through the setters, so initialising never touches the
    // dispatcher.
    _touchEnabled = false;
    _touchPriority = 0;
    _touchMode = kVLTouchesAllAtOnce;
    _touchSwallow = true;
    _accelerometerEnabled = false;
    return true;
}

void VLLayer::registerWithTouchDispatcher() {
    // Swallowing is passed on only in one-by-one mode; the all-at-once registration takes just the
    // priority.
    if (_touchMode == kVLTouchesOneByOne)
        dispatcher()->addTargetedDelegate(this, _touchPriority, _touchSwallow);
    else
        dispatcher()->addStandardDelegate(this, _touchPriority);
}

void VLLayer::setTouchEnabled(bool enabled) {
    if (enabled == _touchEnabled)
        return;
    // Stored before the running test, so that onEnter() can register a layer enabled in advance.
    _touchEnabled = enabled;
    if (!isRunning())
        return;
    if (enabled)
        registerWithTouchDispatcher();
    else
        dispatcher()->removeDelegate(this);
}

void VLLayer::reregister() {
    if (!_touchEnabled)
        return;
    // Off and on again, because setTouchEnabled() ignores an unchanged value. Both calls are
    // virtual, so a subclass override sees them; while the layer is not running, the base only
    // flips the flag.
    setTouchEnabled(false);
    setTouchEnabled(true);
}

void VLLayer::setTouchPriority(int priority) {
    if (priority == _touchPriority)
        return;
    _touchPriority = priority;
    reregister();
}

void VLLayer::setTouchMode(int mode) {
    if (mode != kVLTouchesAllAtOnce && mode != kVLTouchesOneByOne) {
        platform::Log::warning("VLLayer: touch mode %d refused (0 all at once, 1 one by one)", mode);
        return;
    }
    if (mode == _touchMode)
        return;
    _touchMode = mode;
    reregister();
}

void VLLayer::setTouchSwallow(bool swallow) {
    if (swallow == _touchSwallow)
        return;
    _touchSwallow = swallow;
    reregister();
}

void VLLayer::setAccelerometerEnabled(bool enabled) {
    if (enabled == _accelerometerEnabled)
        return;
    _accelerometerEnabled = enabled;
    if (isRunning())
        VLAccelerometer::sharedAccelerometer()->setDelegate(enabled ? this : nullptr);
}

void VLLayer::setAccelerometerInterval(float seconds) {
    // Goes straight to the shared accelerometer, so the interval affects whoever receives its
    // readings and is not kept in the layer.
    VLAccelerometer::sharedAccelerometer()->setUpdateInterval(seconds);
}

void VLLayer::onEnter() {
    // Registers directly, since setTouchEnabled(true) would return early with the flag already
    // set.
    if (_touchEnabled)
        registerWithTouchDispatcher();
    VLNode::onEnter();
}

void VLLayer::onEnterTransitionDidFinish() {
    if (_accelerometerEnabled)
        VLAccelerometer::sharedAccelerometer()->setDelegate(this);
    VLNode::onEnterTransitionDidFinish();
}

void VLLayer::onExit() {
    if (_touchEnabled)
        dispatcher()->removeDelegate(this);
    if (_accelerometerEnabled) {
        VLAccelerometer* accelerometer = VLAccelerometer::sharedAccelerometer();
        // Another layer may have taken the readings over meanwhile; only our own hold is let go.
        if (accelerometer->delegate() == this)
            accelerometer->setDelegate(nullptr);
    }
    VLNode::onExit();
}

bool VLLayer::vlTouchBegan(VLTouch*, VLEvent*) {
    return true;
}

void VLLayer::accelerometer(const VLAcceleration&) {}
