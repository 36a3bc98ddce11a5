/*
 * Drives one named float property of a target from a start value to an end value. Starting the
 * action works out the difference and probes the key through setValue, which also applies the
 * start value; the result decides whether update does anything. Copies and reversed actions carry
 * the settings but not this state, so they must be started before they can change a target.
 */
#include "engine/nodes/VLActionTween.h"

#include "engine/core/scene/VLNode.h"
#include "engine/core/scene/VLRGBAProtocol.h"
#include "engine/nodes/VLProgressTimer.h"
#include "platform/core/Log.h"

#include <cmath>

VLActionTween* VLActionTween::actionWithDuration(float duration, const std::string& key, float from,
                                                 float to) {
    return newAutoreleased<VLActionTween>(duration, key, from, to);
}

RefPtr<VLAction> VLActionTween::copy() const {
    return RefPtr<VLActionTween>::make(duration(), _key, _from, _to);
}

void VLActionTween::startWithTarget(Ref* target) {
    VLActionInterval::startWithTarget(target);
    _delta = _to - _from;
    // Probe the key once with the start value, so that a wrong key is reported here and not every frame.
    _known = target && setValue(target, _key, _from);
    if (target && !_known)
        platform::Log::warning("VLActionTween: the target has no float property \"%s\"", _key.c_str());
}

// Counts back from the end value, so t = 1 gives exactly _to with no rounding left over. From 10
// to 30 the difference is 20, and t = 0.25 gives 30 - 20 * 0.75 = 15.
void VLActionTween::update(float t) {
    if (_known)
        setValue(this->target(), _key, _to - _delta * (1 - t));
}

VLActionTween* VLActionTween::reverse() const {
    return newAutoreleased<VLActionTween>(duration(), _key, _to, _from);
}

bool VLActionTween::setValue(Ref* object, const std::string& key, float value) {
    if (!object)
        return false;
    // The object's own answer goes first, so it can take over a built-in name such as "scale"; a
    // refusal falls through to the cases below.
    if (auto* coding = dynamic_cast<VLKeyValueCoding*>(object))
        if (coding->setFloatValueForKey(key, value))
            return true;
    if (key == "percentage")
        if (auto* timer = dynamic_cast<VLProgressTimer*>(object)) {
            timer->setPercentage(value);
            return true;
        }
    if (key == "opacity")
        if (auto* rgba = dynamic_cast<VLRGBAProtocol*>(object)) {
            // Limited before the narrowing cast, which would turn 300 into 44. 127.5 rounds to
            // 128, and NaN becomes 0 because fmax returns its other argument.
            rgba->setOpacity(
                static_cast<std::uint8_t>(std::lround(std::fmin(std::fmax(value, 0.0f), 255.0f))));
            return true;
        }
    auto* node = dynamic_cast<VLNode*>(object);
    if (!node)
        return false;
    // The position keys read the other coordinate back on each call, so an X and a Y tween can run
    // on one node together.
    if (key == "scale")
        node->setScale(value);
    else if (key == "scaleX")
        node->setScaleX(value);
    else if (key == "scaleY")
        node->setScaleY(value);
    else if (key == "rotation")
        node->setRotation(value);
    else if (key == "rotationX")
        node->setRotationX(value);
    else if (key == "rotationY")
        node->setRotationY(value);
    else if (key == "skewX")
        node->setSkewX(value);
    else if (key == "skewY")
        node->setSkewY(value);
    else if (key == "vertexZ")
        node->setVertexZ(value);
    else if (key == "positionX")
        node->setPosition({value, node->position().y});
    else if (key == "positionY")
        node->setPosition({node->position().x, value});
    else
        return false;
    return true;
}
