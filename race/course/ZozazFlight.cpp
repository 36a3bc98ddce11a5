/*
 * Runs one reusable timed action on a node, as a move, a fade or a delayed scale. An aim method
 * sets the kind and its numbers, startWithTarget takes what must be measured from the node, and
 * update turns progress from 0 to 1 into a position, opacity or scale. Aim before starting, since
 * the start reads the kind and the duration.
 */
#include "race/course/ZozazFlight.h"

#include "engine/actions/VLActionByte.h"
#include "engine/core/scene/VLNode.h"
#include "engine/core/scene/VLRGBAProtocol.h"

#include <algorithm>
#include <cmath>

void ZozazFlight::aim(Kind kind, float duration) {
    _kind = kind;
    setDuration(duration == 0 ? MinimumDuration : duration);
}

void ZozazFlight::aimMoveTo(float duration, CGPoint end) {
    aim(Kind::MoveTo, duration);
    _end = end;
    // Cleared because the object is reused: a rate left by an earlier aimMoveBy would bend this
    // move.
    _easeInRate = 0;
}

void ZozazFlight::aimMoveBy(float duration, CGPoint delta, float easeInRate) {
    aim(Kind::MoveBy, duration);
    _delta = delta;
    _easeInRate = easeInRate;
}

void ZozazFlight::aimFadeOut(float duration) {
    aim(Kind::FadeOut, duration);
}

void ZozazFlight::aimScaleToOneAfter(float wait, float duration) {
    // A sequence lasts as long as its two actions together.
    aim(Kind::ScaleAfterWait, wait + duration);
    _wait = wait;
    _scaleDuration = duration;
}

// Only the aim is copied; measured values such as the start position belong to a run and are taken
// again at its start.
RefPtr<VLAction> ZozazFlight::copy() const {
    auto copy = RefPtr<ZozazFlight>::make();
    copy->_kind = _kind;
    copy->setDuration(duration());
    copy->_end = _end;
    copy->_delta = _delta;
    copy->_easeInRate = _easeInRate;
    copy->_wait = _wait;
    copy->_scaleDuration = _scaleDuration;
    return copy;
}

void ZozazFlight::startWithTarget(Ref* target) {
    VLActionInterval::startWithTarget(target);
    switch (_kind) {
    case Kind::MoveTo:
    case Kind::MoveBy:
        if (VLNode* node = targetNode()) {
            _startPos = _previousPos = node->position();
            if (_kind == Kind::MoveTo)
                _delta = _end - node->position();
        }
        break;
    case Kind::FadeOut:
        _rgba = dynamic_cast<VLRGBAProtocol*>(target);
        break;
    case Kind::ScaleAfterWait:
        // The share of the whole time spent waiting: a wait of 0.2 and a scale of 0.1 give 0.2 /
        // 0.3, about 0.67.
        _split = _wait / std::max(duration(), MinimumDuration);
        _scaling = false;
        break;
    }
}

void ZozazFlight::update(float t) {
    VLNode* node = targetNode();
    switch (_kind) {
    case Kind::MoveTo:
    case Kind::MoveBy: {
        if (!node)
            return;
        // With a rate of 1.5, a quarter of the time covers 0.25^1.5 = 0.125 of the distance.
        const float progress = _easeInRate > 0 ? std::pow(t, _easeInRate) : t;
        // Whatever else moved the pixel since the last step is carried along, as with any move.
        _startPos = _startPos + (node->position() - _previousPos);
        const CGPoint position = _startPos + _delta * progress;
        node->setPosition(position);
        _previousPos = position;
        break;
    }
    case Kind::FadeOut:
        if (target() && _rgba)
            _rgba->setOpacity(vlTruncatedByte(255 * (1 - t)));
        break;
    case Kind::ScaleAfterWait: {
        if (t < _split)
            return;
        // Stretches what is left after the wait to 0..1: with a split of 0.67, t = 0.9 gives about
        // 0.7. A split of 1 leaves no time to scale, so it jumps to the end instead of dividing by
        // zero.
        const float scaleT = _split == 1 ? 1 : (t - _split) / (1 - _split);
        if (!_scaling) {
            // The scale of the moment the wait ends is where the return starts.
            _scaling = true;
            if (node) {
                _startScaleX = node->scaleX();
                _startScaleY = node->scaleY();
            }
            _deltaScaleX = 1.0f - _startScaleX;
            _deltaScaleY = 1.0f - _startScaleY;
        }
        if (node) {
            node->setScaleX(_startScaleX + _deltaScaleX * scaleT);
            node->setScaleY(_startScaleY + _deltaScaleY * scaleT);
        }
        break;
    }
    }
}
